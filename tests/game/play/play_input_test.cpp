// Pointer handling of the play panel: taps by input mode, refused drops, turns versus taps, releases
// over interface widgets.
#include "tests/game/play/play_fixture.h"

namespace {

// The three boxes are one complete, one with a single model and one empty. The taps run on the
// same opened level, and each of the first two has to leave the mode at Free, or the last pick
// would start from the wrong state.
TEST_F(PlayTest, TapsInFreeModeTakeOnlyFromIncompleteBoxes) {
    UseLevel();
    Open({{kA, kA, kA}, {kB}, {}});
    ASSERT_TRUE(game->BoxAt(0)->isComplete);

    TapModel(0, 1);  // a model of a complete box
    EXPECT_EQ(play->mouseState, MouseState::Free);
    EXPECT_FALSE(play->selectedObj);
    // Still three models, so the tap did not lift one out of the finished box.
    EXPECT_EQ(game->BoxAt(0)->ModelNumberInBox(), 3);

    TapBox(2);  // an empty box
    EXPECT_EQ(play->mouseState, MouseState::Free);
    EXPECT_FALSE(play->selectedObj);

    // Fetched before the tap, so the check compares the held object with the one that stood in the
    // slot, without asking the box again after the pick.
    TM_Model* b = game->BoxAt(1)->ModelAt(0);
    TapModel(1, 0);
    EXPECT_EQ(play->mouseState, MouseState::Select);
    EXPECT_EQ(play->selectedObj.get(), b);
    EXPECT_EQ(b->modelState, ModelState::Selected);
}

TEST_F(PlayTest, HeldModelStaysOnEmptySpaceAndGoesBackWhenTapped) {
    UseLevel();
    Open({{kA, kB}, {kB}, {}});
    TM_Model* held = game->BoxAt(0)->ModelAt(0);
    TapModel(0, 0);
    ASSERT_EQ(play->selectedObj.get(), held);

    Tap({5, 5});  // nothing there
    EXPECT_EQ(play->mouseState, MouseState::Select);
    EXPECT_EQ(play->selectedObj.get(), held);

    // Aimed at where the held model is now, not at the slot it came from, since picking it up may
    // have moved it.
    Tap(Screen(Centre(held->game_object())));
    EXPECT_EQ(play->mouseState, MouseState::Free);
    EXPECT_FALSE(play->selectedObj);
    EXPECT_EQ(held->modelState, ModelState::Normal);
    EXPECT_EQ(game->BoxAt(0)->ModelAt(0), held);  // the first free slot of its own box
}

// Box 0 is full but mixed (kA, kB, kA), so it refuses a drop for lack of room while still not
// being complete. The second half relies on that when it picks from the same box.
TEST_F(PlayTest, RefusedDropShakesAndKeepsHolding) {
    UseLevel();
    Open({{kA, kB, kA}, {kB}, {}});
    TM_Model* held = game->BoxAt(1)->ModelAt(0);
    TapModel(1, 0);
    // The result is dropped on purpose: it drains what the pick played, so the next read holds
    // only what the refused drop caused.
    Haptics();

    TapBox(0);  // full
    EXPECT_EQ(play->mouseState, MouseState::Select);
    EXPECT_EQ(play->selectedObj.get(), held);
    EXPECT_EQ(game->BoxAt(0)->ModelNumberInBox(), 3);
    const auto played = Haptics();
    EXPECT_NE(std::find(played.begin(), played.end(), eng::HapticPattern::Warning), played.end());

    // An occupied board refuses as well.
    TapBoard(0);
    // The first model has gone onto the board and the hand is empty. The next pick needs Free
    // mode, hence an assertion that stops the test.
    ASSERT_EQ(play->mouseState, MouseState::Free);
    TapModel(0, 0);
    TapBoard(0);
    EXPECT_EQ(play->mouseState, MouseState::Select);
    EXPECT_TRUE(game->Boards()[0]->isComplete);
}

// The press lands on a model that a tap would pick up, so a mouse state of Free at the end shows
// that the gesture was never taken for a tap.
TEST_F(PlayTest, DragTurnsByDistanceFromThePressAndNeverPicks) {
    UseLevel();
    Open({{kA, kB}, {kB}, {}});
    const eng::vec2 at = Screen(Centre(game->BoxAt(0)->ModelAt(0)->game_object()));
    const float perPixel = play->TurnDegreesPerPixel();
    ASSERT_LT(perPixel, 0);  // dragging right lowers the heading

    // A slow drag, one pixel a frame: every frame is under the 5-pixel rule, the gesture is not.
    eng::input().queue({eng::PointerEvent::Kind::Press, at});
    frames(1);
    // Offsets 1 to 5 stay within the slop and offset 6 begins the turn. The heading then counts
    // from the press point, so 40 pixels give 40 * perPixel, not 35 with the slop taken off.
    for (int i = 1; i <= 40; ++i) {
        eng::input().queue({eng::PointerEvent::Kind::Move, at + eng::vec2(float(i), 0)});
        frames(1);
    }
    EXPECT_TRUE(play->isBeginRotate);
    EXPECT_LT(play->rotateSpeed, 0);
    EXPECT_NEAR(play->turn.heading(), 40 * perPixel, 1e-3f);
    // Back over the model before letting go: the heading follows back, and it is still a turn.
    eng::input().queue({eng::PointerEvent::Kind::Move, at + eng::vec2(10, 0)});
    frames(1);
    EXPECT_NEAR(play->turn.heading(), 10 * perPixel, 1e-3f);
    // The move back and the release both end at distance 0 from the press. A check of the release
    // position alone would call this a tap and pick the model.
    eng::input().queue({eng::PointerEvent::Kind::Move, at});
    eng::input().queue({eng::PointerEvent::Kind::Release, at});
    frames(3);
    EXPECT_EQ(play->mouseState, MouseState::Free);
    EXPECT_FALSE(play->selectedObj);
    EXPECT_FALSE(play->isBeginRotate);
    EXPECT_EQ(play->rotateSpeed, 0);

    // Within 5 pixels of the press point the gesture is a tap, not a turn.
    seconds(2);
    const eng::quat before = TM_GameTra::instance->m_Box_Tra->transform().local_rotation();
    eng::input().queue({eng::PointerEvent::Kind::Press, at});
    frames(1);
    // 5 sits exactly on the limit and still counts as a tap. From 5 to -4 the pointer jumps 9
    // pixels in one frame, yet it is only 4 from the press point, which is the distance that
    // matters.
    for (float dx : {3.0f, 5.0f, -4.0f, 2.0f}) {
        eng::input().queue({eng::PointerEvent::Kind::Move, at + eng::vec2(dx, 0)});
        frames(1);
    }
    eng::input().queue({eng::PointerEvent::Kind::Release, at});
    frames(2);
    EXPECT_FALSE(play->isBeginRotate);
    EXPECT_EQ(play->mouseState, MouseState::Select);
    const eng::quat after = TM_GameTra::instance->m_Box_Tra->transform().local_rotation();
    // A quaternion and its negative are the same rotation, so the absolute dot product is 1
    // exactly when the cabinet has not turned.
    EXPECT_NEAR(std::abs(glm::dot(before, after)), 1.0f, 1e-6f);
}

// One drag path, sampled at different frame rates, turns the cabinet alike, by the distance dragged;
// and there is no inertia: where the finger lets go the cabinet stays, however fast the drag. Durations
// are whole frames at 30 Hz.
TEST_F(PlayTest, SameDragTurnsAlikeAtEveryFrameRateAndStopsAtTheRelease) {
    struct Path {
        float pixelsPerSecond, seconds;
    };
    for (const Path path : {Path{300, 0.6f}, Path{1500, 0.2f}, Path{-900, 0.3f}, Path{1000, 0.1f}}) {
        for (int fps : {30, 60, 120, 240}) {
            SCOPED_TRACE(testing::Message() << path.pixelsPerSecond << " px/s at " << fps << " Hz");
            // The level is opened anew for each path and rate, because the expected heading is
            // measured from zero.
            UseLevel();
            Open({{kA}, {}, {}});
            const eng::vec2 at = Screen(Centre(game->BoxAt(0)->game_object()));
            const float perPixel = play->TurnDegreesPerPixel();
            const int n = static_cast<int>(std::lround(path.seconds * fps));
            eng::input().queue({eng::PointerEvent::Kind::Press, at});
            eng::app().frame(1.0 / fps);
            // Each offset is computed from the press point, so no rounding adds up. 300 px/s for
            // 0.6 s is 18 moves of 10 pixels at 30 Hz and 144 moves of 1.25 at 240 Hz; both end at
            // 180.
            for (int k = 1; k <= n; ++k) {
                eng::input().queue(
                    {eng::PointerEvent::Kind::Move, at + eng::vec2(path.pixelsPerSecond * k / fps, 0)});
                eng::app().frame(1.0 / fps);
            }
            // The same point as the last move, so the release itself adds no distance.
            const float dragged = path.pixelsPerSecond * path.seconds;
            eng::input().queue({eng::PointerEvent::Kind::Release, at + eng::vec2(dragged, 0)});
            eng::app().frame(1.0 / fps);
            EXPECT_NEAR(play->turn.heading(), dragged * perPixel, 1e-2f);
            const eng::quat released = TM_GameTra::instance->m_Box_Tra->transform().local_rotation();
            for (int k = 0; k < fps; ++k) eng::app().frame(1.0 / fps);
            EXPECT_FALSE(play->turn.moving());
            EXPECT_NEAR(play->turn.heading(), dragged * perPixel, 1e-2f) << "a second after the release";
            EXPECT_NEAR(
                std::abs(glm::dot(released, TM_GameTra::instance->m_Box_Tra->transform().local_rotation())),
                1.0f, 1e-6f);
        }
    }
}

// The widget appears under the pointer only for the release; the press and the four 20-pixel moves
// reach the cabinet. The turn must still be closed there, or the panel would stay in its rotating
// state after the finger is gone.
TEST_F(PlayTest, TurnEndingOverAWidgetStillEndsWhereTheFingerLetGo) {
    UseLevel();
    Open({{kA}, {}, {}});
    const eng::vec2 at = Screen(Centre(game->BoxAt(0)->game_object()));
    eng::Transform& cabinet = TM_GameTra::instance->m_Box_Tra->transform();
    eng::input().queue({eng::PointerEvent::Kind::Press, at});
    frames(1);
    for (int i = 1; i <= 4; ++i) {
        eng::input().queue({eng::PointerEvent::Kind::Move, at + eng::vec2(20.0f * i, 0)});
        frames(1);
    }
    ASSERT_TRUE(play->isBeginRotate);
    WidgetUnderPointer(true);
    eng::input().queue({eng::PointerEvent::Kind::Release, at + eng::vec2(80, 0)});
    frames(1);
    WidgetUnderPointer(false);
    EXPECT_FALSE(play->isBeginRotate);
    EXPECT_EQ(play->mouseState, MouseState::Free);
    const eng::quat released = cabinet.local_rotation();
    seconds(2);
    EXPECT_NEAR(play->turn.heading(), 80 * play->TurnDegreesPerPixel(), 1e-3f);
    EXPECT_NEAR(std::abs(glm::dot(released, cabinet.local_rotation())), 1.0f, 1e-6f);
}

TEST_F(PlayTest, ReleasesOverWidgetsReachTheCabinetOnlyOnTheTutorialLevel) {
    struct Case {
        int recentLevel, type;
        MouseState after;
    };
    // Recent level and level type change together between the two cases, so this test does not
    // tell which of them lets the tap through.
    for (const Case& c : {Case{2, 0, MouseState::Free}, Case{1, 1, MouseState::Select}}) {
        SCOPED_TRACE(c.type);
        UserData::SetRecentLevel(c.recentLevel);
        UseLevel(c.type);
        Open({{kA, kB}, {kB}, {}});
        WidgetUnderPointer(true);
        TapModel(0, 0);
        EXPECT_EQ(play->mouseState, c.after);
        WidgetUnderPointer(false);
    }
}

}  // namespace
