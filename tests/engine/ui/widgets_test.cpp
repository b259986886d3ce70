// Slider values and pointer input; scroll view clamping, elastic edges and normalised position.
#include "engine/core/time.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "tests/engine/ui/ui_fixture.h"

namespace eng::test {
namespace {

using Widgets = UiFixture;

// Sliders, scroll views and scrollbars are exercised both through their setters and through
// pointer gestures that take one frame per event. The slider tests build their own element, while
// the scroll tests share a fixture whose content is 600 units taller than its view. Scroll
// positions are normalised: 1 is the top end and 0 the bottom end. This first test checks that
// listeners hear the value after clamping and rounding, not the one passed in.
TEST_F(Widgets, SliderClampsRoundsAndNotifiesOnChange) {
    GameObject* o = node(canvas_, "Slider", {0, 0}, {400, 40});
    o->add_component<Image>();
    auto* s = o->add_component<Slider>();
    s->min_value = 0;
    s->max_value = 10;
    std::vector<float> heard;
    s->on_value_changed.add_listener([&](float v) { heard.push_back(v); });
    struct Case {
        bool whole;
        float set, expected;
    } cases[] = {{false, 4.25f, 4.25f}, {false, -3, 0}, {false, 12, 10}, {true, 4.6f, 5}, {true, 4.4f, 4}};
    // The cases run in order on one slider, and each result differs from the one before, so each
    // gives exactly one notification.
    for (const Case& c : cases) {
        s->whole_numbers = c.whole;
        s->set_value(c.set);
        EXPECT_FLOAT_EQ(s->value(), c.expected) << c.set;
    }
    EXPECT_EQ(heard, (std::vector<float>{4.25f, 0, 10, 5, 4}));
    s->set_value(4);  // unchanged: no notification
    EXPECT_EQ(heard.size(), 5u);
}

TEST_F(Widgets, SliderFollowsThePointerAndMovesItsFill) {
    GameObject* o = node(canvas_, "Slider", {0, 0}, {400, 40});
    o->add_component<Image>();
    auto* s = o->add_component<Slider>();
    // The fill has no size of its own and is stretched between its anchors, so its width follows
    // from the anchors and the slider's 400 pixels.
    GameObject* fill = node(o, "Fill", {0, 0}, {0, 0}, {0, 0}, {1, 1}, {0, 0.5f});
    s->set_fill_rect(fill);
    s->min_value = 0;
    s->max_value = 100;
    // The slider spans x 340 to 740; pressing at 440 is 100 of 400 pixels along, which gives 25 on
    // a 0 to 100 range.
    press(centre() + vec2(-100, 0));  // a quarter along
    EXPECT_NEAR(s->value(), 25, 0.01f);
    move(centre() + vec2(100, 0));  // drag to three quarters
    EXPECT_NEAR(s->value(), 75, 0.01f);
    // x = 1440 is off the slider and off the screen, yet the held pointer still drives the value,
    // which is clamped to 100.
    move(centre() + vec2(900, 0));  // past the end
    release(centre() + vec2(900, 0));
    EXPECT_FLOAT_EQ(s->value(), 100);
    Rect r;
    ui::screen_rect(fill, &r);
    EXPECT_NEAR(r.w, 400, 0.01f);
    s->set_value(50);
    // No frame runs after set_value, so the new width has to be there at once.
    ui::screen_rect(fill, &r);
    EXPECT_NEAR(r.w, 200, 0.01f);
    // Not interactable: the pointer leaves it alone.
    s->interactable = false;
    // x = 360 would give 5 if the slider reacted.
    tap(centre() + vec2(-180, 0));
    EXPECT_FLOAT_EQ(s->value(), 50);
}

class Scroll : public UiFixture {
protected:
    // The base set-up has to come first, since it creates the canvas used here. The closing frame
    // lets the view settle before a test reads it.
    void SetUp() override {
        UiFixture::SetUp();
        // A 400-high viewport over 1000-high content, top-aligned.
        GameObject* sv = node(canvas_, "Scroll", {0, 0}, {300, 400});
        sv->add_component<Image>();
        view_ = sv->add_component<ScrollView>();
        view_->horizontal = false;
        GameObject* viewport = node(sv, "Viewport", {0, 0}, {0, 0}, {0, 0}, {1, 1});
        viewport->add_component<RectMask>();
        // As wide as the viewport and 1000 high, hanging from its top edge by anchors and pivot.
        content_ = node(viewport, "Content", {0, 0}, {0, 1000}, {0, 1}, {1, 1}, {0.5f, 1});
        view_->set_viewport(viewport);
        view_->set_content(content_);
        frame();
    }
    // Moves in equal steps, one per frame, so fewer steps mean a faster finger: drag(900, 3)
    // covers 300 pixels a frame, drag(-200) only 40. The release repeats the last point.
    void drag(float dy, int steps = 5) {
        press(centre());
        for (int i = 1; i <= steps; ++i) move(centre() + vec2(0, dy * i / steps));
        release(centre() + vec2(0, dy));
    }
    void settle() {
        // 240 frames at 1/60 s give springs and inertia four seconds to finish.
        for (int i = 0; i < 240; ++i) frame();
    }
    ScrollView* view_ = nullptr;
    GameObject* content_ = nullptr;
};

TEST_F(Scroll, NormalisedPositionMapsTheContentEnds) {
    EXPECT_NEAR(view_->vertical_normalized_position(), 1, 1e-4f);  // starts at the top
    view_->set_vertical_normalized_position(0);
    EXPECT_NEAR(view_->content_bounds().y, view_->view_bounds().y, 1e-3f);  // bottom edges meet
    view_->set_vertical_normalized_position(0.5f);
    // The view's bottom edge is at -200; halfway, the content's bottom lies 300 below it, at -500.
    EXPECT_NEAR(view_->content_bounds().y, -200 - 300, 1e-3f);  // 600 of travel, halfway
    EXPECT_NEAR(view_->vertical_normalized_position(), 0.5f, 1e-4f);
}

TEST_F(Scroll, ElasticEdgesSpringBackAndInertiaStopsInBounds) {
    const float top = view_->content_bounds().y;
    // Pulling down past the top end: the content follows less than the finger, then springs back.
    drag(-200);
    const float pulled = view_->content_bounds().y - top;
    EXPECT_LT(pulled, -1);
    EXPECT_GT(pulled, -200);
    settle();
    EXPECT_NEAR(view_->content_bounds().y, top, 0.5f);
    EXPECT_NEAR(view_->vertical_normalized_position(), 1, 1e-3f);

    // A long fling up ends at the bottom end, not past it.
    drag(900, 3);
    settle();
    EXPECT_NEAR(view_->vertical_normalized_position(), 0, 1e-3f);
    // Compared exactly: the view must come to rest, not just slow down.
    EXPECT_EQ(view_->velocity(), vec2(0));
}

TEST_F(Scroll, ClampedMovementNeverPassesAnEdge) {
    view_->movement = ScrollView::Movement::Clamped;
    drag(-200);
    // Checked without settling, because clamped content must not leave the edge even for a moment.
    EXPECT_NEAR(view_->vertical_normalized_position(), 1, 1e-4f);
    press(centre());
    move(centre() + vec2(0, 300));
    move(centre() + vec2(0, 900));
    // Read while still pressed, then again after release and settling, so that neither the finger
    // nor leftover speed passes the end.
    EXPECT_NEAR(view_->vertical_normalized_position(), 0, 1e-4f);
    release(centre() + vec2(0, 900));
    settle();
    EXPECT_NEAR(view_->vertical_normalized_position(), 0, 1e-4f);
}

TEST_F(Scroll, ScrollbarShowsTheVisiblePartAndScrolls) {
    GameObject* bar = node(canvas_, "Bar", {200, 0}, {20, 400});
    bar->add_component<Image>();
    auto* sb = bar->add_component<Scrollbar>();
    view_->set_vertical_scrollbar(sb);
    frame();
    // The bar's size is the visible share, 400 of 1000.
    EXPECT_NEAR(sb->size(), 0.4f, 1e-4f);
    EXPECT_NEAR(sb->value(), 1, 1e-4f);
    // The link works both ways: setting the bar moves the view, with no frame in between.
    sb->set_value(0.25f);
    EXPECT_NEAR(view_->vertical_normalized_position(), 0.25f, 1e-4f);
}

}  // namespace
}  // namespace eng::test
