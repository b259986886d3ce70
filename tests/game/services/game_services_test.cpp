// The game's services object: the reward credit by kind, the line a missing service leaves, and the
// current object of each run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "game/data/static_data.h"
#include "game/services/game_services.h"
#include "services_fixture.h"
#include "tests/game/common/fake_services.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A top bar that records what is credited through it (and stores it, as the real bar does).
class RecordingTopBar final : public TopBarService {
public:
    // Set by each test; it decides whether a credit of gold or power goes through the bar or past
    // it.
    bool shown = false;
    std::vector<std::string> calls;
    bool IsShown() override { return shown; }
    void AddGold(int num) override {
        calls.push_back("gold " + std::to_string(num));
        UserData::AddGold(num);
    }
    void AddPower(int num) override {
        calls.push_back("power " + std::to_string(num));
        UserData::AddPower(num);
    }
    eng::GameObject* Widget(RewardKind) override { return nullptr; }
    // Passes on the answer of the store, so a price above the balance gives false here as well.
    bool SpendGold(int price) override {
        calls.push_back("spend " + std::to_string(price));
        return UserData::SubGold(price);
    }
    void Refresh(RewardKind kind) override {
        calls.push_back(std::string("refresh ") + RewardKindName(kind));
    }
};

// Records the refresh of a booster but stores nothing, so a booster count that rises in a test was
// stored by the services object itself. The other calls do nothing.
class RecordingPlayPanel final : public PlayPanelService {
public:
    std::vector<std::string> calls;
    void RefreshBooster(RewardKind kind) override {
        calls.push_back(std::string("refresh ") + RewardKindName(kind));
    }
    eng::GameObject* BoosterButton(RewardKind) override { return nullptr; }
    void AddGoldAnim(eng::vec3) override {}
    void IsGameWin() override {}
    void GameRelive() override {}
};

// Collects the error lines of each test. A missing service shows itself only by such a line, so
// the tests check both that it appears and that it does not appear when the service is there.
class GameServicesTest : public ServicesTest {
protected:
    std::vector<std::string> errors;
    eng::LogSink saved;
    void SetUp() override {
        ServicesTest::SetUp();
        saved = eng::set_log_sink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Error) errors.emplace_back(line);
        });
    }
    void TearDown() override {
        // The sink installed above captures this fixture, so it must not outlive it.
        eng::set_log_sink(saved);
        ServicesTest::TearDown();
    }
};

TEST_F(GameServicesTest, CreditByKindGoesThroughTheShownTopBarOrStraightToTheStore) {
    struct Case {
        RewardKind kind;
        int num;
        bool barShown;
        // A function and not a value, because the amount is read both before and after the credit.
        std::function<int()> stored;
        std::vector<std::string> barCalls, playCalls;
    };
    // Gold and power have two ways into the store, one for each state of the bar. Stars go
    // straight to the store even with the bar shown, and the boosters refresh the play panel
    // whatever the bar's state.
    const std::vector<Case> cases = {
        {RewardKind::Gold, 50, true, [] { return UserData::GetGold(); }, {"gold 50"}, {}},
        {RewardKind::Gold, 50, false, [] { return UserData::GetGold(); }, {}, {}},
        {RewardKind::Power, 3, true, [] { return UserData::GetPower(); }, {"power 3"}, {}},
        {RewardKind::Power, 3, false, [] { return UserData::GetPower(); }, {}, {}},
        {RewardKind::Stars, 7, true, [] { return UserData::GetStar(); }, {}, {}},
        {RewardKind::Hint, 2, true, [] { return UserData::GetHintNum(); }, {}, {"refresh hint"}},
        {RewardKind::Refresh, 2, false, [] { return UserData::GetRefreshNum(); }, {}, {"refresh refresh"}},
        {RewardKind::Freeze, 1, true, [] { return UserData::GetCoolTimeNum(); }, {}, {"refresh freeze"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(RewardKindName(c.kind)) + (c.barShown ? ", bar shown" : ", bar hidden"));
        // Starts each case from an empty store, so the amounts of the case before can't leak in.
        store->delete_all();
        UserData::SetPower(0);
        RecordingTopBar bar;
        RecordingPlayPanel play;
        bar.shown = c.barShown;
        GameServices services({&bar, &play});
        const int before = c.stored();
        services.Credit(c.kind, c.num);
        // Holds for both routes. The shown bar stores the amount itself, so if the services object
        // stored it too, 50 gold would raise the balance by 100.
        EXPECT_EQ(c.stored() - before, c.num);
        EXPECT_EQ(bar.calls, c.barCalls);
        EXPECT_EQ(play.calls, c.playCalls);
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(GameServicesTest, AMissingServiceLogsOneLineNamingTheServiceAndTheCall) {
    struct Case {
        std::function<void(GameServices&)> call;
        const char* service;
        const char* what;
    };
    // The call text is the one that reaches the missing service, which can differ from the call
    // made: crediting gold first asks the bar whether it is shown, so the line names IsShown(). A
    // credited hint asks only the play panel.
    const std::vector<Case> cases = {
        {[](GameServices& s) { s.ShowPrompt(0); }, "prompt", "ShowPrompt(0)"},
        {[](GameServices& s) { s.RequestRewardedVideo("AddPower", [] {}); }, "adverts",
         "RequestRewardedVideo(AddPower)"},
        {[](GameServices& s) { s.IsShowInterstitial(0.01f); }, "adverts", "IsShowInterstitial(0.01)"},
        {[](GameServices& s) { s.BottomReserve(); }, "adverts", "BottomReserve()"},
        {[](GameServices& s) { s.OpenChest(1); }, "panels", "OpenChest(1)"},
        {[](GameServices& s) { s.ReopenPlay(); }, "panels", "ReopenPlay()"},
        {[](GameServices& s) { s.IsGameWin(); }, "play panel", "IsGameWin()"},
        {[](GameServices& s) { s.AddGoldAnim({}); }, "play panel", "AddGoldAnim()"},
        {[](GameServices& s) { s.GameRelive(); }, "play panel", "GameRelive()"},
        {[](GameServices& s) { s.TopBarShown(); }, "top bar", "IsShown()"},
        {[](GameServices& s) { s.StartPowerFlyIn(nullptr, {}, {}); }, "fly-ins", "StartPowerFlyIn()"},
        {[](GameServices& s) { s.Credit(RewardKind::Gold, 5); }, "top bar", "IsShown()"},
        {[](GameServices& s) { s.Credit(RewardKind::Hint, 2); }, "play panel", "RefreshBooster(hint)"},
        {[](GameServices& s) { s.RewardTarget(RewardKind::Power); }, "top bar", "Widget(power)"},
        {[](GameServices& s) { s.SpendGold(0); }, "top bar", "SpendGold(0)"},
        {[](GameServices& s) { s.RefreshTopBar(RewardKind::Gold); }, "top bar", "Refresh(gold)"},
        {[](GameServices& s) { s.RandomRange(0, 3); }, "random", "RandomRange(0, 3)"},
        {[](GameServices& s) { s.CloseLoadingPanel(); }, "panels", "CloseLoadingPanel()"},
        {[](GameServices& s) { s.AddAwardAnim(RewardKind::Stars, 4, {}); }, "fly-ins",
         "AddAwardAnim(stars, 4)"},
    };
    GameServices none;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so the count below belongs to one call.
        errors.clear();
        c.call(none);
        // Exactly one line: a fallback taken after the missing service must not log a second one.
        // Fatal, since errors[0] is read next.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_THAT(errors[0], HasSubstr(std::string("no ") + c.service + " for " + c.what));
    }
    // Nothing made current: the same, through the access point every unit uses.
    errors.clear();
    GameServices::Current().ShowPrompt(3);
    EXPECT_THAT(errors, ElementsAre(HasSubstr("no prompt for ShowPrompt(3)")));
}

TEST_F(GameServicesTest, AMissingFlyInStillCreditsTheReward) {
    GameServices services;
    // With no fly-in to deliver the stars on arrival, the amount is credited at once, so a reward
    // is not lost with its animation.
    services.AddAwardAnim(RewardKind::Stars, 4, {});
    EXPECT_EQ(UserData::GetStar(), 4);
}

// A purchase made while no top bar is installed still charges the store, or shows the shortage prompt.
TEST_F(GameServicesTest, AMissingTopBarStillChargesThePurchase) {
    // Provides the current services for this test, with prompts recorded but no top bar.
    game_test::FakeServices fake;
    fake.Record(game_test::FakeServices::kPrompts);
    UserData::SetGold(100);
    // 100 - 60 leaves 40, taken from the store without a bar.
    EXPECT_TRUE(GameServices::Current().SpendGold(60));
    EXPECT_EQ(UserData::GetGold(), 40);
    EXPECT_TRUE(fake.prompts.empty());
    // 40 does not cover 60, so the balance stays as it is and prompt 0 is shown instead.
    EXPECT_FALSE(GameServices::Current().SpendGold(60));
    EXPECT_EQ(UserData::GetGold(), 40);
    EXPECT_THAT(fake.prompts, ElementsAre(0));
    // One line for each attempt, whether or not the purchase went through.
    EXPECT_THAT(errors, ElementsAre(HasSubstr("no top bar for SpendGold(60)"),
                                    HasSubstr("no top bar for SpendGold(60)")));
}

// The access point every unit calls: Use makes an object current for this run and hands back the one
// before; a fresh context (a restart, another test) starts with none; an installed null is a stand-in.
TEST_F(GameServicesTest, TheCurrentServicesBelongToTheRunAndNeverHoldANull) {
    RecordingPlayPanel play;
    GameServices first({nullptr, &play});
    GameServices second;
    GameServices& none = GameServices::Current();
    EXPECT_EQ(none.Installed().play, &NoPlayPanel());

    // Kept so that the last line can put it back.
    GameServices* before = GameServices::Use(&first);
    EXPECT_EQ(&GameServices::Current(), &first);
    EXPECT_EQ(first.Installed().play, &play);
    EXPECT_EQ(first.Installed().topBar, &NoTopBar());  // the null handed in
    EXPECT_EQ(GameServices::Use(&second), &first);
    {
        eng::ContextScope another;  // another run: nothing of this one is current there
        EXPECT_EQ(&GameServices::Current(), &none);
        // Takes effect in the inner context only; the check after the scope finds the outer
        // choice, second, unchanged.
        GameServices::Use(&first);
    }
    EXPECT_EQ(&GameServices::Current(), &second);
    EXPECT_EQ(second.Install({nullptr, &play}).play, &NoPlayPanel());  // what was installed comes back
    GameServices::Current().IsGameWin();
    EXPECT_TRUE(errors.empty()) << errors.front();
    // first and second are locals, so neither may stay current after the test returns.
    GameServices::Use(before);
}

}  // namespace
