// The win screen: stars banked at opening, the plain and doubled draws, the star bar, the chest step with
// its roll and claim, home and next level.
#include <gmock/gmock.h>

#include <algorithm>

#include "game/data/static_data.h"
#include "game/ui/ui_win_add_star_anim.h"
#include "screens_fixture.h"

namespace {

// Win() stores the level, stars and total and then opens the screen. The tests call the button
// handlers directly and advance time with seconds() or FinishDraw(), as results such as the chest
// or the way home come only when the draw has run.
class WinTest : public ScreensTest {
protected:
    std::vector<std::pair<int, int>> draws;  // random draws asked for (min, max)
    int nextDraw = 0;                        // offset from min of every random draw (clamped into range)

    // The win screen, its top bar and add-power panel from their templates; the screens it leads to
    // are stand-ins. Every random draw is `nextDraw` from the bottom of its range.
    WinTest()
        : ScreensTest({.stubs = {UIID::UI_Main, UIID::UI_Play, UIID::UI_Setting, UIID::UI_Shop},
                       .record = FakeServices::kPrompts | FakeServices::kWeights | FakeServices::kAdverts |
                                 FakeServices::kAwards | FakeServices::kRandom}) {
        // The upper bound is exclusive, so the clamp stops at max - 1. An offset of 50 gives 19
        // for the range (10, 20) and 2 for (0, 3). Recording each request lets a test check which
        // draws were made and in what order, not just their results.
        services.draw = [this](int min, int max) {
            draws.emplace_back(min, max);
            return std::min(max - 1, min + nextDraw);
        };
    }
    // A won level: recent level already advanced, the stage's stars, the total before it.
    void Win(int recentLevel, int stageStars, int starsBefore) {
        // All three values must be in place before OpenUI, because opening already adds the
        // stage's stars to the stored total. With 40 stored and 12 won, the total reads 52 as soon
        // as the screen is up.
        UserData::SetRecentLevel(recentLevel);
        UserData::SetStar(starsBefore);
        UI_Config::stageCache.star = stageStars;
        UIManager::OpenUI(UIID::UI_Win);
    }
    // Dereferences the static instance, so call it only after Win() has opened the screen.
    UI_Win& win() { return *UI_Win::instance; }
    // Longest draw sequence for fewer than 100 new stars: 0.1 s + 1.5 s, and a frame to spare.
    void FinishDraw() { seconds(1.7); }
};

TEST_F(WinTest, OpeningBanksTheStarsAndReportsTheWinWeight) {
    nextDraw = 1;  // the second multiplier, 5
    Win(5, 12, 40);
    EXPECT_EQ(UserData::GetStar(), 52) << "banked before any choice";
    EXPECT_EQ(win().startStar, 40);
    // One entry means one report for the opening.
    EXPECT_EQ(weights, std::vector<float>{120});
    EXPECT_EQ(Text(UIID::UI_Win, "m_StarNum_Text"), "12");
    EXPECT_EQ(Text(UIID::UI_Win, "m_DoubleVar_Text"), "x5");
    // 12 stars times the drawn multiplier 5.
    EXPECT_EQ(Text(UIID::UI_Win, "m_DoubleStarNum_Text"), "60");
    // The label still shows the total before the win, although 52 is already stored; only the draw
    // moves the bar.
    EXPECT_EQ(Text(UIID::UI_Win, "m_StarChest_Progress_Text"), "40 / 100");
    EXPECT_FALSE(Visible(UIID::UI_Win, "m_Panel_Obj"));
    EXPECT_FALSE(Visible(UIID::UI_Win, "m_OpenChest_Obj"));
    EXPECT_TRUE(Shown(UIID::UI_Top)) << "the win screen brings up the top bar";
}

TEST_F(WinTest, ZeroStarsDrawNothingAndGoHome) {
    Win(3, 0, 20);
    EXPECT_EQ(Text(UIID::UI_Win, "m_StarNum_Text"), "0");
    EXPECT_EQ(Text(UIID::UI_Win, "m_DoubleStarNum_Text"), "0");
    win().OnClick_DrawStar_Btn();
    EXPECT_TRUE(Visible(UIID::UI_Win, "m_Panel_Obj")) << "input blocked during the draw";
    FinishDraw();
    // 20 + 0 stays below the target of 100, so the draw ends on the main screen and not at the
    // chest.
    EXPECT_EQ(UserData::GetStar(), 20);
    EXPECT_FALSE(Shown(UIID::UI_Win));
    EXPECT_TRUE(Shown(UIID::UI_Main));
    EXPECT_TRUE(Shown(UIID::UI_Top));
}

TEST_F(WinTest, ZeroStarsOnAFullChestStillLeadToTheChest) {
    Win(3, 0, 100);  // a chest skipped earlier
    win().OnClick_DrawStar_Btn();
    FinishDraw();
    // The stored total decides the way out, not the stars just won: 100 already meets the target,
    // so the screen stays up and swaps the star row for the chest.
    EXPECT_TRUE(Shown(UIID::UI_Win));
    EXPECT_TRUE(Visible(UIID::UI_Win, "m_OpenChest_Obj"));
    EXPECT_FALSE(Visible(UIID::UI_Win, "m_StarChest_Obj"));
}

TEST_F(WinTest, DoubledOfferAndBoosterPoolFollowTheLevel) {
    struct Case {
        int level;
        bool doubled;
        std::vector<int> pool;
    };
    // The levels sit on both sides of each threshold: the third booster joins at 2, the doubled
    // offer at 4. The screen is not closed between cases, so opening must rebuild the pool; a pool
    // that grew with each opening would fail at the second case.
    for (const Case& c : {Case{1, false, {2, 3}}, Case{2, false, {2, 3, 4}}, Case{3, false, {2, 3, 4}},
                          Case{4, true, {2, 3, 4}}}) {
        SCOPED_TRACE("recent level " + std::to_string(c.level));
        Win(c.level, 5, 0);
        EXPECT_EQ(Visible(UIID::UI_Win, "m_DoubleStarItem_Obj"), c.doubled);
        EXPECT_EQ(win().m_Prop_List, c.pool);
    }
}

TEST_F(WinTest, DoubledDrawPaysOnlyAfterTheAdvert) {
    nextDraw = 3;  // x10
    Win(6, 7, 10);
    win().OnClick_DoubleDrawStar_Btn();
    EXPECT_EQ(adverts, std::vector<std::string>{"DoubleDrawStar"});
    // Longer than the longest draw, so a draw wrongly started without the advert would have
    // finished and shown itself.
    seconds(3);
    EXPECT_EQ(UserData::GetStar(), 17) << "no advert shown: nothing happens";
    EXPECT_TRUE(Shown(UIID::UI_Win));
    EXPECT_FALSE(Visible(UIID::UI_Win, "m_Panel_Obj"));

    watchAdvert();
    // 10 + 7 * 10. The multiplied amount replaces the plain one: of the 70 stars, 7 were banked at
    // opening, so the advert adds only the other 63.
    EXPECT_EQ(UserData::GetStar(), 80);
    FinishDraw();
    EXPECT_TRUE(Shown(UIID::UI_Main)) << "below the target the screen goes home";
}

TEST_F(WinTest, CrossingTheTargetOpensTheChestAndTheClaimKeepsTheRest) {
    nextDraw = 0;  // first booster of the pool (hint), smallest gold
    // 90 + 40 = 130 passes the target of 100, which leaves 30 once the claim has taken the price
    // of the chest.
    Win(5, 40, 90);
    win().OnClick_DrawStar_Btn();
    FinishDraw();
    ASSERT_TRUE(Visible(UIID::UI_Win, "m_OpenChest_Img_Obj"));
    EXPECT_FALSE(Visible(UIID::UI_Win, "m_OpenChest_List_Obj"));
    EXPECT_FALSE(Visible(UIID::UI_Win, "m_ClaimChest_Btn_Obj"));

    // Taken before the roll, so the checks below measure only what the claim pays and don't depend
    // on the starting amounts.
    const int hints = UserData::GetHintNum(), gold = UserData::GetGold();
    win().OnClick_OpenChest_Btn();
    EXPECT_FALSE(Visible(UIID::UI_Win, "m_OpenChest_Img_Obj"));
    EXPECT_TRUE(Visible(UIID::UI_Win, "m_OpenChest_List_Obj"));
    EXPECT_TRUE(Visible(UIID::UI_Win, "m_ClaimChest_Btn_Obj"));
    EXPECT_FALSE(Visible(UIID::UI_Win, "m_OpenChest_Btn_Obj"));
    // Offset 0 picks the first entry of the pool {2, 3, 4}.
    EXPECT_EQ(win().propID, 2);
    EXPECT_EQ(win().propNum, 2);
    EXPECT_EQ(win().goldNum, 10);
    eng::GameObject* list = Widget(UIID::UI_Win, "m_OpenChest_List_Obj");
    // The first row of the list is the gold and the second the booster; in each row the second
    // child carries the amount.
    EXPECT_EQ(Text(list->transform().child(0)->child(1)->game_object()), "+10");
    EXPECT_EQ(Text(list->transform().child(1)->child(1)->game_object()), "+2");

    win().OnClick_CliamChest_Btn();
    // 130 - 100. The claim takes off the target instead of resetting the total to zero.
    EXPECT_EQ(UserData::GetStar(), 30);
    EXPECT_EQ(UserData::GetHintNum(), hints + 2);
    EXPECT_EQ(UserData::GetGold(), gold + 10);
    EXPECT_FALSE(Shown(UIID::UI_Win));
    EXPECT_TRUE(Shown(UIID::UI_Main));
}

TEST_F(WinTest, ChestRollStaysInsideItsRanges) {
    Win(5, 0, 100);
    // The gold draw is [10, 20) and the booster amount the empty range [2, 2), which gives 2 without a draw.
    for (int offset : {0, 9, 50}) {
        nextDraw = offset;
        // Drops the requests of the opening and of the pass before, so the list compared below
        // holds this roll alone.
        draws.clear();
        win().OnClick_OpenChest_Btn();
        EXPECT_GE(win().goldNum, 10);
        EXPECT_LT(win().goldNum, 20);
        EXPECT_EQ(win().propNum, 2);
        EXPECT_THAT(win().m_Prop_List, ::testing::Contains(win().propID));
        // The booster index comes first, from a pool of three at level 5, and then the gold. A
        // third pair would mean that the empty amount range had been drawn after all.
        EXPECT_EQ(draws, (std::vector<std::pair<int, int>>{{0, 3}, {10, 20}}));
    }
}

TEST_F(WinTest, SkipKeepsTheStarsForTheNextWin) {
    Win(5, 30, 80);
    win().OnClick_DrawStar_Btn();
    FinishDraw();
    win().OnClick_SkipChest_Btn();
    // 80 + 30, with nothing taken off. The total stays above the target, so even a win without
    // stars leads back to the chest.
    EXPECT_EQ(UserData::GetStar(), 110);
    EXPECT_TRUE(Shown(UIID::UI_Main));
}

TEST_F(WinTest, RatePromptHandOverSkipsOneWeightReport) {
    // The flag must be set before opening, which both reads and clears it. The first win therefore
    // reports no weight and the second reports as usual.
    UI_Win::isCanRate = true;
    Win(8, 1, 0);
    EXPECT_TRUE(weights.empty());
    EXPECT_FALSE(UI_Win::isCanRate);
    Win(9, 1, 0);
    EXPECT_EQ(weights, std::vector<float>{120});
}

TEST_F(WinTest, NextLevelSpendsTheLevelsPowerOnceAndStartsThePlayPanel) {
    for (int cost : {1, 2}) {
        SCOPED_TRACE("levelExpendPower " + std::to_string(cost));
        game_test::SetForRun(StaticData::levelExpendPower, cost);
        UserData::SetPower(3);
        Win(5, 3, 0);
        win().OnClick_Next_Btn();
        win().OnClick_Next_Btn();  // a double tap
        // With 3 power and a cost of 2 this leaves 1. A second charge from the double tap would
        // show at cost 1, where the result would be 1 and not 2.
        EXPECT_EQ(UserData::GetPower(), 3 - cost);
        EXPECT_TRUE(Visible(UIID::UI_Win, "m_Panel_Obj"));
        EXPECT_FALSE(Shown(UIID::UI_Top));
        // The two waits bracket the start delay: nothing at 0.9 s, the play panel by 1.1 s.
        seconds(0.9);
        EXPECT_FALSE(Shown(UIID::UI_Play));
        seconds(0.2);
        EXPECT_TRUE(Shown(UIID::UI_Play));
        EXPECT_FALSE(Shown(UIID::UI_Win));
        // The next pass expects the play panel to be hidden at 0.9 s, so it must not stay open
        // from this one.
        UIManager::CloseUIByID(UIID::UI_Play);
    }
}

TEST_F(WinTest, NextLevelWithoutPowerOffersPower) {
    UserData::SetPower(0);
    Win(5, 3, 0);
    win().OnClick_Next_Btn();
    EXPECT_EQ(UserData::GetPower(), 0);
    EXPECT_TRUE(Shown(UIID::UI_AddPower));
    // Longer than the delay of a normal start, so a start that was only late would be caught.
    seconds(1.5);
    EXPECT_FALSE(Shown(UIID::UI_Play));
    EXPECT_TRUE(Shown(UIID::UI_Win));
}

// ---- Star bar ----

class StarBarTest : public WinTest {
protected:
    // Belongs to the open win screen, so Win() has to run first.
    UI_Win_AddStarAnim& bar() { return *win().m_StarChest_Anim; }
};

TEST_F(StarBarTest, LabelCountsUpToTheNewTotal) {
    struct Case {
        int start, end;
        const char* label;
        int cycles;  // bars started
    };
    // 95 -> 130 steps by 1 up to the boundary (a tenth of 5 is 0), then by 10.
    for (const Case& c :
         {Case{0, 30, "30 / 100", 1}, Case{95, 130, "130 / 100", 2}, Case{7, 100, "100 / 100", 1},
          Case{0, 250, "250 / 100", 3}, Case{40, 40, "40 / 100", 0}}) {
        SCOPED_TRACE(std::to_string(c.start) + " -> " + std::to_string(c.end));
        // Opened without stars or a stored total, so the figures checked below come from the Init
        // call that follows.
        Win(5, 0, 0);
        bar().Init(c.start, c.end, {0, 0, 0});
        seconds(4);
        EXPECT_EQ(Text(bar().m_StarChest_Progress_Text), c.label);
        EXPECT_EQ(bar().curStar, c.end);
        // Each start here is below 100, so start / 100 is 0 and num itself must equal the bars: 2
        // for 95 -> 130, 3 for 0 -> 250. Ending exactly on 100 starts no further bar, and equal
        // ends start none.
        EXPECT_EQ(bar().num - c.start / 100, c.cycles);
    }
}

TEST_F(StarBarTest, FlyingStarsStepTheLabelOnArrival) {
    Win(5, 0, 0);
    bar().m_StarIcon_Prefab = "Prefabs/UI/Win/StarIcon";
    eng::GameObject* anim = Widget(UIID::UI_Win, "m_StarChest_Obj");
    // Counted before Init, so a flying star shows up as one child more than this.
    const int widgets = anim->transform().child_count();  // the bar, its label and the rest of the row
    bar().Init(0, 20, {100, 100, 0});
    // Few enough frames that the star is still on its way: the label must wait for its arrival and
    // not run ahead.
    frames(3);
    EXPECT_EQ(anim->transform().child_count(), widgets + 1) << "one star in flight";
    EXPECT_EQ(Text(bar().m_StarChest_Progress_Text), "0 / 100");
    seconds(1);
    EXPECT_EQ(Text(bar().m_StarChest_Progress_Text), "20 / 100");
    frames(2);
    EXPECT_EQ(anim->transform().child_count(), widgets) << "arrived stars are gone";
}

}  // namespace
