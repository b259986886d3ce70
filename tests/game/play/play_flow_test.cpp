// The level's flow: timer and time-out, relive, the win test and the win sequence, banking of gold.
#include "tests/game/play/play_fixture.h"

#include "game/data/static_data.h"
#include "game/gameplay/tm_test.h"

namespace {

// Plays whole levels through the play panel and checks the game state, the timer, the panels
// opened and what is saved. A test sets the level with UseLevel, opens and fills it with Open,
// then acts by taps, clicks or a forced state and steps time. UseLevel reads the stored recent
// level, so that must be set first. Gold earned in a level gathers in curAddGoldNum and reaches
// UserData only when the win screen opens.
TEST_F(PlayTest, LevelStartResetsCountersAndShowsTheLevel) {
    UseLevel(0, 90);
    // The panel is opened directly because Open runs half a second of play, after which the timer
    // would no longer read 90.
    ASSERT_NE(UIManager::OpenUI(UIID::UI_Play), nullptr);
    play = UI_Play::instance;
    EXPECT_EQ(GameManager::State(), GameState::Playing);
    EXPECT_EQ(play->curLevelTime, 90);
    EXPECT_EQ(Text(play->m_LevelTime_Text), UI_Config::GetTimeText_Hour(90));
    EXPECT_EQ(play->curAddGoldNum, 0);
    EXPECT_EQ(play->boxLength, 3);
    EXPECT_NE(Text(play->m_Level_Obj).find("2"), std::string::npos);
    EXPECT_EQ(Text(play->m_GoldNum_Text), "0");
}

TEST_F(PlayTest, BoosterButtonsShowLockCountAndBuyBadge) {
    UserData::SetRecentLevel(1);
    UserData::SetHintNum(2);
    UserData::SetRefreshNum(0);
    UseLevel();
    Open({});
    // These helpers find the widgets by child order as the fixture builds them: the cover is child
    // 0 of the button and the face child 1, with the count and then the buy badge inside the face.
    auto cover = [](const eng::Ref<eng::GameObject>& b) { return b->transform().child(0)->game_object(); };
    auto face = [](const eng::Ref<eng::GameObject>& b) { return b->transform().child(1)->game_object(); };
    auto badge = [&](const eng::Ref<eng::GameObject>& b) {
        return face(b)->transform().child(1)->game_object();
    };
    // Freeze unlocks at level 2.
    EXPECT_TRUE(cover(play->m_CoolTime_Btn_Obj)->active_self());
    EXPECT_FALSE(face(play->m_CoolTime_Btn_Obj)->active_self());
    EXPECT_EQ(texts[cover(play->m_CoolTime_Btn_Obj)->transform().child(0)->game_object()], "LVL 2");
    EXPECT_FALSE(cover(play->m_Hint_Btn_Obj)->active_self());
    EXPECT_EQ(Text(play->m_HintNum_Text), "2");
    // Two hints in stock hide the buy badge, and zero refreshes show it.
    EXPECT_FALSE(badge(play->m_Hint_Btn_Obj)->active_self());
    EXPECT_TRUE(badge(play->m_Refresh_Btn_Obj)->active_self());
    // A locked booster takes no presses; unlocked ones do, with or without boosters in stock.
    auto interactable = [](const eng::Ref<eng::GameObject>& b) {
        return b->get_component<eng::Button>()->interactable;
    };
    EXPECT_FALSE(interactable(play->m_CoolTime_Btn_Obj));
    EXPECT_TRUE(interactable(play->m_Hint_Btn_Obj));
    EXPECT_TRUE(interactable(play->m_Refresh_Btn_Obj));
    // The next level unlocks it on the same panel.
    UserData::SetRecentLevel(2);
    play->OnInit_CoolTime_Btn();
    EXPECT_TRUE(interactable(play->m_CoolTime_Btn_Obj));
}

TEST_F(PlayTest, PauseAndSkipButtonsActOnlyDuringPlay) {
    UseLevel();
    Open({{kA, kA, kA}, {}, {}});
    // A paused, won or timed-out level ignores both: no second pause panel, no second win.
    for (GameState s : {GameState::Pause, GameState::Result}) {
        SCOPED_TRACE(static_cast<int>(s));
        GameManager::SetState(s);
        Click(play->m_Pause_Btn_Obj);
        Click(play->m_Next_Btn_Obj);
        EXPECT_EQ(GameManager::State(), s);
        EXPECT_EQ(Stub(UIID::UI_Pause)->opens, 0);
        EXPECT_EQ(UserData::GetRecentLevel(), 2);
    }
    GameManager::SetState(GameState::Playing);
    Click(play->m_Pause_Btn_Obj);
    EXPECT_EQ(GameManager::State(), GameState::Pause);
    EXPECT_EQ(Stub(UIID::UI_Pause)->opens, 1);
    EXPECT_EQ(Stub(UIID::UI_Top)->opens, 1);

    GameManager::SetState(GameState::Playing);
    UserData::SetPower(2);
    const int power = UserData::GetPower();
    Click(play->m_Next_Btn_Obj);
    // The first click has already moved the state to Result, so this one must do nothing: the
    // level goes from 2 to 3 once and power is added once.
    Click(play->m_Next_Btn_Obj);
    EXPECT_EQ(GameManager::State(), GameState::Result);
    EXPECT_EQ(UserData::GetRecentLevel(), 3);
    EXPECT_EQ(UserData::GetPower(), power + StaticData::passLevelAddPower);
    // The win panel opens with a delay, a little over two seconds after the win.
    seconds(2.3);
    EXPECT_EQ(Stub(UIID::UI_Win)->opens, 1);
}

TEST_F(PlayTest, SkipControlAdvancesALevelOnlyDuringPlay) {
    UseLevel();
    Open({});
    eng::GameObject* obj = eng::GameObject::create("TM_Test");
    obj->add_component<TM_Test>();
    const eng::Ref<eng::GameObject> next(eng::GameObject::create("m_Next_Btn_Obj", obj));
    next->add_component<eng::Button>();
    frames(1);
    UserData::SetPower(2);
    const int power = UserData::GetPower();
    Click(next);
    // Unlike the panel's own skip button, which ends in Result and waits for the win panel, this
    // control goes straight to the next level in play.
    EXPECT_EQ(UserData::GetRecentLevel(), 3);
    EXPECT_EQ(UserData::GetPower(), power + StaticData::passLevelAddPower);
    // The panel reopened on the next level: a fresh level in play.
    EXPECT_TRUE(UIManager::GetUi(UIID::UI_Play)->active_self());
    EXPECT_EQ(GameManager::State(), GameState::Playing);
    GameManager::SetState(GameState::Pause);
    Click(next);
    EXPECT_EQ(UserData::GetRecentLevel(), 3);
}

TEST_F(PlayTest, TimerRunsOutOnceAndOpensTheRelivePanel) {
    UseLevel(0, 1);
    Open({{kA}, {}, {}});
    // Open has already used 0.5 s of the one-second timer, so about 0.7 s has run here and play
    // must still be going on.
    seconds(0.2);
    ASSERT_EQ(GameManager::State(), GameState::Playing);
    seconds(1.5);
    EXPECT_EQ(Stub(UIID::UI_Relive)->opens, 1);
    EXPECT_EQ(GameManager::State(), GameState::Pause);
    EXPECT_EQ(play->curLevelTime, 0);
    // subTime holds the time used, here the whole second, give or take about one step.
    EXPECT_NEAR(UI_Config::stageCache.subTime, 1.0f, 0.021f);
    // The timer must not fire again while the level waits at zero.
    seconds(2);
    EXPECT_EQ(Stub(UIID::UI_Relive)->opens, 1);
}

TEST_F(PlayTest, ReliveAddsSixtySecondsToWhatIsLeft) {
    // Time below zero counts as zero: -3 and 0 both give just the added time, while 12.5 keeps its
    // 12.5 s on top.
    for (float left : {-3.0f, 0.0f, 12.5f}) {
        SCOPED_TRACE(left);
        UseLevel();
        Open({});
        play->curLevelTime = left;
        GameManager::SetState(GameState::Pause);
        game->OnGame_Relive();
        // Play resumes between 0.45 s and 0.5 s after the call, not at once.
        seconds(0.45);
        EXPECT_EQ(GameManager::State(), GameState::Pause);
        seconds(0.05);
        EXPECT_EQ(GameManager::State(), GameState::Playing);
        // At most a step or two of the resumed timer has run.
        EXPECT_NEAR(play->curLevelTime, std::max(0.0f, left) + StaticData::reliveAddGameTime, 0.05f);
    }
}

TEST_F(PlayTest, WinNeedsEmptyBoardsAndCompleteBoxesThenBanksGold) {
    UseLevel();
    // Box 0 lacks one A, and box 1 holds an A where its third B belongs. Box 2 ends up empty,
    // which does not stop the win.
    Open({{kA, kA}, {kB, kB, kA}, {kB}});
    const int gold = UserData::GetGold();
    const int power = UserData::GetPower();

    Move(1, 2, 0, /*toBoard=*/true);  // A parked on a board
    Move(2, 0, 1);                    // box 1 complete, but the board is occupied
    EXPECT_EQ(GameManager::State(), GameState::Playing);

    TapBoard(0);
    TapBox(0);  // the last match
    // The win is decided on the put-down itself, before the coins land, and the level and power
    // are saved at that moment.
    EXPECT_EQ(GameManager::State(), GameState::Result);
    EXPECT_EQ(UserData::GetRecentLevel(), 3);
    EXPECT_EQ(UserData::GetPower(), std::min(power + 1, StaticData::maxPower));
    seconds(2.1);
    EXPECT_EQ(Stub(UIID::UI_Win)->opens, 0);
    // Two boxes of three give six coins. They are counted for the level but stay out of the stored
    // gold until the win panel opens between 2.1 s and 2.3 s.
    EXPECT_EQ(play->curAddGoldNum, 6);  // both boxes' coins have landed
    EXPECT_EQ(UserData::GetGold(), gold);
    seconds(0.2);
    EXPECT_EQ(Stub(UIID::UI_Win)->opens, 1);
    EXPECT_EQ(UserData::GetGold(), gold + 6);
    EXPECT_EQ(UI_Config::stageCache.star, 6);  // the win screen banks a star per coin
    EXPECT_FALSE(UIManager::GetUi(UIID::UI_Play)->active_self());
}

TEST_F(PlayTest, GoldOfALostLevelIsNeverBanked) {
    UseLevel(0, 3);
    Open({{kA, kA}, {kA, kB}, {kB}});
    // Box 0 becomes three A and earns three coins, but a single B is left in each of the other
    // boxes, so the level is not won and the timer can run out.
    Move(1, 0, 0);
    seconds(1);
    EXPECT_EQ(play->curAddGoldNum, 3);
    seconds(3);
    ASSERT_EQ(GameManager::State(), GameState::Pause);  // timed out
    UIManager::OpenUI(UIID::UI_Main);
    UIManager::OpenUI(UIID::UI_Play);  // the next attempt starts from nothing
    EXPECT_EQ(play->curAddGoldNum, 0);
    EXPECT_EQ(UserData::GetGold(), 0);
}

TEST_F(PlayTest, MatchCoinsEachReportTheirWeightAndAddOneGold) {
    UseLevel();
    game->m_AddGoldAnim_Prefab = "Prefabs/UI/Fly/Fly_Coin";
    Open({{kA, kA}, {kA, kB}, {kB}});
    // Drops whatever was reported during opening, so the list holds the match's coins alone.
    weights.clear();
    Move(1, 0, 0);
    // Move has already let 0.4 s pass, so gold is added on landing and not at the match.
    EXPECT_EQ(play->curAddGoldNum, 0);  // still flying
    seconds(1);
    EXPECT_EQ(play->curAddGoldNum, 3);
    EXPECT_EQ(weights, std::vector<float>(3, 0.01f));
    EXPECT_EQ(Text(play->m_GoldNum_Text), "3");
}

TEST(PlayerAddScore, StarsAgainstTime) {
    struct Case {
        int star;
        float time;
        int score;
    };
    // All four rows fit 10 * star + 60 - time with the fraction of the result dropped: 30 + 15 =
    // 45, 30 - 30 = 0, -0.9 becomes 0 and 10.5 becomes 10. Cutting the time to 59 first would give
    // 11 in the last row.
    for (const Case& c : {Case{3, 45, 45}, Case{3, 90, 0}, Case{0, 60.9f, 0}, Case{1, 59.5f, 10}})
        EXPECT_EQ(UI_Config::GetPlayerAddScore(c.star, c.time), c.score) << c.star << " " << c.time;
}

}  // namespace

// No frame may run between the two openings, or the old layers would be gone and the case would
// prove nothing. The count must come from the new layer alone: four, not the earlier three or a
// mix of both.
TEST_F(PlayTest, RestartOnAnotherCabinetCountsTheNewLayersBoxes) {
    UseLevel(0, 90);
    ASSERT_NE(UIManager::OpenUI(UIID::UI_Play), nullptr);
    EXPECT_EQ(UI_Play::instance->boxLength, 3);
    // Re-opened in the same frame: the old level's layers are still children, waiting to be destroyed.
    for (auto& l : UI_Config::levelConfig.levels) l.cabinetID = 3;  // four boxes a layer
    ASSERT_NE(UIManager::OpenUI(UIID::UI_Play), nullptr);
    EXPECT_EQ(UI_Play::instance->boxLength, 4);
}
