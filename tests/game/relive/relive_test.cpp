// The relive offer and the fail panel on their shipped templates: what the offer shows from the day's
// counts, relive for gold, relive by advert, gold by advert, and the decline through the fail panel home.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/resources.h"
#include "engine/assets/template.h"
#include "engine/core/app.h"
#include "engine/core/clock.h"
#include "engine/core/scene.h"
#include "engine/platform/analytics_sdk.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_components.h"
#include "game/data/static_data.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/tm_game.h"
#include "game/monetisation/statistic_data.h"
#include "game/services/game_services.h"
#include "game/services/text_node.h"
#include "game/ui/ui_fail.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_relive.h"
#include "game/ui/ui_top.h"
#include "game/ui/ui_top_panels.h"
#include "tests/game/common/game_test_fixture.h"

namespace fs = std::filesystem;

namespace {

// Stands in for the main screen and the play panel.
class StubPanel : public UIParent {};

// A timed-out level: the shipped relive, fail and top bar templates under a panel manager, the game
// state paused, a level builder whose relive hand-over is counted, analytics in memory, and recorded
// prompts, interstitial weights, rewarded requests and reward fly-ins.
class ReliveTest : public game_test::PanelTest {
protected:
    // The statistics object keeps a plain pointer to this, so it has to outlive stat. Declared
    // first, it is destroyed last.
    eng::AnalyticsSdks sdks;
    std::shared_ptr<StatisticData> stat;
    // Hand-overs to the play side.
    int Relives() const {
        return static_cast<int>(std::count(services.playCalls.begin(), services.playCalls.end(), "relive"));
    }

    // A fatal assertion inside a helper only returns from that helper. The ASSERT_NO_FATAL_FAILURE
    // wrappers stop the set-up as well, instead of going on with missing files or no store.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MakeRoot("cs-relive"));
        ASSERT_NO_FATAL_FAILURE(ShipTemplates({"UI_Relive", "UI_Fail", "UI_Top"}));
        ASSERT_NO_FATAL_FAILURE(LinkAssets("Sprites"));
        StubTemplates({"UI_Main", "UI_Play"});

        // Capturing starts before the templates are loaded, so load errors also land in the list
        // that tests expect to be empty.
        CaptureErrors();
        LoadTemplatesFromRoot();
        RegisterTopPanels();
        RegisterRelivePanels();
        eng::ComponentRegistry::add<StubPanel>("StubPanel");
        ASSERT_NO_FATAL_FAILURE(OpenStore());
        SetClock();
        // The clock is set before the day is stored. The test of the daily refill later moves that
        // clock on by 24 hours and expects the day to count as a new one.
        UserData::SetToday();
        UserData::SetTodayTime("power");
        // The level number shows up again in the fail event as level_7.
        UserData::SetRecentLevel(7);

        RecordPrompts();
        RecordWeights();
        RecordAdverts();
        RecordAwards();
        stat = std::make_shared<StatisticData>();
        StatisticData::instance = stat.get();  // on no object: nothing sets it
        stat->sdks = &sdks;

        eng::GameObject::create("GameManager")->add_component<GameManager>();
        eng::GameObject::create("Game")->add_component<TM_Game>();
        services.Record(game_test::FakeServices::kPlay);
        eng::GameObject::create("Canvas")->add_component<UIManager>();
        frames(1);
        // The offer opens over a play panel, as it does in a game; the decline test checks that
        // this panel is still there at the end.
        UIManager::OpenUI(UIID::UI_Play);
    }

    void TearDown() override {
        context.end();  // before the statistics the panels report to
        stat.reset();
        PanelTest::TearDown();
    }

    // The time-out: the play panel pauses the game and opens the offer.
    UI_Relive& TimeOut() {
        // Set by hand, because the stub play panel does not pause anything.
        GameManager::SetState(GameState::Pause);
        UIManager::OpenUI(UIID::UI_Relive);
        weights.clear();  // each test states the weights after the opening it cares about
        EXPECT_NE(UI_Relive::instance, nullptr);
        return *UI_Relive::instance;
    }

    // Analytics events sent since the last call, "sdk:name:params".
    std::vector<std::string> Events() {
        // Reading takes the events out, so a call whose result is ignored serves to clear what was
        // sent so far.
        std::vector<std::string> out;
        for (const std::string& line : sdks.take_events()) {
            // The ordered parser keeps the parameters in the order they were sent, so the dumped
            // text can be compared as a plain string. Records without a name are skipped, and the
            // sdk is cut to its first two letters, as in an:GameFail:{"Fail":"level_7"}.
            const auto j = nlohmann::ordered_json::parse(line);
            if (!j.contains("name")) continue;
            out.push_back(j["sdk"].get<std::string>().substr(0, 2) + ":" + j["name"].get<std::string>() +
                          ":" + j["params"].dump());
        }
        return out;
    }
};

TEST_F(ReliveTest, OfferShowsTheDaysCountsOnTheShippedTemplate) {
    struct Case {
        int freeLeft, goldWatched;
        bool freeShown, goldShown;
        const char* goldLeft;
    };
    // The label shows 10 minus the gold adverts already watched: 0 gives 10, 9 gives 1 and 3 gives
    // 7. At 10 the button is hidden and its text is not checked. The free relive button depends
    // only on its own count, so the two can be hidden independently.
    for (const Case& c : {Case{5, 0, true, true, "10"}, Case{1, 9, true, true, "1"},
                          Case{0, 3, false, true, "7"}, Case{2, 10, true, false, nullptr}}) {
        SCOPED_TRACE("free relives " + std::to_string(c.freeLeft) + ", gold adverts " +
                     std::to_string(c.goldWatched));
        UserData::SetFreeRelive(c.freeLeft);
        UserData::SetFreeDrawGoldNum(c.goldWatched);
        UI_Relive& r = TimeOut();
        EXPECT_TRUE(Visible(r.m_Relive_Btn_Obj));
        EXPECT_TRUE(Visible(r.m_Close_Btn_Obj));
        EXPECT_EQ(Visible(r.m_FreeRelive_Btn_Obj), c.freeShown);
        EXPECT_EQ(Visible(r.m_AddGold_Btn_Obj), c.goldShown);
        if (c.goldLeft) {
            EXPECT_EQ(Text(r.m_LookNum_Text), c.goldLeft);
            EXPECT_EQ(Text(r.m_AddGoldNum_Text), "+10");
        }
        EXPECT_EQ(Text(r.m_AddGameTime_Text), "+60");
        EXPECT_EQ(Text(r.m_RelivePrice_Text), "100");
        EXPECT_TRUE(Shown(UIID::UI_Top)) << "the gold on hand is shown with the offer";
        UIManager::CloseUI(r.game_object(), false);
    }
    // The message is evaluated only when the expectation fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Opens the panel directly instead of through TimeOut, which would clear the opening weight this
// test wants to see.
TEST_F(ReliveTest, OpeningAndClosingEachReportTheirWeight) {
    UIManager::OpenUI(UIID::UI_Relive);
    EXPECT_EQ(weights, std::vector<float>{10});
    UIManager::CloseUI(UIManager::GetUi(UIID::UI_Relive), true);
    EXPECT_EQ(weights, (std::vector<float>{10, 10}));
    // The closing weight was reported straight away, while the panel still needs this time to
    // disappear. Only then is the next close one of a hidden panel.
    seconds(0.6);
    UIManager::CloseUI(UIManager::GetUi(UIID::UI_Relive), false);
    EXPECT_EQ(weights.size(), 2u) << "closing a hidden panel reports nothing";
}

TEST_F(ReliveTest, GoldReliveNeedsTheFullPrice) {
    struct Case {
        int gold;
        bool relived;
        int goldAfter;
    };
    // The price is 100, so the cases are one short, exact (leaves 0) and more than enough (250
    // leaves 150).
    for (const Case& c : {Case{99, false, 99}, Case{100, true, 0}, Case{250, true, 150}}) {
        SCOPED_TRACE("gold " + std::to_string(c.gold));
        // Both lists grow across the cases, so they are emptied before each one.
        services.playCalls.clear();
        prompts.clear();
        UserData::SetGold(c.gold);
        UI_Relive& r = TimeOut();
        r.OnClick_Relive_Btn();
        r.OnClick_Relive_Btn();  // a second tap during the close pays nothing more
        EXPECT_EQ(UserData::GetGold(), c.relived ? c.goldAfter : c.gold);
        EXPECT_EQ(Relives(), c.relived ? 1 : 0);
        // A refusal leaves the offer usable, so both taps prompt. An accepted relive takes the
        // gold once and the second tap does not even prompt.
        EXPECT_EQ(prompts, (c.relived ? std::vector<int>{} : std::vector<int>{0, 0}));
        EXPECT_EQ(Text(UI_Top::instance->m_GoldNum_Text), std::to_string(UserData::GetGold()));
        seconds(0.6);
        EXPECT_EQ(Shown(UIID::UI_Relive), !c.relived) << "a refusal keeps the offer up";
        EXPECT_EQ(Shown(UIID::UI_Top), !c.relived) << "play resumes without the top bar";
        EXPECT_FALSE(Shown(UIID::UI_Fail));
        EXPECT_EQ(GameManager::State(), GameState::Pause) << "the play side sets Playing when it resumes";
        // Only the refused case is still open here; it is closed so that the next case opens the
        // offer again.
        if (Shown(UIID::UI_Relive)) UIManager::CloseUI(r.game_object(), false);
    }
}

// The daily count drops and the play side is called when the reward arrives, not when the advert
// is requested. Otherwise an advert that never played would cost one of the five relives.
TEST_F(ReliveTest, AdvertRelivePaysOnceAfterTheReward) {
    UI_Relive& r = TimeOut();
    r.OnClick_FreeRelive_Btn();
    EXPECT_EQ(adverts, std::vector<std::string>{"Relive_ADs"});
    seconds(1);
    EXPECT_EQ(Relives(), 0) << "no advert shown: nothing happens";
    EXPECT_EQ(UserData::GetFreeRelive(), 5);
    EXPECT_TRUE(Shown(UIID::UI_Relive));

    watchAdvert();
    watchAdvert();  // a repeated reward event
    // The first reward already accepted the relive and began the close, so the repeated one
    // neither relives again nor takes the count below 4.
    EXPECT_EQ(Relives(), 1);
    EXPECT_EQ(UserData::GetFreeRelive(), 4);
    seconds(0.6);
    EXPECT_FALSE(Shown(UIID::UI_Relive));
}

TEST_F(ReliveTest, FreeRelivesRunOutForTheDayAndComeBackTomorrow) {
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("advert relive " + std::to_string(i + 1));
        UI_Relive& r = TimeOut();
        ASSERT_TRUE(Visible(r.m_FreeRelive_Btn_Obj));
        r.OnClick_FreeRelive_Btn();
        watchAdvert();
        // Lets the close finish, so that each pass starts from a hidden panel and a fresh offer.
        seconds(0.6);
    }
    EXPECT_EQ(Relives(), 5);
    EXPECT_EQ(UserData::GetFreeRelive(), 0);
    UI_Relive& r = TimeOut();
    EXPECT_FALSE(Visible(r.m_FreeRelive_Btn_Obj));
    // Calls the handler directly although its button is hidden, to show that the handler checks
    // the count itself and does not rely on the button being out of reach.
    r.OnClick_FreeRelive_Btn();
    EXPECT_EQ(adverts.size(), 5u) << "no request once none are left";
    UIManager::CloseUI(r.game_object(), false);

    eng::clock().set(eng::clock().now().add_seconds(24 * 3600));
    UserData::FreshData();
    // The offer is opened again because the button's visibility has to follow the refilled count.
    EXPECT_TRUE(Visible(TimeOut().m_FreeRelive_Btn_Obj));
    EXPECT_EQ(UserData::GetFreeRelive(), 5);
}

TEST_F(ReliveTest, GoldAdvertsCountDownTheSharedDailyLimitWithoutLeavingTheOffer) {
    UserData::SetGold(5);
    // Eight watched leaves two of the ten, so the first reward brings the label to 1 and the
    // second reaches the limit.
    UserData::SetFreeDrawGoldNum(8);
    UI_Relive& r = TimeOut();
    r.OnClick_AddGold_Btn();
    EXPECT_EQ(adverts, std::vector<std::string>{"Relive_AddGold"});
    EXPECT_TRUE(awards.empty()) << "nothing before the reward";
    watchAdvert();
    EXPECT_EQ(awards, (std::vector<std::pair<int, int>>{{0, 10}}));
    EXPECT_EQ(UserData::GetGold(), 15);
    EXPECT_EQ(UserData::GetFreeDrawGoldNum(), 9) << "the count the booster panel and the shop read";
    EXPECT_EQ(Text(r.m_LookNum_Text), "1");
    EXPECT_TRUE(Visible(r.m_AddGold_Btn_Obj));

    r.OnClick_AddGold_Btn();
    watchAdvert();
    EXPECT_EQ(UserData::GetFreeDrawGoldNum(), 10);
    EXPECT_FALSE(Visible(r.m_AddGold_Btn_Obj)) << "hidden at the daily limit";
    watchAdvert();  // a late reward past the limit
    EXPECT_EQ(awards.size(), 2u);
    // 5 plus two rewards of 10; the late third reward added nothing.
    EXPECT_EQ(UserData::GetGold(), 25);
    EXPECT_TRUE(Shown(UIID::UI_Relive)) << "still offering";
    EXPECT_EQ(Relives(), 0);
    EXPECT_EQ(GameManager::State(), GameState::Pause);
}

// Gold and relives differ here: a gold reward is paid even after a decline, since it is useful on
// any level, while a relive reward is ignored once the level has failed, as the decline test
// shows.
TEST_F(ReliveTest, GoldAdvertRewardArrivingAfterTheCloseIsStillPaid) {
    // The reward reaches the panel 0.5 s after the advert closes; the player may have declined by then.
    UserData::SetGold(0);
    UI_Relive& r = TimeOut();
    r.OnClick_AddGold_Btn();
    r.OnClick_Close_Btn();
    watchAdvert();
    EXPECT_EQ(awards, (std::vector<std::pair<int, int>>{{0, 10}}));
    EXPECT_EQ(UserData::GetGold(), 10);
    EXPECT_EQ(UserData::GetFreeDrawGoldNum(), 1);
    EXPECT_TRUE(Shown(UIID::UI_Fail)) << "the decline stands";
    EXPECT_EQ(Relives(), 0);
}

TEST_F(ReliveTest, DeclineFailsTheLevelOnceAndLeadsHome) {
    UI_Relive& r = TimeOut();
    // Clears the events sent while setting up and opening, so the comparison below sees only those
    // of the decline.
    Events();
    r.OnClick_Close_Btn();
    r.OnClick_Close_Btn();  // a double tap
    EXPECT_EQ(GameManager::State(), GameState::Result);
    EXPECT_TRUE(Shown(UIID::UI_Fail));
    EXPECT_EQ(weights, (std::vector<float>{10, 120})) << "relive closed, fail opened";
    // One event for each of the two analytics SDKs, although the close was tapped twice.
    EXPECT_EQ(Events(), (std::vector<std::string>{R"(an:GameFail:{"Fail":"level_7"})",
                                                  R"(at:GameFail:{"Fail":"level_7"})"}));
    seconds(0.6);
    EXPECT_FALSE(Shown(UIID::UI_Relive));
    EXPECT_EQ(Relives(), 0);

    // A reward from an advert requested before the decline pays nothing now.
    r.OnFreeRelive();
    EXPECT_EQ(Relives(), 0);
    // The daily count is untouched too, so the ignored reward does not use up a relive.
    EXPECT_EQ(UserData::GetFreeRelive(), 5);

    // An arbitrary amount that must come through unchanged: going home neither charges nor pays.
    UserData::SetGold(40);
    UI_Fail::instance->OnClick_ReturnMain_Btn();
    UI_Fail::instance->OnClick_ReturnMain_Btn();
    EXPECT_FALSE(Shown(UIID::UI_Fail));
    EXPECT_TRUE(Shown(UIID::UI_Main));
    EXPECT_TRUE(Shown(UIID::UI_Play)) << "left under the main screen, rebuilt by the next start";
    // The fail events were taken out above, so an empty list means that returning home, even
    // tapped twice, reports nothing more.
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(UserData::GetGold(), 40);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
