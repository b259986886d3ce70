// The paged scroll view driven by real pointer drags: page positions, the glide to the current page,
// swipe distance, fast flicks, the ends and the two page locks.
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/scroll_view.h"
#include "game/data/static_data.h"
#include "game/toolkit/scroll_page_tool.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/game/common/game_test_fixture.h"

namespace {

using eng::GameObject;
using eng::vec2;

// Exercises a pager that turns drags on a horizontal scroll view into steps of one page. Each test
// builds a row of pages, moves it by pointer swipes or direct calls, then steps frames and
// compares the page index with the view's normalized position. The index changes at once, on
// release or on a call, while the position glides to it over later frames, so position checks come
// after settle. The two lock values in StaticData are shared by the tests and are set back to 0
// before each one.
constexpr float kPageWidth = 600;

class PagerTest : public eng::test::UiFixture {
protected:
    eng::ScrollView* view = nullptr;
    ScrollPageTool* pager = nullptr;

    // With both locks at 0, a step from page 1 can reach page 0 as well as the pages past 1.
    void SetUp() override {
        UiFixture::SetUp();
        game_test::SetForRun(StaticData::isOpen_Shop, 0);
        game_test::SetForRun(StaticData::isOpen_Rank, 0);
    }
    // A one-page-wide view at the screen centre over a row of `pages` pages, started.
    void build(int pages) {
        // The view stays inactive while it is put together, so uUIGrid and the scroll view's
        // content are already set when the pager starts. The content is 600 x pages wide, which
        // leaves 600 x (pages - 1) to scroll: 1200 for three pages.
        GameObject* sv = node(canvas_, "Pager", {0, 0}, {kPageWidth, 400});
        sv->set_active(false);
        sv->add_component<eng::Image>();
        view = sv->add_component<eng::ScrollView>();
        view->vertical = false;
        GameObject* viewport = node(sv, "Viewport", {0, 0}, {0, 0}, {0, 0}, {1, 1});
        viewport->add_component<eng::RectMask>();
        GameObject* content =
            node(viewport, "Content", {0, 0}, {kPageWidth * pages, 0}, {0, 0}, {0, 1}, {0, 0.5f});
        GameObject* grid = node(content, "Grid", {0, 0}, {0, 0}, {0, 0}, {1, 1});
        // Page centres lie half a page in from the content's left edge: 300, 900, 1500 and so on.
        for (int i = 0; i < pages; ++i)
            node(grid, ("Page" + std::to_string(i)).c_str(), {kPageWidth * (i + 0.5f), 0}, {kPageWidth, 400},
                 {0, 0.5f}, {0, 0.5f});
        view->set_viewport(viewport);
        view->set_content(content);
        pager = sv->add_component<ScrollPageTool>();
        pager->uUIGrid = grid;
        sv->set_active(true);
        frame();  // start
    }
    // A horizontal swipe of dx screen pixels through the view's centre, in `steps` moves.
    static void swipe(float dx, int steps = 6) {
        // The last move already reaches dx, so the release adds no distance. Fewer steps cover the
        // same distance in larger jumps, which makes a faster flick.
        press(centre());
        for (int i = 1; i <= steps; ++i) move(centre() + vec2(dx * i / steps, 0));
        release(centre() + vec2(dx, 0));
    }
    static void settle() {
        for (int i = 0; i < 180; ++i) frame();
    }
    float position() const { return view->horizontal_normalized_position(); }
};

// Page i of n rests at i / (n - 1), so five pages stand 0.25 apart. The pager starts on index 1,
// which for two pages is also the last one.
TEST_F(PagerTest, PagesSpreadEvenlyAndTheViewGlidesToTheSecond) {
    struct Case {
        int pages;
        std::vector<float> positions;
    } cases[] = {{2, {0, 1}}, {3, {0, 0.5f, 1}}, {5, {0, 0.25f, 0.5f, 0.75f, 1}}};
    for (const Case& c : cases) {
        build(c.pages);
        EXPECT_EQ(pager->GetTotalPages(), c.pages);
        EXPECT_EQ(pager->pageArray, c.positions) << c.pages << " pages";
        EXPECT_EQ(pager->GetCurrentPageIndex(), 1);
        EXPECT_FLOAT_EQ(pager->targetPagePosition, c.positions[1]);
        EXPECT_EQ(pager->items.size(), static_cast<size_t>(c.pages));
        settle();
        EXPECT_NEAR(position(), c.positions[1], 1e-3f) << c.pages << " pages";
        // Clearing the scene takes the canvas with it, so canvas_ needs a new one before the next
        // build can attach a view.
        eng::scene().clear();
        canvas_ = GameObject::create("Canvas");
        canvas_->add_component<eng::Canvas>();
    }
}

TEST_F(PagerTest, GlideCoversItsShareOfTheDistanceEachFrame) {
    build(3);
    pager->SetCurrentPageIndex(2);
    // Putting the view back at 0 makes the distance to page 2 exactly 1, so one frame covers 8/60
    // of it, about 0.133.
    view->set_horizontal_normalized_position(0);
    frame();
    EXPECT_NEAR(position(), 1 * 8.0f / 60, 1e-3f);
    pager->scrollSpeed = 1000;  // clamped to one step: lands, never overshoots
    frame();
    EXPECT_NEAR(position(), 1, 1e-4f);
    // The scroll speed is still 1000, so any ordinary frame would land on 1 at once; staying at
    // 0.2 shows that the step was zero.
    eng::time().time_scale = 0;  // scaled time: no glide while the game is stopped
    view->set_horizontal_normalized_position(0.2f);
    frame();
    EXPECT_NEAR(position(), 0.2f, 1e-4f);
}

// The cases put the threshold between 40 and 60 pixels. Beyond it the distance no longer matters:
// -60 and -1000 both end on page 2.
TEST_F(PagerTest, SwipesLongerThanTheThresholdMoveExactlyOnePage) {
    build(3);
    struct Case {
        float dx;
        int steps;
        int page;
    } cases[] = {
        {40, 4, 1},     // short: springs back
        {-40, 4, 1},    //
        {60, 4, 0},     // finger right: the page to the left
        {-60, 4, 2},    // finger left: the page to the right
        {-450, 2, 2},   // a fast flick moves one page, not as far as its inertia would carry
        {450, 2, 0},    //
        {-1000, 1, 2},  // farther than the whole row
    };
    for (const Case& c : cases) {
        // Each case starts at rest on the middle page, so a step either way is possible and no
        // movement is left over from the case before.
        pager->SetCurrentPageIndex(1);
        settle();
        swipe(c.dx, c.steps);
        EXPECT_FALSE(pager->isDrag);
        EXPECT_EQ(pager->GetCurrentPageIndex(), c.page) << c.dx;
        settle();
        EXPECT_NEAR(position(), pager->pageArray[c.page], 1e-3f) << c.dx;
        // Any velocity left in the scroll view would go on pushing the content away from the page
        // it has landed on.
        EXPECT_EQ(view->velocity(), vec2(0)) << c.dx;
    }
}

TEST_F(PagerTest, TheViewFollowsTheFingerWhileDragging) {
    build(3);
    settle();
    press(centre());
    move(centre() + vec2(-150, 0));
    move(centre() + vec2(-150, 0));
    EXPECT_TRUE(pager->isDrag);
    // Dragging 150 of the 1200 scrollable pixels adds up to 0.125 to the resting 0.5, so the view
    // stands near 0.625.
    const float held = position();
    EXPECT_GT(held, 0.6f);
    // These moves repeat the same point and add no distance, so a change in position could only
    // come from a glide back to page 1 at 0.5.
    for (int i = 0; i < 30; ++i) move(centre() + vec2(-150, 0));
    EXPECT_NEAR(position(), held, 1e-4f) << "no glide while the finger holds the view";
    release(centre() + vec2(-150, 0));
    settle();
    EXPECT_EQ(pager->GetCurrentPageIndex(), 2);
    EXPECT_NEAR(position(), 1, 1e-3f);
}

// The swipes follow one another without settling, so each step counts from the page index and not
// from where the glide has got to. From page 1 the index goes 0, 0, 1, 2, 2, 1: a swipe past
// either end leaves it as it was.
TEST_F(PagerTest, SwipesStopAtBothEnds) {
    build(3);
    struct Step {
        float dx;
        int page;
    } steps[] = {{80, 0}, {80, 0}, {-80, 1}, {-80, 2}, {-80, 2}, {80, 1}};
    for (const Step& s : steps) {
        swipe(s.dx);
        EXPECT_EQ(pager->GetCurrentPageIndex(), s.page) << s.dx;
    }
    settle();
    EXPECT_NEAR(position(), 0.5f, 1e-3f);
}

// A nonzero shop lock stops ToLeft from reaching page 0, and a nonzero rank lock stops ToRight
// from leaving page 1. With only the shop locked, the steps from page 1 therefore end on 1 and 2.
TEST_F(PagerTest, LocksKeepPageZeroAndPagesPastOneOut) {
    struct Case {
        int shop, rank;
        int afterLeft, afterRight;  // from page 1
    } cases[] = {{0, 0, 0, 2}, {1, 0, 1, 2}, {0, 1, 0, 1}, {1, 1, 1, 1}};
    build(4);
    for (const Case& c : cases) {
        // The locks change after the pager has started, so they must take effect at the time of
        // each step.
        game_test::SetForRun(StaticData::isOpen_Shop, c.shop);
        game_test::SetForRun(StaticData::isOpen_Rank, c.rank);
        pager->SetCurrentPageIndex(1);
        pager->ToLeft();
        EXPECT_EQ(pager->GetCurrentPageIndex(), c.afterLeft) << c.shop << c.rank;
        pager->SetCurrentPageIndex(1);
        pager->ToRight();
        EXPECT_EQ(pager->GetCurrentPageIndex(), c.afterRight) << c.shop << c.rank;
    }
    // Both locked: a real swipe either way springs back to page 1.
    for (float dx : {200.0f, -200.0f}) {
        // The last case left both locks at 1. Page 1 of four rests at 1/3, and the view has to
        // return there after 200 pixels of drag, well over the swipe threshold.
        pager->SetCurrentPageIndex(1);
        swipe(dx);
        settle();
        EXPECT_EQ(pager->GetCurrentPageIndex(), 1);
        EXPECT_NEAR(position(), 1.0f / 3, 1e-3f);
    }
}

// With no page or one page there is nothing to scroll, and the index stays at 0 instead of
// starting on 1.
TEST_F(PagerTest, TooFewPagesOrABadIndexChangeNothing) {
    for (int pages : {0, 1}) {
        build(pages);
        EXPECT_EQ(pager->GetTotalPages(), pages);
        EXPECT_EQ(pager->GetCurrentPageIndex(), 0);
        pager->ToLeft();
        pager->ToRight();
        swipe(-200);
        settle();
        EXPECT_EQ(pager->GetCurrentPageIndex(), 0) << pages;
        EXPECT_NEAR(position(), 0, 1e-4f) << pages;
        eng::scene().clear();
        canvas_ = GameObject::create("Canvas");
        canvas_->add_component<eng::Canvas>();
    }
    build(3);
    // These are the nearest indices outside 0 to 2. Both the index and the target must keep their
    // starting values, 1 and 0.5.
    for (int bad : {-1, 3}) {
        pager->SetCurrentPageIndex(bad);
        EXPECT_EQ(pager->GetCurrentPageIndex(), 1) << bad;
        EXPECT_FLOAT_EQ(pager->targetPagePosition, 0.5f);
    }
}

}  // namespace
