/*
 * Checks the exact events the statistics controller sends: name, parameters, order and receiving
 * SDK. Events come from direct calls on the controller or as a side effect of UserData setters
 * that write the save store. The fixture joins both to SDKs kept in memory, and reading the events
 * empties their queue, so each expectation covers just what was sent since the last read. The
 * store outlives the controller, which lets a test play a second launch on the same data.
 */
#include "game/monetisation/statistic_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/platform/analytics_sdk.h"
#include "engine/prefs/prefs.h"
#include "game/data/user_data.h"
#include "tests/common/fresh_folder.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// One sent event, reduced to what a dashboard sees: which SDK, the name, the parameters in order.
struct Sent {
    std::string sdk, name, params;  // params as compact JSON
    // Parameters are compared as text, so key order and the spelling of numbers are part of the
    // check. That is why the events are parsed with ordered_json, which keeps the order sent.
    bool operator==(const Sent&) const = default;
};

// Lets the test library print readable events when a comparison of lists fails.
std::ostream& operator<<(std::ostream& os, const Sent& s) {
    return os << s.sdk << ' ' << s.name << ' ' << s.params;
}

fs::path temp_dir(const std::string& name) {
    return test_support::FreshFolder("statistic_" + name);
}

// A fresh save store, both SDKs in memory and the controller wired to them.
class StatisticDataTest : public ::testing::Test {
protected:
    // Set while the fixture is being constructed; the test library already knows the running test
    // by then, so its name can pick the folder.
    fs::path dir_ = temp_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<eng::PrefsStore> store_;
    // Declared before stat_, so it is destroyed after it; the controller holds a plain pointer to
    // it. It also stays the same object when a test replaces the controller.
    eng::AnalyticsSdks sdks_;
    std::shared_ptr<StatisticData> stat_;

    void SetUp() override {
        open_store();
        new_controller();
    }
    // The controller goes first, then UserData drops its plain pointer, and only then is the store
    // destroyed. In another order, UserData could be left pointing at a dead store.
    void TearDown() override {
        stat_.reset();
        UserData::SetStore(nullptr);
        store_.reset();
    }
    // Opens the same file under dir_ each time, so a second call in one test sees what the first
    // run saved.
    void open_store() {
        UserData::SetStore(nullptr);
        store_.reset();  // closes (and flushes) the previous run's store first
        store_ = std::make_unique<eng::PrefsStore>();
        ASSERT_TRUE(store_->open(dir_ / "prefs.db"));
        UserData::SetStore(store_.get());
    }
    void new_controller() {
        // Resetting first ends the old controller before the new one is built. A bare assignment
        // would build the new one while the old one was still alive.
        stat_.reset();
        stat_ = std::make_shared<StatisticData>();
        stat_->appKey = "Ab3fPr8wQf7dTm2zNs5bJn";
        stat_->appID_Android = "com.example.cabinet";
        // Comes back as ad_platform in the impression event, so the expected text in the revenue
        // test has to match it.
        stat_->adPlatform = "HouseNet";
        stat_->sdks = &sdks_;
    }
    // Takes the events out of the SDKs, so a second call returns only newer ones. Some tests call
    // it just to throw away events caused by their own preparation.
    std::vector<Sent> sent() {
        std::vector<Sent> out;
        for (const std::string& line : sdks_.take_events()) {
            const ordered_json j = ordered_json::parse(line);
            if (!j.contains("name")) continue;  // the attribution start record
            out.push_back({j["sdk"], j["name"], j["params"].dump()});
        }
        return out;
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        // Two letters tell the SDKs apart: an for analytics, at for attribution.
        for (const Sent& s : sent()) out.push_back(s.sdk.substr(0, 2) + ":" + s.name);
        return out;
    }
};

// Builds an expected event for the analytics SDK; T below does the same for attribution.
Sent A(std::string name, std::string params) {
    return {"analytics", std::move(name), std::move(params)};
}
Sent T(std::string name, std::string params) {
    return {"attribution", std::move(name), std::move(params)};
}

TEST_F(StatisticDataTest, OrdinaryEventsHaveTheirExactTextsAndGoToTheRightSdks) {
    struct Case {
        std::function<void(StatisticData&)> send;
        std::string name, params;
        bool both;
    };
    // Some texts depend on the arguments in ways that are easy to miss. LoginDays(5, 12) reports
    // only the 12. OnStatistic_Event with three arguments uses the first as the event name, but
    // with two it sends the name Event and the first argument becomes the parameter key.
    const Case cases[] = {
        {[](StatisticData& s) { s.OnStatistic_LevelFail("7"); }, "GameFail", R"({"Fail":"level_7"})", true},
        {[](StatisticData& s) { s.OnStatistic_Newbie(3); }, "Newbie_Step_3", R"({"step":"1"})", true},
        {[](StatisticData& s) { s.OnStatistic_OnClick_Rate(); }, "OnClick_Rate", R"({"Rate":"Rate"})", true},
        {[](StatisticData& s) { s.OnStatistic_OnClick_Rate(4); }, "OnClick_Rate", R"({"Rate":"Rate_4"})",
         true},
        {[](StatisticData& s) { s.OnStatistic_NoClickStar(); }, "OnClick_Rate", R"({"Rate":"NoClickStar"})",
         true},
        {[](StatisticData& s) { s.OnStatistic_LoginDays(5, 12); }, "LoginDays", R"({"PassLevel":"12"})",
         true},
        {[](StatisticData& s) { s.OnStatistic_Interstitial_FailShow("1"); }, "Interstitial_FailShow",
         R"({"Interstitial":"1"})", true},
        {[](StatisticData& s) { s.OnStatistic_RewardAd_Show("AddPower"); }, "Show_Advert",
         R"({"Advert":"AddPower"})", true},
        {[](StatisticData& s) { s.OnStatistic_RewardAd_PlayComplete("Relive_ADs"); }, "Advert_Reward",
         R"({"Advert":"Relive_ADs"})", true},
        {[](StatisticData& s) { s.OnStatistic_RewardAd_FailShow("Shop_FreeDraw"); }, "Advert_FailShow",
         R"({"Advert":"Shop_FreeDraw"})", true},
        {[](StatisticData& s) { s.OnStatistic_RewardAd_NoAD(""); }, "Advert_NoAD", R"({"Advert":""})", true},
        {[](StatisticData& s) { s.OnStatistic_BannerView(); }, "Show_BannerView", R"({"BannerView":"1"})",
         true},
        {[](StatisticData& s) { s.OnStatistic_OnClick("UI_Shop"); }, "OnClick", R"({"OpenUI":"UI_Shop"})",
         true},
        {[](StatisticData& s) { s.OnStatistic_Event("OpenApp", "Open", "3"); }, "OpenApp", R"({"Open":"3"})",
         false},
        {[](StatisticData& s) { s.OnStatistic_Event("Tap", "Here"); }, "Event", R"({"Tap":"Here"})", false},
    };
    for (const Case& c : cases) {
        c.send(*stat_);
        std::vector<Sent> expected{A(c.name, c.params)};
        // The lists are compared in order, so analytics has to come before attribution. Where both
        // is false, an extra attribution event would fail the row.
        if (c.both) expected.push_back(T(c.name, c.params));
        EXPECT_EQ(sent(), expected);
    }
}

TEST_F(StatisticDataTest, SavedLevelWinReportsTheWonLevelAndMilestones) {
    // Raising the recent level to N reports the won level N - 1, and "GameLevel_N" at milestones.
    const std::pair<int, bool> cases[] = {{2, true},    {20, true},  {21, false},  {22, true},
                                          {23, false},  {100, true}, {101, false}, {102, false},
                                          {149, false}, {150, true}, {200, true},  {250, true}};
    for (auto [recent, milestone] : cases) {
        // The setter alone triggers the reports; the test never calls the controller here.
        UserData::SetRecentLevel(recent);
        // A recent level of 21 gives level_20, the level just won.
        const std::string won = R"({"Win":"level_)" + std::to_string(recent - 1) + R"("})";
        std::vector<Sent> expected{A("GameWin", won), T("GameWin", won)};
        if (milestone) {
            const std::string name = "GameLevel_" + std::to_string(recent);
            // The two SDKs get different texts for a milestone, level and level_, so one string
            // cannot serve both. Milestone events follow the win events.
            expected.push_back(A(name, R"({"Win":"level"})"));
            expected.push_back(T(name, R"({"Win":"level_"})"));
        }
        EXPECT_EQ(sent(), expected) << "recent level " << recent;
    }
}

TEST_F(StatisticDataTest, SaveStoreCountersReportThroughTheController) {
    UserData::SetRecentLevel(4);
    // Raising the level sends win events of its own; they are dropped here so that the next check
    // sees login events only.
    sent();
    UserData::SetLoginDays(2);
    UserData::AddLoginDays();
    // The two login calls together give one pair of events, and PassLevel carries the recent level
    // 4, not the number of days.
    EXPECT_EQ(sent(), (std::vector<Sent>{A("LoginDays", R"({"PassLevel":"4"})"),
                                         T("LoginDays", R"({"PassLevel":"4"})")}));
    for (int i = 0; i < 3; ++i) UserData::AddDayLookADSum("AddPower");
    // Three views send a single pair, at the count of three; the first two send nothing.
    EXPECT_EQ(sent(), (std::vector<Sent>{A("LookADSum", R"({"LookADSum":"AddPower_3"})"),
                                         T("LookADSum", R"({"LookADSum":"AddPower_3"})")}));
}

TEST_F(StatisticDataTest, InterstitialCountMilestones) {
    // The marks get sparser as the count grows: 95 and 100 are marks, 105 is not but 120 is, and
    // 310 and 320 are not while 350 is. Zero divides evenly by any step, yet it must not count as
    // a mark.
    const std::pair<int, bool> cases[] = {{0, false},   {1, false},   {5, true},   {95, true},  {100, true},
                                          {101, false}, {105, false}, {120, true}, {300, true}, {310, false},
                                          {320, false}, {350, true},  {400, true}};
    for (auto [num, mark] : cases) EXPECT_EQ(StatisticData::IsInterstitialSumMark(num), mark) << num;
}

TEST_F(StatisticDataTest, ShownInterstitialAtAMilestoneReportsTheCountTwice) {
    UserData::SetInterstitialSum(9);
    EXPECT_TRUE(sent().empty()) << "9 is not a milestone";
    // The advertising controller's order: store the new count, then report the show.
    UserData::SetInterstitialSum(10);
    stat_->OnStatistic_Interstitial();
    // The sum event has to appear both before and after the show event, and the order is part of
    // the check.
    EXPECT_EQ(names(), (std::vector<std::string>{"an:Interstitial_Sum_10", "at:Interstitial_Sum_10",
                                                 "an:Show_Interstitial", "at:Show_Interstitial",
                                                 "an:Interstitial_Sum_10", "at:Interstitial_Sum_10"}));
}

TEST_F(StatisticDataTest, RevenueFormatting) {
    // The rows cover trailing zeros (12.0 gives 12), noise beyond 15 digits (0.1 + 0.2 gives 0.3)
    // and values that default formatting would print with an exponent, such as 1e20.
    const std::pair<double, const char*> cases[] = {
        {4000 * 0.000001, "0.004"},
        {1 * 0.000001, "0.000001"},
        {1234567 * 0.000001, "1.234567"},
        {0.1 + 0.2, "0.3"},  // 15 significant digits
        {0.0, "0"},
        {2.5, "2.5"},
        {12.0, "12"},
        {1.5e-10, "0.00000000015"},
        {1e20, "100000000000000000000"},
        {-0.25, "-0.25"},
        {123456789012 * 0.000001, "123456.789012"},
    };
    for (auto [value, text] : cases) EXPECT_EQ(StatisticData::FormatRevenue(value), text) << value;

    // The smallest double still comes out in plain notation within 339 decimals.
    const std::string tiny = StatisticData::FormatRevenue(5e-324);
    // The value is about 4.94065645841247e-324: 323 zeros after the point, then 15 digits, 338
    // decimals in all. Searching backwards from position 0 tests for a prefix.
    EXPECT_EQ(tiny.rfind("0." + std::string(323, '0') + "494065645841247", 0), 0u) << tiny;
    EXPECT_LE(tiny.size() - 2, 339u);
}

TEST_F(StatisticDataTest, SmallRevenuesGatherInTheCacheUntilOneCent) {
    // 4000 micro-units are 0.004. The value is paid in EUR while the expected texts say USD, so
    // the reported currency does not follow the paid one.
    const eng::AdValue paid{4000, eng::AdPrecision::Precise, "EUR"};
    const std::string impression =
        R"({"ad_platform":"HouseNet","precisionType":"Precise","value":0.004,"currency":"USD","personalised":"yes"})";
    // Attribution gets the revenue as a quoted string, whereas the impression event carries it as
    // a number.
    const std::string af = R"({"af_revenue":"0.004","af_currency":"USD","af_content_type":"Ad"})";

    stat_->OnAdRevenuePaid(paid);
    EXPECT_EQ(sent(), (std::vector<Sent>{A("Ad_Impression_Revenue", impression), T("af_revenue", af)}));
    EXPECT_FLOAT_EQ(stat_->GetTaichiTroasCache(), 0.004f);

    stat_->OnAdRevenuePaid(paid);
    // Reading the size also empties the queue, so the third payment is checked alone.
    EXPECT_EQ(sent().size(), 2u);
    EXPECT_FLOAT_EQ(stat_->GetTaichiTroasCache(), 0.008f);

    stat_->OnAdRevenuePaid(paid);
    // 0.004 + 0.004 + 0.004 = 0.012 passes the limit of 0.01. The whole sum is reported, not just
    // one cent, and the cache goes back to zero.
    EXPECT_EQ(sent(), (std::vector<Sent>{A("Ad_Impression_Revenue", impression), T("af_revenue", af),
                                         A("Total_Ads_Revenue_001", R"({"value":0.012,"currency":"USD"})")}));
    EXPECT_EQ(stat_->GetTaichiTroasCache(), 0.0f);
    EXPECT_TRUE(store_->has_key("TaichiTroasCache")) << "the reset is stored";
}

TEST_F(StatisticDataTest, OneLargeRevenueReportsAtOnceWithTheCache) {
    stat_->SetTaichiTroasCache(0.004f);
    // 50000 micro-units are 0.05; with the 0.004 already cached, the report has to read 0.054 with
    // no float noise.
    stat_->OnAdRevenuePaid({50000, eng::AdPrecision::Estimated, "USD"});
    const std::vector<Sent> events = sent();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2], A("Total_Ads_Revenue_001", R"({"value":0.054,"currency":"USD"})"));
    EXPECT_EQ(stat_->GetTaichiTroasCache(), 0.0f);

    // Precision names as the network gives them; unknown values fall back to "Unknown".
    const std::pair<eng::AdPrecision, const char*> kinds[] = {
        {eng::AdPrecision::Unknown, "Unknown"},
        {eng::AdPrecision::PublisherProvided, "PublisherProvided"},
        {static_cast<eng::AdPrecision>(9), "Unknown"}};
    for (auto [kind, name] : kinds) {
        // One micro-unit is far too little to reach the cent limit again, and the impression event
        // is the first one sent.
        stat_->OnAdRevenuePaid({1, kind, "USD"});
        EXPECT_EQ(ordered_json::parse(sent()[0].params)["precisionType"], name);
    }
    // An advert served without the player's data (consent declined) says so.
    eng::AdValue non_personalised{1, eng::AdPrecision::Precise, "USD"};
    non_personalised.non_personalised = true;
    stat_->OnAdRevenuePaid(non_personalised);
    EXPECT_EQ(ordered_json::parse(sent()[0].params)["personalised"], "no");
}

TEST_F(StatisticDataTest, FirstGameEventIsSentOncePerInstallationAcrossRestarts) {
    UserData::SetFirstGame();  // the first day of play
    stat_->start();
    EXPECT_EQ(sent(),
              (std::vector<Sent>{A("FirstEvent", R"({"Game":"1"})"), T("FirstEvent", R"({"Game":"1"})")}));
    EXPECT_TRUE(sdks_.attribution().is_started());

    // A second launch on the same first day: a reopened store, a new controller.
    stat_.reset();
    // Same folder, so the stored flag survives. The controller was released first because its
    // store is closed here.
    open_store();
    new_controller();
    // Makes sure it still counts as the first day; otherwise the silence below could come from the
    // day and not from the stored flag.
    ASSERT_TRUE(UserData::IsFirstGame());
    stat_->start();
    EXPECT_TRUE(sent().empty());
    stat_->OnStatistic_FirstEvent("Game");
    EXPECT_TRUE(sent().empty());
    stat_->OnStatistic_FirstEvent("Other");
    EXPECT_EQ(sent().size(), 2u) << "each name has its own flag";
}

TEST_F(StatisticDataTest, NoFirstGameEventAfterTheFirstDay) {
    UserData::SetFirstGame();
    // The second call ends the first day, so start() has no first-game event to send. Its
    // attribution start record has no name and is skipped by sent().
    UserData::SetFirstGame();  // second day
    stat_->start();
    EXPECT_TRUE(sent().empty());
}

}  // namespace
