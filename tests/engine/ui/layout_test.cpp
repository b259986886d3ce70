// Rect layout: anchors and pivot against the parent, the transform as the source of truth, canvas scaling.
#include "tests/engine/ui/ui_fixture.h"

namespace eng::test {
namespace {

using Layout = UiFixture;

// A 400×300 parent centred on the screen; the child's screen rectangle for each layout.
TEST_F(Layout, AnchorsPivotAndSizeGiveTheScreenRect) {
    struct Case {
        const char* what;
        vec2 amin, amax, pivot, pos, size;
        Rect expected;
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {490, 935, 100, 50}},
        {"top-left corner, pivot top-left",
         {0, 1},
         {0, 1},
         {0, 1},
         {10, -20},
         {100, 50},
         {350, 1040, 100, 50}},
        {"bottom-right, pivot centre",
         {1, 0},
         {1, 0},
         {0.5f, 0.5f},
         {-50, 25},
         {100, 50},
         {640, 810, 100, 50}},
        {"stretch with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -60}, {360, 840, 360, 240}},
        {"stretch width, top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, {340, 1030, 400, 80}},
        {"offset stretch (fill anchored at 30 %)",
         {0, 0},
         {0.3f, 1},
         {0, 0.5f},
         {0, 0},
         {0, 0},
         {340, 810, 120, 300}},
    };
    GameObject* parent = node(canvas_, "Parent", {0, 0}, {400, 300});
    for (const Case& c : cases) {
        GameObject* o = node(parent, c.what, c.pos, c.size, c.amin, c.amax, c.pivot);
        Rect r;
        ASSERT_TRUE(ui::screen_rect(o, &r)) << c.what;
        EXPECT_NEAR(r.x, c.expected.x, 0.01f) << c.what;
        EXPECT_NEAR(r.y, c.expected.y, 0.01f) << c.what;
        EXPECT_NEAR(r.w, c.expected.w, 0.01f) << c.what;
        EXPECT_NEAR(r.h, c.expected.h, 0.01f) << c.what;
        EXPECT_NEAR(o->get_component<RectTransform>()->anchored_position().x, c.pos.x, 1e-3f) << c.what;
    }
}

TEST_F(Layout, TransformPositionIsTheSourceOfTruth) {
    GameObject* icon = node(canvas_, "Icon", {100, 200}, {64, 64}, {0, 0}, {0, 0});
    auto* rt = icon->get_component<RectTransform>();
    // Interface world positions are screen pixels (the canvas is at scale 1 here).
    EXPECT_NEAR(icon->transform().position().x, 100, 1e-3f);
    EXPECT_NEAR(icon->transform().position().y, 200, 1e-3f);
    // A fly-in moves the transform; the anchored position follows, and survives the next layout pass.
    icon->transform().set_position({700, 1500, 0});
    EXPECT_NEAR(rt->anchored_position().x, 700, 1e-3f);
    frame();
    EXPECT_NEAR(icon->transform().position().x, 700, 1e-3f);
    EXPECT_NEAR(icon->transform().position().y, 1500, 1e-3f);
    // Changing the pivot keeps the rectangle where it is.
    Rect before, after;
    ui::screen_rect(icon, &before);
    rt->set_pivot({0, 0});
    ui::screen_rect(icon, &after);
    EXPECT_NEAR(before.x, after.x, 1e-3f);
    EXPECT_NEAR(before.y, after.y, 1e-3f);
}

TEST_F(Layout, ResizedScreenKeepsAnchoredPositions) {
    // A top bar anchored to the top edge stays there when the screen gets taller.
    GameObject* bar = node(canvas_, "TopBar", {0, -10}, {0, 120}, {0, 1}, {1, 1}, {0.5f, 1});
    frame();
    Rect r;
    ui::screen_rect(bar, &r);
    EXPECT_NEAR(r.y + r.h, 1910, 0.01f);
    screen().height = 2520;  // 9:21
    frame();
    ui::screen_rect(bar, &r);
    EXPECT_NEAR(r.y + r.h, 2510, 0.01f);
    EXPECT_NEAR(r.w, 1080, 0.01f);
    EXPECT_NEAR(bar->get_component<RectTransform>()->anchored_position().y, -10, 1e-3f);
}

// The layout pass works out each rectangle once on its way down: several levels below a resized screen,
// through a plain container off the origin, every anchored position reads back as it was set (anchored_
// position works its parent's rectangle out on its own).
TEST_F(Layout, ResizedScreenKeepsAnchoredPositionsLevelsDown) {
    GameObject* panel = node(canvas_, "Panel", {0, -50}, {-100, -200}, {0, 0}, {1, 1});
    GameObject* plain = GameObject::create("Plain", panel);
    plain->transform().set_local_position({30, -40, 0});
    GameObject* strip = node(plain, "Strip", {0, -20}, {-60, 150}, {0, 1}, {1, 1}, {0.5f, 1});
    GameObject* icon = node(strip, "Icon", {-15, 10}, {64, 64}, {1, 0}, {1, 0}, {1, 0});
    GameObject* dot = node(icon, "Dot", {5, 5}, {-10, -10}, {0, 0}, {1, 1});
    const std::vector<std::pair<GameObject*, vec2>> set = {
        {panel, {0, -50}}, {strip, {0, -20}}, {icon, {-15, 10}}, {dot, {5, 5}}};
    Rect before;
    frame();
    ASSERT_TRUE(ui::screen_rect(icon, &before));
    screen().width = 1242;
    screen().height = 2688;
    frame();
    for (const auto& [o, pos] : set) {
        const vec2 p = o->get_component<RectTransform>()->anchored_position();
        EXPECT_NEAR(p.x, pos.x, 1e-3f) << o->name();
        EXPECT_NEAR(p.y, pos.y, 1e-3f) << o->name();
    }
    Rect after;
    ASSERT_TRUE(ui::screen_rect(icon, &after));
    EXPECT_GT(after.x, before.x) << "the icon follows the right edge";
}

// The whole 1080×1920 reference layout fits every phone and tablet aspect.
TEST_F(Layout, CanvasScaleFitsTheReferenceOnEveryAspect) {
    struct Case {
        int w, h;
        float scale;
    } cases[] = {{1080, 1920, 1},
                 {540, 960, 0.5f},
                 {1080, 2520, 1},
                 {1170, 2532, 1170 / 1080.0f},
                 {1536, 2048, 2048 / 1920.0f},
                 {1440, 1920, 1}};
    Canvas* c = canvas_->get_component<Canvas>();
    for (const Case& k : cases) {
        screen().width = k.w;
        screen().height = k.h;
        EXPECT_NEAR(c->scale_factor(), k.scale, 1e-4f) << k.w << "x" << k.h;
        const vec2 size = c->canvas_size();
        EXPECT_GE(size.x + 1e-3f, 1080) << k.w << "x" << k.h;
        EXPECT_GE(size.y + 1e-3f, 1920) << k.w << "x" << k.h;
    }
    // Screen pixels through the canvas scale: a centred 100-unit box on a 540×960 screen is 50 pixels.
    screen().width = 540;
    screen().height = 960;
    GameObject* box = node(canvas_, "Box", {0, 0}, {100, 100});
    frame();
    Rect r;
    ui::screen_rect(box, &r);
    EXPECT_NEAR(r.w, 50, 1e-3f);
    EXPECT_NEAR(r.center().x, 270, 1e-3f);
}

// A notch of 150 pixels and a home indicator of 100 on a 1170×2532 phone (canvas scale 1170/1080):
// objects anchored to a point of a screen-filling panel move into the safe area (a centred popup to its
// centre, and its children with it); stretched ones still cover the screen.
TEST_F(Layout, PointAnchorsOnScreenFillingPanelsClearTheSafeInsets) {
    screen().width = 1170;
    screen().height = 2532;
    GameObject* panel = node(canvas_, "Panel", {0, 0}, {0, 0}, {0, 0}, {1, 1});  // fills the screen
    GameObject* plain = GameObject::create("Plain", panel);                      // a plain container
    GameObject* popup = node(canvas_, "Popup", {0, 0}, {800, 800});              // does not fill it
    // Stretched, but standing in 150 units (162.5 pixels) from the bottom, above a banner.
    GameObject* above_banner = node(canvas_, "AboveBanner", {0, 75}, {0, -150}, {0, 0}, {1, 1});
    struct Case {
        const char* what;
        GameObject* parent;
        vec2 amin, amax, pivot, pos, size;
        float top_moves, bottom_moves;  // screen pixels the top and bottom edges move (up is positive)
    } cases[] = {
        {"top bar (stretched width, top point)",
         panel,
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 0},
         {0, 200},
         -150,
         -150},
        {"button at the bottom", panel, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 50}, {300, 120}, 100, 100},
        {"pause button top-right, in a plain container",
         plain,
         {1, 1},
         {1, 1},
         {1, 1},
         {-20, -20},
         {150, 150},
         -150,
         -150},
        {"full-screen background", panel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, 0, 0},
        {"centred", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, -25, -25},
        {"bottom button above the banner (already clear)",
         above_banner,
         {0.5f, 0},
         {0.5f, 0},
         {0.5f, 0},
         {0, 50},
         {300, 120},
         0,
         0},
        {"top button of the panel above the banner",
         above_banner,
         {1, 1},
         {1, 1},
         {1, 1},
         {-20, -20},
         {150, 150},
         -150,
         -150},
        {"top of a centred popup (it moves with the popup)",
         popup,
         {0.5f, 1},
         {0.5f, 1},
         {0.5f, 1},
         {0, 0},
         {100, 100},
         -25,
         -25},
    };
    std::vector<GameObject*> objects;
    for (const Case& c : cases)
        objects.push_back(node(c.parent, c.what, c.pos, c.size, c.amin, c.amax, c.pivot));
    frame();
    std::vector<Rect> before(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) ui::screen_rect(objects[i], &before[i]);
    screen().safe_insets = vec4(0, 150, 0, 100);
    frame();
    for (size_t i = 0; i < objects.size(); ++i) {
        Rect r;
        ui::screen_rect(objects[i], &r);
        EXPECT_NEAR(r.max().y - before[i].max().y, cases[i].top_moves, 0.01f) << cases[i].what;
        EXPECT_NEAR(r.min().y - before[i].min().y, cases[i].bottom_moves, 0.01f) << cases[i].what;
    }
    // The anchored positions are what the templates say, and the insets going away puts everything back.
    EXPECT_NEAR(objects[2]->get_component<RectTransform>()->anchored_position().y, -20, 1e-3f);
    screen().safe_insets = vec4(0);
    frame();
    for (size_t i = 0; i < objects.size(); ++i) {
        Rect r;
        ui::screen_rect(objects[i], &r);
        EXPECT_NEAR(r.y, before[i].y, 0.01f) << cases[i].what;
    }
}

TEST_F(Layout, DrawOrderFollowsHierarchyAndCanvasSorting) {
    GameObject* a = node(canvas_, "A", {0, 0}, {10, 10});
    node(a, "A1", {0, 0}, {10, 10});
    node(canvas_, "B", {0, 0}, {10, 10});
    GameObject* overlay = GameObject::create("Overlay");
    overlay->add_component<Canvas>()->sorting_order = 5;
    node(overlay, "O", {0, 0}, {10, 10});
    GameObject* under = GameObject::create("Under");
    under->add_component<Canvas>()->sorting_order = -1;
    node(under, "U", {0, 0}, {10, 10});
    std::vector<std::string> order;
    for (const ui::Element& e : ui::walk()) order.push_back(e.object->name());
    EXPECT_EQ(order, (std::vector<std::string>{"Under", "U", "Canvas", "A", "A1", "B", "Overlay", "O"}));
}

}  // namespace
}  // namespace eng::test
