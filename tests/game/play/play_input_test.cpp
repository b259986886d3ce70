// Pointer handling of the play panel: taps by input mode, refused drops, turns versus taps, releases
// over interface widgets.
#include "tests/game/play/play_fixture.h"

namespace {

TEST_F(PlayTest, TapsInFreeModeTakeOnlyFromIncompleteBoxes) {
    UseLevel();
    Open({{kA, kA, kA}, {kB}, {}});
    ASSERT_TRUE(game->BoxAt(0)->isComplete);

    TapModel(0, 1);  // a model of a complete box
    EXPECT_EQ(play->mouseState, MouseState::Free);
    EXPECT_FALSE(play->selectedObj);
    EXPECT_EQ(game->BoxAt(0)->ModelNumberInBox(), 3);

    TapBox(2);  // an empty box
    EXPECT_EQ(play->mouseState, MouseState::Free);
    EXPECT_FALSE(play->selectedObj);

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

    Tap(Screen(Centre(held->game_object())));
    EXPECT_EQ(play->mouseState, MouseState::Free);
    EXPECT_FALSE(play->selectedObj);
    EXPECT_EQ(held->modelState, ModelState::Normal);
    EXPECT_EQ(game->BoxAt(0)->ModelAt(0), held);  // the first free slot of its own box
}

TEST_F(PlayTest, RefusedDropShakesAndKeepsHolding) {
    UseLevel();
    Open({{kA, kB, kA}, {kB}, {}});
    TM_Model* held = game->BoxAt(1)->ModelAt(0);
    TapModel(1, 0);
    Haptics();

    TapBox(0);  // full
    EXPECT_EQ(play->mouseState, MouseState::Select);
    EXPECT_EQ(play->selectedObj.get(), held);
    EXPECT_EQ(game->BoxAt(0)->ModelNumberInBox(), 3);
    const auto played = Haptics();
    EXPECT_NE(std::find(played.begin(), played.end(), eng::HapticPattern::Warning), played.end());

    // An occupied board refuses as well.
    TapBoard(0);
    ASSERT_EQ(play->mouseState, MouseState::Free);
    TapModel(0, 0);
    TapBoard(0);
    EXPECT_EQ(play->mouseState, MouseState::Select);
    EXPECT_TRUE(game->Boards()[0]->isComplete);
}

TEST_F(PlayTest, DragTurnsTheCabinetAndNeverPicks) {
    UseLevel();
    Open({{kA, kB}, {kB}, {}});
    const eng::vec2 at = Screen(Centre(game->BoxAt(0)->ModelAt(0)->game_object()));
    eng::GameObject* cabinet = TM_GameTra::instance->m_Box_Tra.get();

    eng::input().queue({eng::PointerEvent::Kind::Press, at});
    frames(1);
    for (int i = 1; i <= 6; ++i) {
        eng::input().queue({eng::PointerEvent::Kind::Move, at + eng::vec2(8.0f * i, 0)});
        frames(1);
    }
    EXPECT_TRUE(play->isBeginRotate);
    EXPECT_LT(play->rotateSpeed, 0);  // moved right: negative speed
    // Back over the model before letting go: still a turn.
    eng::input().queue({eng::PointerEvent::Kind::Move, at});
    eng::input().queue({eng::PointerEvent::Kind::Release, at});
    frames(3);

    EXPECT_EQ(play->mouseState, MouseState::Free);
    EXPECT_FALSE(play->selectedObj);
    EXPECT_FALSE(play->isBeginRotate);
    EXPECT_EQ(play->rotateSpeed, 0);
    EXPECT_GT(std::abs(glm::angle(cabinet->transform().local_rotation())), 0.01f);

    // Small steps of 5 pixels or less are a tap, not a turn.
    const eng::quat before = cabinet->transform().local_rotation();
    eng::input().queue({eng::PointerEvent::Kind::Press, at});
    frames(1);
    for (int i = 1; i <= 3; ++i) {
        eng::input().queue({eng::PointerEvent::Kind::Move, at + eng::vec2(i == 2 ? 4.0f : 0.0f, 0)});
        frames(1);
    }
    eng::input().queue({eng::PointerEvent::Kind::Release, at});
    frames(2);
    EXPECT_FALSE(play->isBeginRotate);
    EXPECT_EQ(play->mouseState, MouseState::Select);
    const eng::quat after = cabinet->transform().local_rotation();
    EXPECT_NEAR(std::abs(glm::dot(before, after)), 1.0f, 1e-6f);
}

TEST_F(PlayTest, TurnEndingOverAWidgetStillStops) {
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
    uiUnderPointer = UIManager::GetUi(UIID::UI_Top);
    eng::input().queue({eng::PointerEvent::Kind::Release, at + eng::vec2(80, 0)});
    frames(1);
    uiUnderPointer = nullptr;
    EXPECT_FALSE(play->isBeginRotate);
    const eng::quat stopped = cabinet.local_rotation();
    frames(30);
    EXPECT_NEAR(std::abs(glm::dot(stopped, cabinet.local_rotation())), 1.0f, 1e-6f);
}

TEST_F(PlayTest, ReleasesOverWidgetsReachTheCabinetOnlyOnTheTutorialLevel) {
    struct Case {
        int recentLevel, type;
        MouseState after;
    };
    for (const Case& c : {Case{2, 0, MouseState::Free}, Case{1, 1, MouseState::Select}}) {
        SCOPED_TRACE(c.type);
        UserData::SetRecentLevel(c.recentLevel);
        UseLevel(c.type);
        Open({{kA, kB}, {kB}, {}});
        eng::GameObject* widget = UIManager::GetUi(UIID::UI_Top);
        uiUnderPointer = widget;
        TapModel(0, 0);
        EXPECT_EQ(play->mouseState, c.after);
        uiUnderPointer = nullptr;
    }
}

}  // namespace
