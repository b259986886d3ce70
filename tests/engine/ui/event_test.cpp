// The event system: topmost hits, clicks against drags, what does not take ray casts, drag notifications.
#include "engine/ui/label.h"
#include "tests/engine/ui/ui_fixture.h"

namespace eng::test {
namespace {

using Events = UiFixture;

// These tests drive the event system through whole frames: each pointer helper queues one press,
// move or release and runs a frame, after which the test reads click counters, drag counts or hit
// queries. Elements hang from a canvas whose origin is centre(), pixel (540, 960), and at scale 1
// their offsets and sizes are screen pixels. Later siblings lie on top, so the order of creation
// decides which element hides another.
TEST_F(Events, ClickReachesOnlyTheTopmostElement) {
    int bottom = 0, top = 0;
    GameObject* b = button(canvas_, "Bottom", {0, 0}, {300, 300}, &bottom);
    GameObject* t = button(canvas_, "Top", {100, 0}, {200, 200}, &top);
    // Bottom spans x 390 to 690 and Top 440 + 100 to 740, so x = 640 lies on both and x = 420 on
    // Bottom alone.
    const vec2 overlap = centre() + vec2(100, 0), bottom_only = centre() + vec2(-120, 0);

    auto hits = event_system().raycast_all(overlap);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].object, t);
    EXPECT_EQ(hits[1].object, b);

    tap(overlap);
    EXPECT_EQ(top, 1);
    EXPECT_EQ(bottom, 0);
    tap(bottom_only);
    EXPECT_EQ(bottom, 1);
    // x = 1040 is still on the screen but right of both buttons; the canvas itself must not count
    // as a hit.
    EXPECT_EQ(event_system().element_under(centre() + vec2(500, 0)), nullptr);

    // Moving the top one to be first sibling puts it underneath.
    t->transform().set_as_first_sibling();
    tap(overlap);
    EXPECT_EQ(bottom, 2);
    EXPECT_EQ(top, 1);
}

// The cover is the later sibling and larger than the button, so a count of 1 shows that the tap
// went through it.
TEST_F(Events, ElementsThatDoNotTakeRaycastsLetTapsThrough) {
    struct Case {
        const char* what;
        void (*cover)(GameObject* cover);
    } cases[] = {
        {"inactive cover", [](GameObject* c) { c->set_active(false); }},
        {"raycast target off", [](GameObject* c) { c->get_component<Image>()->raycast_target = false; }},
        {"disabled image", [](GameObject* c) { c->get_component<Image>()->set_enabled(false); }},
        {"canvas group not blocking",
         [](GameObject* c) { c->add_component<CanvasGroup>()->blocks_raycasts = false; }},
        {"label (no ray casts by default)",
         [](GameObject* c) {
             // With the image off, the text is the one graphic left that could catch the tap.
             c->get_component<Image>()->set_enabled(false);
             c->add_component<Text>()->set_text("caption");
         }},
    };
    for (const Case& k : cases) {
        int under = 0;
        GameObject* b = button(canvas_, "Under", {0, 0}, {200, 200}, &under);
        GameObject* cover = node(canvas_, "Cover", {0, 0}, {400, 400});
        cover->add_component<Image>();
        k.cover(cover);
        tap(centre());
        EXPECT_EQ(under, 1) << k.what;
        // Both objects go before the next case: a leftover cover would change its result, and the
        // button's listener holds the address of this iteration's counter.
        GameObject::destroy(b);
        GameObject::destroy(cover);
        frame();
    }
}

// The viewport spans y 860 to 1060 and the row 1010 to 1210. The tap at 1140 hits the row's own
// rectangle but not the mask; the one at 1040 is inside both.
TEST_F(Events, MaskClipsRaycastsOfItsChildren) {
    int clicks = 0;
    GameObject* view = node(canvas_, "Viewport", {0, 0}, {200, 200});
    view->add_component<RectMask>();
    button(view, "Row", {0, 150}, {200, 200}, &clicks);  // half outside the viewport
    tap(centre() + vec2(0, 180));                        // on the row, outside the mask
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(event_system().element_under(centre() + vec2(0, 180)), nullptr);
    tap(centre() + vec2(0, 80));
    EXPECT_EQ(clicks, 1);
}

// Counts the drag notifications it hears.
struct DragProbe : Component, DragHandler {
    int begin = 0, drags = 0, end = 0;
    vec2 begin_press{0};
    // Keeps the point of the press, not the point where the drag was recognised, so the test can
    // tell the two apart.
    void on_begin_drag(const PointerEventData& e) override { ++begin, begin_press = e.press_position; }
    void on_drag(const PointerEventData&) override { ++drags; }
    void on_end_drag(const PointerEventData&) override { ++end; }
};

TEST_F(Events, ClickOrDragDependsOnTheThreshold) {
    int clicks = 0;
    GameObject* list = node(canvas_, "List", {0, 0}, {600, 600});
    list->add_component<Image>();
    auto* probe = list->add_component<DragProbe>();
    GameObject* b = button(list, "Item", {0, 0}, {200, 200}, &clicks);
    const float threshold = event_system().drag_threshold();
    EXPECT_NEAR(threshold, 10, 1e-4f);

    // Within the threshold: a click, no drag.
    press(centre());
    // One pixel short of the threshold, and the release stays there, so the gesture still counts
    // as a click.
    move(centre() + vec2(threshold - 1, 0));
    release(centre() + vec2(threshold - 1, 0));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(probe->begin, 0);

    // Past it: the nearest drag handler above the item drags; no click, and the button lets go.
    press(centre());
    EXPECT_TRUE(b->get_component<Button>()->pressed());
    move(centre() + vec2(0, 40));
    EXPECT_FALSE(b->get_component<Button>()->pressed());
    move(centre() + vec2(0, 60));
    // y = 1020 is still on the item, which reaches up to 1060, so the missing click is due to the
    // drag and not to leaving the button.
    release(centre() + vec2(0, 60));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(probe->begin, 1);
    // Both moves, at 40 and 60 pixels, lie past the threshold of 10, and the release repeats the
    // last point.
    EXPECT_EQ(probe->drags, 2);
    EXPECT_EQ(probe->end, 1);
    EXPECT_EQ(probe->begin_press, centre());

    // Released over another element: no click.
    press(centre());
    // x = 790 is past the item's right edge at 640 but still on the list, which ends at 840.
    release(centre() + vec2(250, 0));
    EXPECT_EQ(clicks, 1);
}

TEST_F(Events, ButtonsNotInteractableTakeTapsButDoNotClick) {
    int clicks = 0;
    GameObject* b = button(canvas_, "Btn", {0, 0}, {200, 100}, &clicks);
    b->get_component<Button>()->interactable = false;
    tap(centre());
    EXPECT_EQ(clicks, 0);
    // A blocked button still hides what is under it.
    EXPECT_EQ(event_system().element_under(centre()), b);
    // The button's own flag goes back on first, so that the group on its parent is the one thing
    // blocking the next tap.
    b->get_component<Button>()->interactable = true;
    auto* group = canvas_->add_component<CanvasGroup>();
    group->interactable = false;
    tap(centre());
    EXPECT_EQ(clicks, 0);
    group->interactable = true;
    tap(centre());
    EXPECT_EQ(clicks, 1);
}

TEST_F(Events, ObjectDestroyedMidGestureIsSkipped) {
    int clicks = 0;
    GameObject* b = button(canvas_, "Btn", {0, 0}, {200, 100}, &clicks);
    press(centre());
    // Destroyed between press and release, while the event system has it as the pressed object;
    // the release must neither click it nor leave it recorded.
    GameObject::destroy(b);
    release(centre());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(event_system().pressed_object(), nullptr);
}

TEST_F(Events, PointerOverUi) {
    node(canvas_, "Panel", {0, 0}, {200, 200})->add_component<Image>();
    move(centre());
    EXPECT_TRUE(event_system().is_pointer_over_ui());
    // The panel starts at (440, 860), so this corner point is off it. Moves alone update the
    // answer, without a press.
    move({5, 5});
    EXPECT_FALSE(event_system().is_pointer_over_ui());
}

}  // namespace
}  // namespace eng::test
