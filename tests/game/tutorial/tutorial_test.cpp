// The first level's tutorial in the play panel: only the step's own action advances it, turn steps
// wait for a release inside their window, bad rows end it without losing the held model, and every play
// of the level starts it again from its first step.
#include "game/ui/play_tutorial.h"

#include "tests/game/play/play_fixture.h"

namespace {

TEST(NewbieRange, ParsesWholeDegreesMinThenMax) {
    struct Case {
        const char* text;
        bool ok;
        int min, max;
    };
    for (const Case& c : {Case{"90/150", true, 90, 150}, Case{"0/360", true, 0, 360},
                          Case{"150/90", false, 0, 0}, Case{"90", false, 0, 0}, Case{"a/150", false, 0, 0},
                          Case{"90/", false, 0, 0}, Case{"", false, 0, 0}, Case{"90/150/3", false, 0, 0}}) {
        SCOPED_TRACE(c.text);
        const auto r = ParseNewbieRange(c.text);
        ASSERT_EQ(r.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(std::make_pair(r->min, r->max), std::make_pair(c.min, c.max));
        }
    }
    EXPECT_TRUE(IsHeadingInRange(90, {90, 150}));
    EXPECT_TRUE(IsHeadingInRange(150, {90, 150}));
    EXPECT_FALSE(IsHeadingInRange(150.5f, {90, 150}));
}

NewbieData Step(int id, int type, int box = 0, int slot = 0, int board = 0, const char* range = "") {
    NewbieData d;
    d.id = id;
    d.type = type;
    d.boxID_01 = box;
    d.modelIndex_01 = slot;
    d.boardID_2 = board;
    d.rotateRange_3 = range;
    return d;
}

class TutorialTest : public PlayTest {
protected:
    void StartTutorialLevel(std::vector<NewbieData> steps, const std::vector<std::vector<int>>& layout) {
        UI_Config::newbieConfig.newbies = std::move(steps);
        UserData::SetRecentLevel(1);
        UseLevel(1);
        Open(layout);
    }
    // A turn by hand, as the pointer would make it: press, move `px` to the right over a few frames,
    // release.
    void Drag(float px) {
        const eng::vec2 from{540, 900};
        eng::input().queue({eng::PointerEvent::Kind::Press, from});
        frames(1);
        for (int i = 1; i <= 6; ++i) {
            eng::input().queue({eng::PointerEvent::Kind::Move, from + eng::vec2(px * i / 6, 0)});
            frames(1);
        }
        eng::input().queue({eng::PointerEvent::Kind::Release, from + eng::vec2(px, 0)});
        frames(2);
    }
    float Heading() { return CabinetHeading(TM_GameTra::instance->m_Box_Tra.get()); }
};

TEST_F(TutorialTest, OnlyTheStepsOwnTargetAdvancesIt) {
    // Take box 0's slot 1, park it on board 1, take it back, put it into box 2.
    StartTutorialLevel({Step(1, 0, 0, 1), Step(2, 2, 0, 0, 1), Step(3, 4, 0, 0, 1), Step(4, 1, 2, 0)},
                       {{kA, kB}, {kB}, {}});
    ASSERT_TRUE(play->isNewbie);
    EXPECT_EQ(play->mouseState, MouseState::Newbie);
    TM_Model* target = game->BoxAt(0)->ModelAt(1);

    TapModel(0, 0);  // another model
    TapBox(1);
    TapBoard(0);
    EXPECT_EQ(UserData::GetNewbieID(), 1);
    EXPECT_FALSE(play->selectedObj);
    EXPECT_TRUE(play->m_Hand_Obj_4->active_self());

    TapModel(0, 1);
    EXPECT_EQ(play->selectedObj.get(), target);
    EXPECT_EQ(UserData::GetNewbieID(), 2);
    EXPECT_EQ(play->mouseState, MouseState::Newbie);  // holding between steps stays in the tutorial

    TapBoard(0);  // the other board
    TapBox(1);
    EXPECT_EQ(play->selectedObj.get(), target);
    TapBoard(1);
    EXPECT_FALSE(play->selectedObj);
    EXPECT_EQ(game->Boards()[1]->ModelAt(0), target);

    TapModel(0, 0);  // not the parked model
    EXPECT_EQ(UserData::GetNewbieID(), 3);
    TapBoard(1);
    EXPECT_EQ(play->selectedObj.get(), target);

    TapBox(1);
    EXPECT_EQ(play->selectedObj.get(), target);
    TapBox(2);
    EXPECT_EQ(game->BoxAt(2)->ModelAt(0), target);
    EXPECT_FALSE(play->isNewbie);
    EXPECT_EQ(UserData::GetNewbieID(), 5);
    EXPECT_EQ(play->mouseState, MouseState::Free);
    EXPECT_FALSE(play->m_Hand_Obj_4->active_self());
    EXPECT_FALSE(play->m_Pause_Btn_Obj->active_self());  // hidden until the next level
}

TEST_F(TutorialTest, TurnStepIgnoresTapsAndNeedsAReleaseInsideItsWindow) {
    // A drag to the right lowers the heading; the window is 200..300.
    StartTutorialLevel({Step(1, 3, 1, 0, 0, "200/300"), Step(2, 0, 1, 0)}, {{kA}, {kB}, {}});
    frames(1);
    EXPECT_EQ(play->mouseState, MouseState::NewbieRotate);
    EXPECT_TRUE(play->m_Hand_Obj_5->active_self());
    Tap(Screen(Centre(game->BoxAt(0)->ModelAt(0)->game_object())));
    EXPECT_FALSE(play->selectedObj);

    Drag(60);
    const float h = Heading();
    ASSERT_FALSE(h >= 200 && h <= 300) << h;
    seconds(2);
    EXPECT_NEAR(Heading(), h, 1e-3f) << "a released turn stays where the finger let go";
    EXPECT_EQ(UserData::GetNewbieID(), 1);
    EXPECT_EQ(play->mouseState, MouseState::NewbieRotate);

    for (int i = 0; i < 40 && UserData::GetNewbieID() == 1; ++i) Drag(60);
    EXPECT_EQ(UserData::GetNewbieID(), 2);
    EXPECT_EQ(play->mouseState, MouseState::Newbie);
    const float done = Heading();
    EXPECT_TRUE(done >= 200 && done <= 300) << done;
    seconds(2);
    EXPECT_NEAR(Heading(), done, 1e-3f) << "judged where the finger let go, and it stays there";
}

// A pinch is not a turn: a second finger stops the cabinet, and releasing inside the window does not
// complete the step.
TEST_F(TutorialTest, PinchNeverPassesTheTurnStep) {
    StartTutorialLevel({Step(1, 3, 1, 0, 0, "200/300"), Step(2, 0, 1, 0)}, {{kA}, {kB}, {}});
    frames(1);
    const float perPixel = play->TurnDegreesPerPixel();
    ASSERT_LT(perPixel, 0);
    // Far enough right to land in the window (heading 250) if the fingers drove the turn.
    const float px = -110.0f / perPixel;
    const eng::vec2 from{300, 900};
    eng::input().queue({eng::PointerEvent::Kind::Press, from});
    frames(1);
    eng::input().queue({eng::PointerEvent::Kind::Move, from + eng::vec2(10, 0)});
    frames(1);
    const float before = Heading();
    eng::input().queue({eng::PointerEvent::Kind::Others, from, 1});
    for (int i = 1; i <= 6; ++i) {
        eng::input().queue({eng::PointerEvent::Kind::Move, from + eng::vec2(10 + px * i / 6, 0)});
        frames(1);
    }
    EXPECT_NEAR(Heading(), before, 1e-3f) << "two fingers do not turn the cabinet";
    eng::input().queue({eng::PointerEvent::Kind::Release, from + eng::vec2(10 + px, 0)});
    eng::input().queue({eng::PointerEvent::Kind::Others, from, 0});
    frames(2);
    EXPECT_EQ(UserData::GetNewbieID(), 1);
    EXPECT_EQ(play->mouseState, MouseState::NewbieRotate);
    // The same drag with one finger lands in the window and completes the step.
    Drag(px);
    EXPECT_EQ(UserData::GetNewbieID(), 2) << Heading();
}

TEST_F(TutorialTest, PressesDuringATapStepNeverTurnTheCabinet) {
    StartTutorialLevel({Step(1, 0, 0, 0)}, {{kA}, {}, {}});
    Drag(300);
    EXPECT_NEAR(Heading(), 0, 0.01);
    EXPECT_EQ(UserData::GetNewbieID(), 1);
}

TEST_F(TutorialTest, LastStepLeavesFreePlayStillHolding) {
    StartTutorialLevel({Step(1, 0, 0, 0)}, {{kA, kB}, {}, {}});
    TM_Model* held = game->BoxAt(0)->ModelAt(0);
    TapModel(0, 0);
    EXPECT_FALSE(play->isNewbie);
    EXPECT_EQ(play->mouseState, MouseState::Select);
    EXPECT_EQ(play->selectedObj.get(), held);
    TapBox(1);  // free play from here
    EXPECT_EQ(game->BoxAt(1)->ModelAt(0), held);
}

TEST_F(TutorialTest, EveryPlayOfTheLevelStartsTheTutorialFromStepOne) {
    StartTutorialLevel({Step(1, 0, 0, 0), Step(2, 2, 0, 0, 0)}, {{kA}, {}, {}});
    TapModel(0, 0);
    ASSERT_EQ(UserData::GetNewbieID(), 2);
    // Left half-way, finished in full, or a counter from long ago: the next play starts at step 1.
    struct Case {
        const char* what;
        int counter;
    };
    for (const Case& c : {Case{"left half-way", 2}, Case{"finished", 3}, Case{"long past", 99}}) {
        SCOPED_TRACE(c.what);
        UIManager::CloseUIByID(UIID::UI_Play);
        UserData::SetNewbieID(c.counter);
        Open({{kA}, {}, {}});
        EXPECT_TRUE(play->isNewbie);
        EXPECT_EQ(play->curNewbieID, 1);
        EXPECT_EQ(UserData::GetNewbieID(), 1);
        EXPECT_EQ(play->mouseState, MouseState::Newbie);
        frames(1);
        EXPECT_TRUE(play->m_Hand_Obj_4->active_self());
    }
    TapModel(0, 0);
    TapBoard(0);
    EXPECT_FALSE(play->isNewbie) << "played through again";
    EXPECT_EQ(UserData::GetNewbieID(), 3);
}

TEST_F(TutorialTest, BrokenRowsEndTheTutorialWithoutLosingTheHeldModel) {
    struct Case {
        const char* what;
        NewbieData second;
        MouseState after;
    };
    for (const Case& c : {Case{"empty slot", Step(2, 0, 2, 0), MouseState::Select},
                          Case{"no such box", Step(2, 1, 40, 0), MouseState::Select},
                          Case{"no such board", Step(2, 2, 0, 0, 7), MouseState::Select},
                          Case{"bad window", Step(2, 3, 0, 0, 0, "east"), MouseState::Select}}) {
        SCOPED_TRACE(c.what);
        StartTutorialLevel({Step(1, 0, 0, 0), c.second}, {{kA}, {kB}, {}});
        TM_Model* held = game->BoxAt(0)->ModelAt(0);
        TapModel(0, 0);
        frames(1);
        EXPECT_FALSE(play->isNewbie);
        EXPECT_EQ(play->mouseState, c.after);
        EXPECT_EQ(play->selectedObj.get(), held);
        TapBox(2);  // free play goes on
        EXPECT_EQ(game->BoxAt(2)->ModelAt(0), held);
        UIManager::CloseUIByID(UIID::UI_Play);
        UserData::SetNewbieID(1);
    }
}

}  // namespace
