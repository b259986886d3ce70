// The level's flow: timer and time-out, relive, the win test and the win sequence, banking of gold,
// and the header's boxes-done reading and last-seconds timer.
#include "tests/game/play/play_fixture.h"

#include <tuple>

#include "engine/fx/particles.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/data/static_data.h"
#include "game/gameplay/match_fx.h"
#include "game/gameplay/tm_test.h"

namespace {

// Opens the panel directly rather than through Open, which would run half a second and let the
// timer drop below the exact 90 checked here. UseLevel has to come first, since it fills the level
// table for the current level, 2, whose number is then looked for in the label.
TEST_F(PlayTest, LevelStartResetsCountersAndShowsTheLevel) {
    UseLevel(0, 90);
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
    // These helpers go by child index and rely on the creation order in MakePlayPanel: Lock before
    // Face under the button, and inside Face the count text before Buy. Reordering the widgets
    // there breaks the lookups here.
    auto cover = [](const eng::Ref<eng::GameObject>& b) { return b->transform().child(0)->game_object(); };
    auto face = [](const eng::Ref<eng::GameObject>& b) { return b->transform().child(1)->game_object(); };
    auto badge = [&](const eng::Ref<eng::GameObject>& b) {
        return face(b)->transform().child(1)->game_object();
    };
    // Freeze unlocks at level 2.
    EXPECT_TRUE(cover(play->m_CoolTime_Btn_Obj)->active_self());
    EXPECT_FALSE(face(play->m_CoolTime_Btn_Obj)->active_self());
    EXPECT_EQ(Text(cover(play->m_CoolTime_Btn_Obj)->transform().child(0)->game_object()), "LVL 2");
    EXPECT_FALSE(cover(play->m_Hint_Btn_Obj)->active_self());
    // A stock of 2 shows the count without the Buy badge; the refresh booster, with a stock of 0,
    // shows the badge.
    EXPECT_EQ(Text(play->m_HintNum_Text), "2");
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
    // The level number changed while the panel stayed open, so the button's setup is run again by
    // hand to pick up the new lock state.
    play->OnInit_CoolTime_Btn();
    EXPECT_TRUE(interactable(play->m_CoolTime_Btn_Obj));
}

TEST_F(PlayTest, PauseAndSkipButtonsActOnlyDuringPlay) {
    UseLevel();
    Open({{kA, kA, kA}, {}, {}});
    // A paused, won or timed-out level ignores both: no second pause panel, no second win.
    for (GameState s : {GameState::Pause, GameState::Result}) {
        SCOPED_TRACE(static_cast<int>(s));
        // The state is forced directly, so both buttons are tried in a state the level did not
        // reach by itself. The box filled with three kA is not a win yet, because Open holds the
        // win tests while it fills.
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

    // The pause panel is a stub that only stands in for the real one, so the test returns the
    // level to play itself.
    GameManager::SetState(GameState::Playing);
    // The sum expected below has no cap, unlike the win test's min with maxPower, so the starting
    // power must be low enough for the whole gain to fit.
    UserData::SetPower(2);
    const int power = UserData::GetPower();
    Click(play->m_Next_Btn_Obj);
    // The first click has already moved the state to Result, so this one must do nothing: the
    // level ends at 3, not 4, and the power is added once.
    Click(play->m_Next_Btn_Obj);
    EXPECT_EQ(GameManager::State(), GameState::Result);
    EXPECT_EQ(UserData::GetRecentLevel(), 3);
    EXPECT_EQ(UserData::GetPower(), power + StaticData::passLevelAddPower);
    // Long enough for the win sequence, which opens its panel a little over two seconds after the
    // win.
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
    EXPECT_EQ(UserData::GetRecentLevel(), 3);
    EXPECT_EQ(UserData::GetPower(), power + StaticData::passLevelAddPower);
    // The panel reopened on the next level: a fresh level in play.
    EXPECT_TRUE(UIManager::GetUi(UIID::UI_Play)->active_self());
    EXPECT_EQ(GameManager::State(), GameState::Playing);
    GameManager::SetState(GameState::Pause);
    Click(next);
    EXPECT_EQ(UserData::GetRecentLevel(), 3);
}

// Open uses up 0.5 s of the one-second level and the next wait 0.2 s, so at about 0.7 s it is
// still in play; 1.5 s more takes it well past the end. A single model cannot complete a box, so
// no win can interfere. The last two-second wait shows that the time-out does not fire again.
TEST_F(PlayTest, TimerRunsOutOnceAndOpensTheRelivePanel) {
    UseLevel(0, 1);
    Open({{kA}, {}, {}});
    seconds(0.2);
    ASSERT_EQ(GameManager::State(), GameState::Playing);
    seconds(1.5);
    EXPECT_EQ(Stub(UIID::UI_Relive)->opens, 1);
    EXPECT_EQ(GameManager::State(), GameState::Pause);
    EXPECT_EQ(play->curLevelTime, 0);
    EXPECT_NEAR(UI_Config::stageCache.subTime, 1.0f, 0.021f);
    seconds(2);
    EXPECT_EQ(Stub(UIID::UI_Relive)->opens, 1);
}

TEST_F(PlayTest, ReliveAddsSixtySecondsToWhatIsLeft) {
    for (float left : {-3.0f, 0.0f, 12.5f}) {
        SCOPED_TRACE(left);
        UseLevel();
        Open({});
        // Set after Open, which starts the timer afresh and runs half a second. An overdrawn timer
        // counts as zero: -3 and 0 both resume at reliveAddGameTime, while 12.5 resumes 12.5 s
        // above it.
        play->curLevelTime = left;
        GameManager::SetState(GameState::Pause);
        game->OnGame_Relive();
        // Play resumes with a delay: still paused after 0.45 s, running by 0.5 s.
        seconds(0.45);
        EXPECT_EQ(GameManager::State(), GameState::Pause);
        seconds(0.05);
        EXPECT_EQ(GameManager::State(), GameState::Playing);
        // At most a step or two of the resumed timer has run.
        EXPECT_NEAR(play->curLevelTime, std::max(0.0f, left) + StaticData::reliveAddGameTime, 0.05f);
    }
}

// The six models form two sets. Box 1 gives its A to board 0 and takes the B from box 2, making B
// B B; the parked A then completes box 0. Box 2 ends up empty, which does not block the win.
TEST_F(PlayTest, WinNeedsEmptyBoardsAndCompleteBoxesThenBanksGold) {
    UseLevel();
    Open({{kA, kA}, {kB, kB, kA}, {kB}});
    const int gold = UserData::GetGold();
    const int power = UserData::GetPower();

    Move(1, 2, 0, /*toBoard=*/true);  // A parked on a board
    Move(2, 0, 1);                    // box 1 complete, but the board is occupied
    EXPECT_EQ(GameManager::State(), GameState::Playing);

    // Tapped by hand because Move takes its model from a box, not a board, and would also wait 0.4
    // s, shifting the timings measured from the win below.
    TapBoard(0);
    TapBox(0);  // the last match
    EXPECT_EQ(GameManager::State(), GameState::Result);
    EXPECT_EQ(UserData::GetRecentLevel(), 3);
    EXPECT_EQ(UserData::GetPower(), std::min(power + 1, StaticData::maxPower));
    seconds(2.1);
    EXPECT_EQ(Stub(UIID::UI_Win)->opens, 0);
    EXPECT_EQ(play->curAddGoldNum, 6);  // both boxes' coins have landed
    // Until the win panel opens, the coins exist only in the panel's own counter; the stored gold
    // changes in the next 0.2 s, by 3 for each of the two matches.
    EXPECT_EQ(UserData::GetGold(), gold);
    seconds(0.2);
    EXPECT_EQ(Stub(UIID::UI_Win)->opens, 1);
    EXPECT_EQ(UserData::GetGold(), gold + 6);
    EXPECT_EQ(UI_Config::stageCache.star, 6);  // the win screen banks a star per coin
    EXPECT_FALSE(UIManager::GetUi(UIID::UI_Play)->active_self());
}

TEST_F(PlayTest, TheHeaderCountsDoneBoxesAndTheWinRainsConfettiWithinTheSpin) {
    eng::GameObject* canvas = eng::GameObject::create("FxCanvas");
    canvas->add_component<eng::Canvas>();
    eng::GameObject* fx = eng::GameObject::create("Fx", canvas);
    fx->add_component<eng::RectTransform>()->set_anchors(eng::vec2(0), eng::vec2(1));
    // The fixture has no particle layer, so the test supplies one on the match effects' channel,
    // stretched over its canvas, and counts the particles in its pool.
    auto* layer = fx->add_component<eng::ParticleLayer>();
    layer->channel = match_fx::kChannel;
    UseLevel();
    Open({{kA, kA}, {kB, kB, kA}, {kB}});
    eng::GameObject* boxes = play->m_BoxesDone_Text.get();
    ASSERT_NE(boxes, nullptr);
    frames(1);
    // The total comes from the models, not the boxes: three A and three B make 2 sets, although
    // the level has three boxes.
    EXPECT_EQ(Text(boxes), "0/2");
    Move(1, 2, 0, /*toBoard=*/true);  // a held or parked model still counts towards the boxes
    frames(1);
    EXPECT_EQ(Text(boxes), "0/2");
    Move(2, 0, 1);
    frames(1);
    EXPECT_EQ(Text(boxes), "1/2");
    seconds(1);
    // Baseline taken a second after the first match, so sparks left over from it are not mistaken
    // for confetti.
    const int afterMatch = layer->pool().size();
    TapBoard(0);
    TapBox(0);  // the last match: the spin starts
    frames(1);
    EXPECT_EQ(Text(boxes), "2/2");
    EXPECT_GT(layer->pool().size(), afterMatch + 100) << "confetti over the match sparks";
    seconds(2.0);
    EXPECT_EQ(layer->pool().size(), 0) << "all of it has fallen within the 2 s spin";
    EXPECT_EQ(Stub(UIID::UI_Win)->opens, 0);
}

TEST_F(PlayTest, TheTimerTurnsRedAndPulsesInItsLastSecondsButKeepsItsFrostAndEndsPlain) {
    // The last 15 s, or the last tenth of a long level.
    for (const auto& [levelTime, left, urgent] : std::vector<std::tuple<int, float, bool>>{
             {100, 17.0f, false}, {100, 14.5f, true}, {300, 32.0f, false}, {300, 29.5f, true}}) {
        SCOPED_TRACE(std::to_string(levelTime) + " s level, " + std::to_string(left) + " s left");
        UseLevel(0, levelTime);
        Open({{kA, kA}, {kB, kB, kA}, {kB}});
        auto* text = play->m_LevelTime_Text->get_component<eng::Text>();
        if (!text) text = play->m_LevelTime_Text->add_component<eng::Text>();
        play->curLevelTime = left;
        // Starting values outside the expected scales, so the first sample replaces both.
        float lo = 10, hi = 0;
        for (int f = 0; f < 60; ++f) {
            frames(1);
            const float s = play->m_LevelTime_Text->transform().local_scale().x;
            lo = std::min(lo, s), hi = std::max(hi, s);
        }
        // The green channel tells red from white: plain white has 1, the warning colour less than
        // half.
        EXPECT_EQ(text->color.y < 0.5f, urgent);
        EXPECT_EQ(hi - lo > 0.1f, urgent) << "one pulse a second";
        EXPECT_LT(hi, 1.25f);
        if (!urgent) continue;
        play->isCoolTime = true;  // frozen: the icy tint stays, no pulse
        play->coolTime = 5;
        play->OnShow_CoolTime();
        // Remembered so that the 30 frames after it can show the red warning does not overwrite
        // the tint, although the time left is still in the urgent range.
        const eng::vec4 frost = text->color;
        frames(30);
        EXPECT_EQ(text->color, frost);
        EXPECT_GT(frost.z, 0.9f);
        EXPECT_FLOAT_EQ(play->m_LevelTime_Text->transform().local_scale().x, 1.0f);
        play->isCoolTime = false;
        // This win raises the current level, so the next pass through the loop relies on UseLevel
        // to build a table that reaches the new one.
        play->OnClick_Next_Btn();  // a win: the timer reads 00:00, plain again
        frames(2);
        EXPECT_EQ(Text(play->m_LevelTime_Text.get()), "00:00");
        EXPECT_EQ(text->color, eng::vec4(1));
        EXPECT_FLOAT_EQ(play->m_LevelTime_Text->transform().local_scale().x, 1.0f);
    }
}

// The match and its coins fit inside the three seconds: about 2 s have passed when the counter
// reads 3, and the next wait runs the level out. The two B left over keep it from being won first.
TEST_F(PlayTest, GoldOfALostLevelIsNeverBanked) {
    UseLevel(0, 3);
    Open({{kA, kA}, {kA, kB}, {kB}});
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
    // Cleared after the level is filled, so only weights reported from the move onwards are
    // compared.
    weights.clear();
    Move(1, 0, 0);
    EXPECT_EQ(play->curAddGoldNum, 0);  // still flying
    seconds(1);
    EXPECT_EQ(play->curAddGoldNum, 3);
    EXPECT_EQ(weights, std::vector<float>(3, 0.01f));
    EXPECT_EQ(Text(play->m_GoldNum_Text), "3");
}

// Checks a plain calculation on its arguments, so it runs without the level fixture. With three
// stars, 45 s scores 45 while 90 s scores nothing.
TEST(PlayerAddScore, StarsAgainstTime) {
    struct Case {
        int star;
        float time;
        int score;
    };
    for (const Case& c : {Case{3, 45, 45}, Case{3, 90, 0}, Case{0, 60.9f, 0}, Case{1, 59.5f, 10}})
        EXPECT_EQ(UI_Config::GetPlayerAddScore(c.star, c.time), c.score) << c.star << " " << c.time;
}

}  // namespace

TEST_F(PlayTest, RestartOnAnotherCabinetCountsTheNewLayersBoxes) {
    UseLevel(0, 90);
    ASSERT_NE(UIManager::OpenUI(UIID::UI_Play), nullptr);
    EXPECT_EQ(UI_Play::instance->boxLength, 3);
    // Re-opened in the same frame: the old level's layers are still children, waiting to be destroyed.
    for (auto& l : UI_Config::levelConfig.levels) l.cabinetID = 3;  // four boxes a layer
    // No frame may run between the two openings, or the old layer would be gone and the case
    // untested. A count that took in the old boxes would give 7 instead of 4.
    ASSERT_NE(UIManager::OpenUI(UIID::UI_Play), nullptr);
    EXPECT_EQ(UI_Play::instance->boxLength, 4);
}
