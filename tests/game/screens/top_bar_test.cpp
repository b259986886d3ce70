// The top bar's power recovery (opening catch-up, the countdown, the unlimited spell), its buttons and
// the gold spend; the add-power panel's offers.
#include <functional>

#include "engine/core/clock.h"
#include "game/data/static_data.h"
#include "game/gameplay/tm_game.h"
#include "game/ui/ui_add_power.h"
#include "game/ui/ui_top.h"
#include "screens_fixture.h"

namespace {

// The top bar and the add-power panel from their templates; the panels they open are stand-ins.
class TopBarTest : public ScreensTest {
protected:
    // Prompts, weights, adverts and awards are recorded, so the tests read them from lists such as
    // prompts, adverts and awards. Those lists grow through a whole test, which is why a test with
    // several rows clears the one it compares.
    TopBarTest()
        : ScreensTest({.stubs = {UIID::UI_Main, UIID::UI_Play, UIID::UI_Setting, UIID::UI_Shop},
                       .record = FakeServices::kPrompts | FakeServices::kWeights | FakeServices::kAdverts |
                                 FakeServices::kAwards}) {}

    // The power stamp `age` seconds before now.
    static void SetPowerStampAge(int age) {
        // SetTodayTime takes no time of its own, so the clock is moved to the wanted moment,
        // stamped, and put back. A negative age puts the stamp in the future: -600 stamps ten
        // minutes ahead of now. The last step matters, because the tests measure the stamp against
        // the restored clock.
        const eng::DateTime now = eng::clock().now();
        eng::clock().set(now.add_seconds(-age));
        UserData::SetTodayTime("power");
        eng::clock().set(now);
    }
    static int PowerStampAge() { return UI_Config::GetTimeDifference(UserData::GetTodayTime("power")); }
};

// What the bar shows right after it opens, from a power count and the stamp's age.
struct OpeningCase {
    // Becomes the test's name suffix, so it must be unique and made of letters and digits.
    const char* name;
    int power, stampAge;
    int shownPower;
    const char* countdown;  // nullptr: the full marker instead
    // Checked only when true; a row with false makes no claim about the stamp.
    bool stampRestarted;
};

class TopBarOpening : public TopBarTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(TopBarOpening, GrantsWholePeriodsAndShowsTheRest) {
    const OpeningCase& c = GetParam();
    // Power and stamp must both be in place before the bar opens, because the catch-up runs as
    // part of opening and reads them then.
    UserData::SetPower(c.power);
    SetPowerStampAge(c.stampAge);
    UIManager::OpenUI(UIID::UI_Top);
    EXPECT_EQ(UserData::GetPower(), c.shownPower);
    EXPECT_EQ(Text(UIID::UI_Top, "m_PowerNum_Text"), std::to_string(c.shownPower));
    if (c.countdown) {
        EXPECT_TRUE(UI_Top::instance->isRecovery);
        EXPECT_TRUE(Visible(UIID::UI_Top, "m_PowerRecoveryTime_Text"));
        EXPECT_FALSE(Visible(UIID::UI_Top, "m_FullInfo_Obj"));
        EXPECT_EQ(Text(UIID::UI_Top, "m_PowerRecoveryTime_Text"), c.countdown);
    } else {
        EXPECT_FALSE(UI_Top::instance->isRecovery);
        EXPECT_TRUE(Visible(UIID::UI_Top, "m_FullInfo_Obj"));
        EXPECT_FALSE(Visible(UIID::UI_Top, "m_PowerRecoveryTime_Text"));
    }
    if (c.stampRestarted) {
        EXPECT_EQ(PowerStampAge(), 0);
    }
}

// A period is 1800 seconds. 10800 seconds are six periods, and 3 + 6 is capped at 5. 3700 seconds
// are two periods and 100 seconds: 1 + 2 gives 3, and the 100 seconds are lost because the stamp
// restarts, hence "30:00". At 1799 one second is left. At exactly 1800 the opening grants nothing
// and shows "00:00", leaving the point to the running countdown.
INSTANTIATE_TEST_SUITE_P(
    Cases, TopBarOpening,
    ::testing::Values(OpeningCase{"ThreeHoursAtThreeCapsAtFive", 3, 10800, 5, nullptr, true},
                      OpeningCase{"LeftoverOfAPeriodIsDropped", 1, 3700, 3, "30:00", true},
                      OpeningCase{"OneSecondLeft", 4, 1799, 4, "00:01", false},
                      OpeningCase{"ExactlyOnePeriodWaitsForTheTick", 2, 1800, 2, "00:00", false},
                      OpeningCase{"StampInTheFutureShowsAFullPeriod", 2, -600, 2, "30:00", false},
                      OpeningCase{"FullStaysFull", 5, 99999, 5, nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TopBarTest, LastSecondOfTheCountdownFillsTheStore) {
    UserData::SetPower(4);
    SetPowerStampAge(1799);
    UIManager::OpenUI(UIID::UI_Top);
    ASSERT_EQ(Text(UIID::UI_Top, "m_PowerRecoveryTime_Text"), "00:01");
    // Just over the one second left, so the countdown completes while the bar is shown, without
    // the opening's catch-up.
    seconds(1.1);
    EXPECT_EQ(UserData::GetPower(), 5);
    EXPECT_EQ(Text(UIID::UI_Top, "m_PowerNum_Text"), "5");
    EXPECT_TRUE(Visible(UIID::UI_Top, "m_FullInfo_Obj"));
    EXPECT_FALSE(Visible(UIID::UI_Top, "m_PowerRecoveryTime_Text"));
    // The stamp restarts at the grant and the clock runs on a little afterwards, so the age may
    // read 0 or 1.
    EXPECT_LE(PowerStampAge(), 1);
}

// The stamp has to restart with the grant. If it stayed at its old age, the countdown would still
// be complete on the next frame and would pay again. Two seconds later the label reads 1800 - 2 =
// 1798 seconds, "29:58".
TEST_F(TopBarTest, EachCompletedCountdownAddsExactlyOnePoint) {
    UserData::SetPower(2);
    SetPowerStampAge(1799);
    UIManager::OpenUI(UIID::UI_Top);
    seconds(1.1);
    EXPECT_EQ(UserData::GetPower(), 3) << "one point per completed countdown";
    EXPECT_EQ(Text(UIID::UI_Top, "m_PowerRecoveryTime_Text"), "30:00");
    seconds(2);
    EXPECT_EQ(UserData::GetPower(), 3) << "the next countdown starts from a full period";
    EXPECT_EQ(Text(UIID::UI_Top, "m_PowerRecoveryTime_Text"), "29:58");
}

TEST_F(TopBarTest, ClockJumpWhileShownGrantsOnePointAndAFullCountdown) {
    // The countdown completed once, however far the clock jumped: one point, and the next countdown
    // from a full period. Whole periods come back only by the catch-up when the bar opens.
    UserData::SetPower(1);
    UIManager::OpenUI(UIID::UI_Top);
    // 5500 seconds hold three whole periods, yet the shown bar pays one point: 1 becomes 2.
    eng::clock().advance(3 * 1800 + 100);
    frames(2);
    EXPECT_EQ(UserData::GetPower(), 2);
    EXPECT_EQ(Text(UIID::UI_Top, "m_PowerRecoveryTime_Text"), "30:00");
    seconds(2);
    EXPECT_EQ(UserData::GetPower(), 2);
    // Closed before the second jump, so that the opening sees the elapsed time and not the running
    // countdown. 3700 seconds hold two whole periods, so 2 becomes 4.
    UIManager::CloseUIByID(UIID::UI_Top);
    eng::clock().advance(2 * 1800 + 100);
    UIManager::OpenUI(UIID::UI_Top);
    EXPECT_EQ(UserData::GetPower(), 4) << "the opening's catch-up grants every whole period";
}

// Setting the clock back never moves the power stamp: the countdown stays full until real time passes
// the stamp, and setting the clock forward again pays only the real time since the stamp.
TEST_F(TopBarTest, ClockSetBackThenForwardPaysNothingTwice) {
    struct Case {
        const char* what;
        int power;
        int back, forward;  // seconds, the bar shown throughout
        int power_after;
        const char* countdown;
    };
    // With the stamp at T, the first row ends at T again, so nothing is due. The second ends at T
    // - 3600 + 5400 = T + 1800, one full period after the stamp, which pays one point and restarts
    // the countdown. The third ends almost a day before T, where the age is negative and the
    // countdown stays full.
    const Case cases[] = {
        {"back and forward by an hour", 4, 3600, 3600, 4, "30:00"},
        {"back an hour, forward an hour and a half", 0, 3600, 5400, 1, "30:00"},
        {"back a day, forward a minute", 2, 86400, 60, 2, "30:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserData::SetPower(c.power);
        // Stamped afresh for each row, because the clock keeps the shift of the row before; the
        // second row, for example, leaves it half an hour ahead.
        SetPowerStampAge(0);
        const std::string stamp = UserData::GetTodayTime("power");
        UIManager::OpenUI(UIID::UI_Top);
        eng::clock().advance(-c.back);
        frames(2);
        EXPECT_EQ(UserData::GetTodayTime("power"), stamp) << "a clock set back leaves the stamp alone";
        EXPECT_EQ(Text(UIID::UI_Top, "m_PowerRecoveryTime_Text"), "30:00");
        eng::clock().advance(c.forward);
        frames(2);
        EXPECT_EQ(UserData::GetPower(), c.power_after);
        EXPECT_EQ(Text(UIID::UI_Top, "m_PowerRecoveryTime_Text"), c.countdown);
        // Closed and opened again: the catch-up pays nothing more either.
        UIManager::CloseUIByID(UIID::UI_Top);
        UIManager::OpenUI(UIID::UI_Top);
        EXPECT_EQ(UserData::GetPower(), c.power_after);
        UIManager::CloseUIByID(UIID::UI_Top);
    }
}

// Ten seconds of the period are left and twenty pass while the bar is closed. The stamp is then
// 1810 seconds old, just over one period, so nothing is paid while hidden and one point is paid on
// opening.
TEST_F(TopBarTest, RecoveryStopsWhileTheBarIsHidden) {
    UserData::SetPower(3);
    SetPowerStampAge(1790);
    UIManager::OpenUI(UIID::UI_Top);
    UIManager::CloseUIByID(UIID::UI_Top);
    seconds(20);
    EXPECT_EQ(UserData::GetPower(), 3);
    UIManager::OpenUI(UIID::UI_Top);  // the catch-up grants it on the next opening
    EXPECT_EQ(UserData::GetPower(), 4);
}

// The spell's time takes over the label that otherwise shows the recovery countdown. 7205 seconds
// read "02:00:05", while 59 seconds read "00:59" without an hour part. The spell is changed with
// the bar left open, so each new value has to be picked up by the next frame; at zero the stored 2
// points return and recovery goes on.
TEST_F(TopBarTest, UnlimitedPowerShowsItsTimeAndEndsByItself) {
    UserData::SetPower(2);
    UserData::SetInfinitePower(2 * 3600 + 5);
    UIManager::OpenUI(UIID::UI_Top);
    frames(1);
    EXPECT_TRUE(Visible(UIID::UI_Top, "m_Infinite_Img_Obj"));
    EXPECT_FALSE(Visible(UIID::UI_Top, "m_PowerNum_Text"));
    EXPECT_EQ(Text(UIID::UI_Top, "m_PowerRecoveryTime_Text"), "02:00:05");
    UserData::SetInfinitePower(59);
    frames(1);
    EXPECT_EQ(Text(UIID::UI_Top, "m_PowerRecoveryTime_Text"), "00:59");
    UserData::SetInfinitePower(0);
    frames(1);
    EXPECT_FALSE(Visible(UIID::UI_Top, "m_Infinite_Img_Obj"));
    EXPECT_TRUE(Visible(UIID::UI_Top, "m_PowerNum_Text"));
    EXPECT_EQ(Text(UIID::UI_Top, "m_PowerNum_Text"), "2");
    EXPECT_TRUE(UI_Top::instance->isRecovery);
}

TEST_F(TopBarTest, AddPowerButtonOpensThePanelOnlyBelowFullWithoutTheSpell) {
    struct Case {
        int power;
        float infinite;
        bool opens;
        std::vector<int> prompts;  // at full power the bar says so ("Energy is full")
    };
    // The third row has full power and the spell together and expects no prompt, so the spell has
    // to be checked before the full store.
    for (const Case& c : {Case{5, 0, false, {5}}, Case{2, 600, false, {}}, Case{5, 600, false, {}},
                          Case{4, 0, true, {}}, Case{0, 0, true, {}}}) {
        SCOPED_TRACE("power " + std::to_string(c.power) + ", unlimited " + std::to_string(c.infinite));
        UserData::SetPower(c.power);
        UserData::SetInfinitePower(c.infinite);
        prompts.clear();
        UIManager::OpenUI(UIID::UI_Top);
        // The panel may still be open from an earlier row, which would make Shown true whatever
        // this tap does.
        UIManager::CloseUIByID(UIID::UI_AddPower);
        UI_Top::instance->OnClick_AddPower_Btn();
        EXPECT_EQ(Shown(UIID::UI_AddPower), c.opens);
        EXPECT_EQ(prompts, c.prompts);
    }
}

TEST_F(TopBarTest, AddGoldButtonIsInertWhileTheShopIsSwitchedOff) {
    UIManager::OpenUI(UIID::UI_Top);
    EXPECT_TRUE(Visible(UIID::UI_Top, "m_AddGold_Btn_Obj")) << "shown, and it does nothing";
    UI_Top::instance->OnClick_AddGold_Btn();
    EXPECT_FALSE(Shown(UIID::UI_Shop));
    // Zero is the value that switches the shop on: the same tap that did nothing above now opens
    // it.
    game_test::SetForRun(StaticData::isOpen_Shop, 0);
    UI_Top::instance->OnClick_AddGold_Btn();
    EXPECT_TRUE(Shown(UIID::UI_Shop));
}

TEST_F(TopBarTest, RewardFlyInsCountOnTheShownBar) {
    // The level builder's reward fly-in, not the recorded one: its credit 0.7 s after the start goes
    // through the bar, which shows the new count.
    services.Pass(game_test::FakeServices::kAwards);
    eng::GameObject::create("Game")->add_component<TM_Game>();
    struct Case {
        RewardKind type;
        int num;
        const char* label;
        const char* shows;
        std::function<int()> stored;
        // Five points from zero fill the store, so the full marker must appear too. The gold row
        // has nothing further to check and names its own label again.
        const char* alsoShown;  // the rest of the bar refreshed with it
    };
    const std::vector<Case> cases = {
        {RewardKind::Power, 5, "m_PowerNum_Text", "5", [] { return UserData::GetPower(); }, "m_FullInfo_Obj"},
        {RewardKind::Gold, 50, "m_GoldNum_Text", "50", [] { return UserData::GetGold(); }, "m_GoldNum_Text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both stores are emptied before the bar opens, so the label starts at "0" in each row and
        // a change can only come from this row's reward.
        UserData::SetPower(0);
        UserData::SetGold(0);
        UIManager::OpenUI(UIID::UI_Top);
        GameServices::Current().AddAwardAnim(c.type, c.num, {540, 960, 0});
        // The two waits enclose the credit at 0.7 seconds: at 0.65 the label still shows the old
        // count, at 0.75 the new one.
        seconds(0.65);
        EXPECT_EQ(Text(UIID::UI_Top, c.label), "0");
        seconds(0.1);
        EXPECT_EQ(c.stored(), c.num);
        EXPECT_EQ(Text(UIID::UI_Top, c.label), c.shows);
        EXPECT_TRUE(Visible(UIID::UI_Top, c.alsoShown));
    }
}

// OnSubGold either takes the whole price and returns true, or takes nothing, shows prompt 0 and
// returns false. 150 cannot pay 200 and stays 150; 100 leaves 50, and the prompt list stays at one
// entry.
TEST_F(TopBarTest, GoldSpendRefusesAShortfallWithThePrompt) {
    UserData::SetGold(150);
    UIManager::OpenUI(UIID::UI_Top);
    EXPECT_FALSE(UI_Top::instance->OnSubGold(200));
    EXPECT_EQ(UserData::GetGold(), 150);
    EXPECT_EQ(prompts, std::vector<int>{0});
    EXPECT_TRUE(UI_Top::instance->OnSubGold(100));
    EXPECT_EQ(UserData::GetGold(), 50);
    EXPECT_EQ(Text(UIID::UI_Top, "m_GoldNum_Text"), "50");
    EXPECT_EQ(prompts.size(), 1u);
}

TEST_F(TopBarTest, SpendingFromAFullStoreRestartsTheRecoveryPeriod) {
    UserData::SetPower(5);
    // 5000 seconds hold two whole periods. If spending from a full store kept this stamp, the
    // opening's catch-up would return the point at once, so the spend has to restart it.
    SetPowerStampAge(5000);  // long at full power
    ASSERT_TRUE(UI_Top::SpendPower(1));
    UIManager::OpenUI(UIID::UI_Top);
    EXPECT_EQ(UserData::GetPower(), 4) << "the spent point must not come straight back";
    EXPECT_EQ(Text(UIID::UI_Top, "m_PowerRecoveryTime_Text"), "30:00");

    SetPowerStampAge(600);  // below full the running period is kept
    ASSERT_TRUE(UI_Top::SpendPower(1));
    EXPECT_EQ(PowerStampAge(), 600);
}

// ---- Add-power panel ----

using AddPowerTest = TopBarTest;

TEST_F(AddPowerTest, GoldOfferOnlyAtZeroPower) {
    // The panel is opened again without being closed, so each opening has to refresh the offers
    // for the current power.
    for (int power : {0, 1, 4}) {
        SCOPED_TRACE("power " + std::to_string(power));
        UserData::SetPower(power);
        UIManager::OpenUI(UIID::UI_AddPower);
        EXPECT_EQ(Visible(UIID::UI_AddPower, "m_BuyPower_Item_Obj"), power == 0);
        EXPECT_EQ(Text(UIID::UI_AddPower, "m_CurPowerNum_Text"), std::to_string(power));
        EXPECT_EQ(Text(UIID::UI_AddPower, "m_ADsAddPowerNum_Text"), "+1");
        EXPECT_EQ(Text(UIID::UI_AddPower, "m_GoldAddPowerNum_Text"), "+5");
    }
    EXPECT_EQ(Text(UIID::UI_AddPower, "m_BuyPrice_Text"), "200");
}

TEST_F(AddPowerTest, ShortOfGoldShowsThePromptAndChangesNothing) {
    UserData::SetPower(0);
    // One below the price of 200, the largest amount that must still be refused.
    UserData::SetGold(199);
    UIManager::OpenUI(UIID::UI_AddPower);
    UI_AddPower::instance->OnClick_BuyPower_Btn();
    // Long enough for a delayed award or close to show itself; a successful purchase has closed
    // the panel after 0.6 seconds.
    seconds(1);
    EXPECT_EQ(prompts, std::vector<int>{0});
    EXPECT_EQ(UserData::GetGold(), 199);
    EXPECT_EQ(UserData::GetPower(), 0);
    EXPECT_TRUE(awards.empty());
    EXPECT_TRUE(Shown(UIID::UI_AddPower));
}

TEST_F(AddPowerTest, GoldBuysAPackAndTheAdvertOnePoint) {
    UserData::SetPower(0);
    UserData::SetGold(250);
    UIManager::OpenUI(UIID::UI_AddPower);
    UI_AddPower::instance->OnClick_BuyPower_Btn();
    EXPECT_EQ(UserData::GetGold(), 50);
    // Each pair is the reward's kind and its amount; kind 1 is power in both offers here.
    EXPECT_EQ(awards, (std::vector<std::pair<int, int>>{{1, 5}}));
    seconds(0.6);
    EXPECT_FALSE(Shown(UIID::UI_AddPower));

    // Overwrites the power left by the purchase, so the final 3 is these two points plus the
    // advert's one.
    UserData::SetPower(2);
    UIManager::OpenUI(UIID::UI_AddPower);
    UI_AddPower::instance->OnClick_FreeAddPower_Btn();
    EXPECT_EQ(adverts, std::vector<std::string>{"AddPower"});
    EXPECT_EQ(awards.size(), 1u) << "nothing before the advert pays";
    watchAdvert();
    EXPECT_EQ(awards.back(), (std::pair<int, int>{1, 1}));
    EXPECT_EQ(UserData::GetPower(), 3);
}

TEST_F(AddPowerTest, ADoubleTapOnBuyChargesOnePack) {
    UserData::SetPower(0);
    // Enough for two packs, so a second charge would show: one pack leaves 300, two would leave
    // 100.
    UserData::SetGold(500);
    UIManager::OpenUI(UIID::UI_AddPower);
    UI_AddPower::instance->OnClick_BuyPower_Btn();
    seconds(0.1);
    UI_AddPower::instance->OnClick_BuyPower_Btn();  // the panel is still closing
    // The advert offer must be dead during the closing as well, or one visit could pay twice.
    UI_AddPower::instance->OnClick_FreeAddPower_Btn();
    seconds(1);
    EXPECT_EQ(UserData::GetGold(), 300);
    EXPECT_EQ(awards, (std::vector<std::pair<int, int>>{{1, 5}}));
    EXPECT_TRUE(adverts.empty());
    EXPECT_EQ(UserData::GetPower(), 5);
}

TEST_F(AddPowerTest, ClosesItselfWhenTheLastPointComesBack) {
    UserData::SetPower(4);
    SetPowerStampAge(1798);
    // The bar has to be open, because the recovery runs only while it is shown. Two seconds are
    // left, and the wait of three covers the grant and the panel's closing.
    UIManager::OpenUI(UIID::UI_Top);
    UIManager::OpenUI(UIID::UI_AddPower);
    EXPECT_EQ(Text(UIID::UI_AddPower, "m_RecoveryTime_Text"), "00:02");
    seconds(3);
    EXPECT_EQ(UserData::GetPower(), 5);
    EXPECT_FALSE(Shown(UIID::UI_AddPower));
}

}  // namespace
