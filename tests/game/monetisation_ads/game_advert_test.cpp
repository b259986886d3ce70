/*
 * Drives the advert controller through whole sessions against simulated SDKs: consent, start-up,
 * loads with retries, shows, closes and rewards. A test adjusts the SDK settings, launches, then
 * steps frames, since loads, delays and reports move on only as frames pass. The test plays the
 * user by answering the consent form and by closing adverts or earning their reward, then checks
 * the controller's fields, the saved counters and the analytics events. Settings must be changed
 * before the launch, which hands them to the SDKs; later changes go through the force calls.
 */
#include "game/monetisation/game_advert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/core/app.h"
#include "engine/core/context.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/driver/driver.h"
#include "engine/platform/analytics_sdk.h"
#include "engine/platform/consent_sdk.h"
#include "engine/prefs/prefs.h"
#include "game/data/user_data.h"
#include "game/monetisation/ads_driver.h"
#include "game/monetisation/statistic_data.h"
#include "tests/common/fresh_folder.h"
#include "tests/game/common/fake_services.h"

namespace fs = std::filesystem;
using eng::AdFormat;

namespace {

fs::path temp_dir(const std::string& name) {
    return test_support::FreshFolder("game_advert_" + name);
}

// A save store, both analytics SDKs in memory, quick simulated advert SDKs, and the controller with the
// analytics controller on one object. Frames are stepped by hand at 1/60 s.
class GameAdvertTest : public ::testing::Test {
protected:
    // Named after the running test, so tests do not share a save file. Tests that loop over cases
    // replace it between TearDown and SetUp.
    fs::path dir_ = temp_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<eng::PrefsStore> store_;
    eng::AnalyticsSdks sdks_;
    // Every load succeeds after 0.1 s and no show fails unless a test changes that. TearDown does
    // not restore these values, so a change made in one pass of a loop carries into the next.
    eng::AdSimConfig cfg_ = [] {
        eng::AdSimConfig c;
        c.init_seconds = 0.1;
        for (int i = 0; i < eng::ad_format_count; ++i) {
            c.load_seconds[i] = 0.1;
            c.fill_rate[i] = 1;
            c.fail_show_rate[i] = 0;
        }
        c.house_seconds[int(AdFormat::Rewarded)] = 10;  // the tests earn the reward themselves
        return c;
    }();
    // Each run's own scene, frame loop and time (a test may tear down and set up again); outlives the SDKs
    // hooked on it.
    std::optional<eng::ContextScope> context_;
    std::unique_ptr<eng::AdsSdk> ads_;
    std::unique_ptr<eng::ConsentSdk> consent_;
    // No consent form is needed by default; a test that wants one sets required before launching.
    eng::ConsentConfig consentCfg_{false, 0.1};
    // Owned by its game object in the scene, so after TearDown it must not be used until the next
    // launch.
    GameAdvert* ga_ = nullptr;
    game_test::FakeServices services_;  // the panel links recorded: the loading panel closes

    void SetUp() override {
        context_.emplace();
        GameServices::Use(&services_.services());  // the current services belong to the context
        services_.Record(game_test::FakeServices::kPanels);
        store_ = std::make_unique<eng::PrefsStore>();
        ASSERT_TRUE(store_->open(dir_ / "prefs.db"));
        UserData::SetStore(store_.get());
        // Level 5 is past the first level, so the start-up app-open advert shows unless a test
        // picks a lower level.
        SetLevel(5);
    }
    void TearDown() override {
        // The objects go first, then the SDKs take their hooks off the test's app, then the context.
        eng::scene().clear();
        ads_.reset();
        consent_.reset();
        context_.reset();
        // UserData lets go of the store before the store is destroyed, so it is never left holding
        // a dead pointer.
        UserData::SetStore(nullptr);
        store_.reset();
    }
    static void SetLevel(int level) { UserData::SetRecentLevel(level); }

    // Creates the controller; its start (consent, SDK start-up) runs with the first frame.
    void Launch() {
        ads_ = std::make_unique<eng::AdsSdk>(cfg_, 3);
        consent_ = std::make_unique<eng::ConsentSdk>(consentCfg_, dir_ / "consent.json");
        ads_->attach(eng::app());
        consent_->attach(eng::app());
        eng::GameObject* obj = eng::GameObject::create("Advert");
        auto* stat = obj->add_component<StatisticData>();
        stat->adPlatform = "HouseAds";
        stat->sdks = &sdks_;
        ga_ = obj->add_component<GameAdvert>();
        // Setting these after the component is added is in time only because its start waits for
        // the first frame. No frame may run before both are set.
        ga_->ads = ads_.get();
        ga_->consent = consent_.get();
    }
    // Launches and lets the start-up settle: the start-up app-open advert (from level 2) is closed and
    // its 1 s protection has passed.
    void LaunchReady() {
        Launch();
        // One second covers the consent check, the SDK start-up and the first loads, each 0.1 s by
        // default.
        Run(1.0);
        if (OnScreen() == AdFormat::AppOpen) ads_->close();
        Run(1.5);
    }
    void Run(double seconds) {
        // Rounds to whole frames: 0.1 s is 6 frames, and 1.0 / 60 is exactly one.
        const int n = int(seconds * 60 + 0.5);
        for (int i = 0; i < n; ++i) eng::app().frame(1.0 / 60);
    }
    // An id of 0 means no advert was requested, and counts as not loaded.
    bool Loaded(eng::AdId id) const { return id && ads_->is_loaded(id); }
    std::optional<AdFormat> OnScreen() const {
        // With nothing on screen the result is empty, which compares unequal to every format, so
        // tests can compare it directly.
        auto v = ads_->on_screen();
        return v ? std::optional<AdFormat>(v->format) : std::nullopt;
    }
    // Analytics event names sent since the last call.
    std::vector<std::string> Events() {
        std::vector<std::string> out;
        // Taking the lines also removes them, so a test can call this just to drop earlier events.
        // Lines from the other SDK are skipped, so an event logged by both counts once.
        for (const std::string& line : sdks_.take_events()) {
            auto j = nlohmann::json::parse(line);
            if (j.contains("name") && j["sdk"] == "analytics") out.push_back(j["name"]);
        }
        return out;
    }
    static int Count(const std::vector<std::string>& v, const std::string& name) {
        return int(std::count(v.begin(), v.end(), name));
    }
};

TEST_F(GameAdvertTest, ConsentDecidesWhetherAdvertsArePersonalised) {
    struct Case {
        const char* name;
        bool required;
        const char* answer;  // "accept", "decline" or "" (no form expected)
        const char* error;   // forced update error or ""
        bool adverts;
        bool personalised;
    };
    const Case cases[] = {
        {"not required", false, "", "", true, true},
        {"accepted", true, "accept", "", true, true},
        {"declined", true, "decline", "", true, false},  // still served, without the player's data
        {"update error", true, "", "offline", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp, so each case tears that down first. The folder has
        // to change between the two calls because SetUp opens the save store in it.
        TearDown();
        dir_ = temp_dir(std::string("consent_") + c.name);
        SetUp();
        consentCfg_.required = c.required;
        Launch();
        // The consent object exists only after the launch, and the controller asks it in the first
        // frame, so the error has to be forced between the two.
        if (*c.error) consent_->force_update_error(c.error);
        Run(0.5);
        if (*c.answer) {
            ASSERT_TRUE(consent_->form_visible());
            EXPECT_FALSE(ads_->is_initialized());  // nothing starts before the answer
            consent_->answer_form(std::string(c.answer) == "accept");
        }
        Run(2.0);
        EXPECT_EQ(ads_->is_initialized(), c.adverts);
        EXPECT_EQ(Loaded(ga_->interstitial), c.adverts);
        EXPECT_EQ(Loaded(ga_->rewarded), c.adverts);
        EXPECT_EQ(ads_->banner_on_screen() != 0, c.adverts);
        // The start-up app-open advert counts as one show when adverts are allowed, whether or not
        // they are personalised.
        EXPECT_EQ(GameAdvert::GetOpenADShowSum(), c.adverts ? 1 : 0);
        const std::vector<std::string> events = Events();
        EXPECT_EQ(Count(events, "OpenApp"), c.adverts ? 1 : 0);
        // After a consent error nothing was requested, so there are no advert ids or rewards to
        // check.
        if (!c.adverts) continue;
        EXPECT_EQ(ga_->IsPersonalised(), c.personalised);
        for (eng::AdId id : {ga_->bannerView, ga_->interstitial, ga_->rewarded, ga_->appOpenAd})
            EXPECT_EQ(ads_->request_of(id)->non_personalised, !c.personalised) << id;
        // A watched rewarded advert pays, and its revenue report carries the mark.
        if (OnScreen() == AdFormat::AppOpen) ads_->close();  // the start-up app-open advert
        Run(1.5);
        int calls = 0;
        ga_->ShowRequestRewardBasedVideo("AddPower", [&] { ++calls; });
        Run(0.1);
        ASSERT_EQ(OnScreen(), AdFormat::Rewarded);
        EXPECT_EQ(ads_->on_screen()->non_personalised, !c.personalised);
        // Reward and close are both reported here, so the half-second payment delay ends well
        // inside the next second.
        ads_->earn_reward();
        ads_->close();
        Run(1.0);
        EXPECT_EQ(calls, 1);
        // Without this flag the loop would pass even if no revenue report had been sent.
        bool marked = false;
        // Raw lines are read because Events keeps only the names. A line without a name reads as
        // null here and does not match.
        for (const std::string& line : sdks_.take_events()) {
            auto j = nlohmann::json::parse(line);
            if (j["name"] == "Ad_Impression_Revenue") {
                EXPECT_EQ(j["params"]["personalised"], c.personalised ? "yes" : "no");
                marked = true;
            }
        }
        EXPECT_TRUE(marked);
    }
}

// The player first declines, so every advert is requested without their data, then accepts from
// the settings. Adverts already loaded under the old answer must not be kept.
TEST_F(GameAdvertTest, PrivacyChoicesReplaceTheAnswerAndReloadTheAdverts) {
    consentCfg_.required = true;
    Launch();
    Run(0.5);
    ASSERT_TRUE(consent_->form_visible());
    consent_->answer_form(false);
    Run(2.0);
    if (OnScreen() == AdFormat::AppOpen) ads_->close();  // the start-up app-open advert
    Run(1.5);
    ASSERT_TRUE(Loaded(ga_->interstitial));
    // Kept to tell a replaced advert from the old one, since both would report as loaded.
    const eng::AdId before = ga_->interstitial;
    EXPECT_TRUE(ads_->request_of(before)->non_personalised);
    // The player changes their mind from the settings panel.
    ASSERT_TRUE(ga_->ShowPrivacyOptions());
    Run(0.1);
    ASSERT_TRUE(consent_->form_visible());
    consent_->answer_form(true);
    Run(2.0);
    EXPECT_TRUE(ga_->IsPersonalised());
    EXPECT_NE(ga_->interstitial, before) << "the advert requested under the old answer is replaced";
    // The banner is let off the loaded check because it may already be on screen; the line after
    // the loop checks that instead.
    for (eng::AdId id : {ga_->bannerView, ga_->interstitial, ga_->rewarded, ga_->appOpenAd}) {
        EXPECT_TRUE(Loaded(id) || id == ga_->bannerView) << id;
        EXPECT_FALSE(ads_->request_of(id)->non_personalised) << id;
    }
    EXPECT_TRUE(ads_->banner_on_screen() != 0);
    EXPECT_EQ(consent_->answer(), true);
    // The same answer again changes nothing.
    const eng::AdId kept = ga_->interstitial;
    ga_->ShowPrivacyOptions();
    Run(0.1);
    consent_->answer_form(true);
    Run(0.5);
    EXPECT_EQ(ga_->interstitial, kept);
}

TEST_F(GameAdvertTest, PrivacyChoicesStartTheAdvertsAfterAFailedStartUpForm) {
    consentCfg_.required = true;
    Launch();
    // Forced before the first frame, so the start-up form fails and no answer exists. The adverts
    // stay off until the player answers from the settings.
    consent_->force_form_error("form unavailable");
    Run(2.0);
    EXPECT_FALSE(ads_->is_initialized());
    ga_->ShowPrivacyOptions();
    Run(0.1);
    ASSERT_TRUE(consent_->form_visible());
    // Even a refusal starts the adverts, because any answer is enough; it only makes the requests
    // non-personalised.
    consent_->answer_form(false);
    Run(2.0);
    EXPECT_TRUE(ads_->is_initialized());
    EXPECT_TRUE(Loaded(ga_->rewarded));
    EXPECT_TRUE(ads_->request_of(ga_->rewarded)->non_personalised);
}

TEST_F(GameAdvertTest, RewardedRequestWithNothingLoadedChangesNothing) {
    cfg_.fill_rate[int(AdFormat::Rewarded)] = 0;
    LaunchReady();
    // Drops the start-up events, so the count at the end covers this request alone.
    Events();
    int calls = 0;
    ga_->ShowRequestRewardBasedVideo("AddPower", [&] { ++calls; });
    // Twenty seconds leave time for load retries, so a request that was remembered and shown later
    // would be caught.
    Run(20);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(ga_->isLookAD);
    EXPECT_EQ(ga_->awardName, "");
    EXPECT_FALSE(OnScreen());
    EXPECT_EQ(Count(Events(), "Show_Advert"), 0);
}

TEST_F(GameAdvertTest, RewardIsPaidOnceHalfASecondAfterTheLaterReport) {
    // The SDK may report the reward and the close in either order, and the payment must wait for
    // whichever comes second.
    for (bool rewardFirst : {true, false}) {
        SCOPED_TRACE(rewardFirst ? "reward, then close" : "close, then reward");
        TearDown();
        dir_ = temp_dir(rewardFirst ? "reward_first" : "close_first");
        SetUp();
        LaunchReady();
        ASSERT_TRUE(Loaded(ga_->rewarded));
        int calls = 0;
        ga_->ShowRequestRewardBasedVideo("DoubleDrawStar", [&] { ++calls; });
        EXPECT_TRUE(ga_->isLookAD);
        Run(0.1);
        EXPECT_EQ(OnScreen(), AdFormat::Rewarded);
        EXPECT_TRUE(ga_->isShowingAd);
        EXPECT_EQ(eng::time().time_scale, 0);  // frozen while the advert is up

        // First report, then a while, then the second report.
        ASSERT_TRUE(rewardFirst ? ads_->earn_reward() : ads_->close());
        // Two seconds is four times the payment delay, so paying on the first report alone would
        // show here.
        Run(2.0);
        EXPECT_EQ(calls, 0);
        ASSERT_TRUE(rewardFirst ? ads_->close() : ads_->earn_reward());
        Run(1.0 / 60);  // the report is delivered
        // At 0.4 s after the second report nothing is paid yet; 0.2 s later the half second has
        // passed.
        Run(0.4);
        EXPECT_EQ(calls, 0);
        Run(0.2);
        EXPECT_EQ(calls, 1);
        // Long enough to catch a second payment for the same view.
        Run(5);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(eng::time().time_scale, 1);
        EXPECT_EQ(UserData::GetDayLookADSum("DoubleDrawStar"), 1);
        const auto events = Events();
        EXPECT_EQ(Count(events, "Advert_Reward"), 1);
        EXPECT_GE(Count(events, "Ad_Impression_Revenue"), 1);  // paid value reached analytics
        EXPECT_TRUE(Loaded(ga_->rewarded));                    // the next one is loaded
    }
}

TEST_F(GameAdvertTest, ClosingBeforeTheRewardPaysNothingAndCountsNothing) {
    LaunchReady();
    int calls = 0;
    ga_->ShowRequestRewardBasedVideo("Relive_ADs", [&] { ++calls; });
    Run(0.5);
    ASSERT_TRUE(ads_->close());
    // Half a second after the close is still inside the protection; one more second makes 1.5 s
    // and is past it.
    Run(0.5);
    EXPECT_TRUE(ga_->isShowingAd);  // protected for 1 s after the close
    Run(1.0);
    EXPECT_FALSE(ga_->isShowingAd);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(UserData::GetDayLookADSum("Relive_ADs"), 0);
    EXPECT_EQ(Count(Events(), "Advert_Reward"), 0);
    // The next request starts clean: a completed view pays its own callback only.
    Run(1.0);
    // A separate counter, so a callback left over from the abandoned view would show up in the
    // first one.
    int second = 0;
    ga_->ShowRequestRewardBasedVideo("AddPower", [&] { ++second; });
    Run(0.1);
    ads_->earn_reward();
    ads_->close();
    Run(1.0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(GameAdvertTest, FailedLoadsRetryAfterDoublingDelaysUntilOneSucceeds) {
    cfg_.fill_rate[int(AdFormat::Interstitial)] = 0;
    Launch();
    // The time of each failure, read frame by frame.
    std::vector<double> failedAt;
    auto runRecording = [&](double seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            // Comparing the failure count before and after a single frame dates each failure to
            // within one frame.
            const int before = ga_->intersLoodNum;
            eng::app().frame(1.0 / 60);
            if (ga_->intersLoodNum > before) failedAt.push_back(eng::time().time);
        }
    };
    // The delays add up to 190 s, and the extra 5 s cover start-up and the 0.1 s loads. That makes
    // eight failures: the first and one after each delay. A ninth would need another 64 s.
    runRecording(2 + 4 + 8 + 16 + 32 + 64 + 64 + 5);
    ASSERT_EQ(failedAt.size(), 8u);
    // The delay doubles from 2 s and stops growing at 64 s, so the last two gaps are equal.
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    // Each gap is the delay plus the load time, so 2.1 s, 4.1 s and so on. The tolerance of 0.05 s
    // is three frames.
    for (size_t i = 0; i < 7; ++i)
        EXPECT_NEAR(failedAt[i + 1] - failedAt[i], expected[i] + cfg_.load_seconds[1], 0.05) << i;

    // One success resets the count, so the next failure waits 2 s again.
    ads_->force_fill(AdFormat::Interstitial, true);
    // The pending retry may be up to 64 s away, and its load takes another 0.1 s.
    Run(65);
    ASSERT_TRUE(Loaded(ga_->interstitial));
    EXPECT_EQ(ga_->intersLoodNum, 0);
    ads_->force_fill(AdFormat::Interstitial, false);
    // Called directly because an advert that is already loaded does not ask for a new one. The
    // first failure comes after 0.1 s and the second about 2.1 s later; a third would fall outside
    // the 3 s.
    ga_->OnLoad_Interstitial();
    failedAt.clear();
    runRecording(3);
    ASSERT_EQ(failedAt.size(), 2u);
    EXPECT_NEAR(failedAt[1] - failedAt[0], 2 + cfg_.load_seconds[1], 0.05);
}

TEST_F(GameAdvertTest, InterstitialShowsFreezesAndReloads) {
    LaunchReady();
    ASSERT_TRUE(Loaded(ga_->interstitial));
    Events();
    ga_->advertVar = 100;
    ga_->IsShowInterstitial(AdvertOdd::AD_GameWinVar);  // 220 reaches the threshold of 120
    EXPECT_EQ(ga_->advertVar, 0);
    EXPECT_TRUE(ga_->isIntersCool);
    EXPECT_EQ(UserData::GetInterstitialSum(), 1);
    Run(0.1);
    EXPECT_EQ(OnScreen(), AdFormat::Interstitial);
    EXPECT_EQ(eng::time().time_scale, 0);
    ads_->close();
    // Long enough for the close to be reported and the next interstitial to load, which takes 0.1
    // s.
    Run(0.2);
    EXPECT_EQ(eng::time().time_scale, 1);
    EXPECT_TRUE(Loaded(ga_->interstitial));
    const auto events = Events();
    EXPECT_EQ(Count(events, "Show_Interstitial"), 1);
    EXPECT_GE(Count(events, "Ad_Impression_Revenue"), 1);
    // The cool-down refuses the next one even with a full accumulator.
    ga_->advertVar = 500;
    ga_->IsShowInterstitial(10);
    Run(0.2);
    EXPECT_FALSE(OnScreen());
    EXPECT_EQ(UserData::GetInterstitialSum(), 1);
}

TEST_F(GameAdvertTest, OverlayBlocksFurtherInterstitials) {
    LaunchReady();
    // Already above the threshold of 120, so the overlay is certain to appear.
    ga_->advertVar = 300;
    ga_->IsShowInterstitial_UI(10, 1);
    EXPECT_TRUE(ga_->IsOverlayVisible());
    ga_->IsShowInterstitial(10);  // while the overlay is up: refused
    // The refused request would have shown an advert by now. After 1.2 s more the break is over,
    // and the count of one proves that only the overlay's own show went through.
    Run(1.0);
    EXPECT_FALSE(OnScreen());  // still the 2 s break
    EXPECT_EQ(UserData::GetInterstitialSum(), 0);
    Run(1.2);
    EXPECT_EQ(OnScreen(), AdFormat::Interstitial);
    EXPECT_EQ(UserData::GetInterstitialSum(), 1);
    ads_->close();
    Run(2.0);
    EXPECT_FALSE(ga_->IsOverlayVisible());  // the overlay hid itself
}

TEST_F(GameAdvertTest, NoAdsFlagStopsBannerAndInterstitialOnly) {
    // Saved before the launch, so the start-up already sees it. The banner and interstitial ids
    // then stay 0 because neither is ever requested.
    UserData::Store()->set_int("isRemoveADS", 1);
    SetLevel(2);
    Launch();
    Run(1.0);
    EXPECT_EQ(ga_->bannerView, 0);
    EXPECT_EQ(ads_->banner_on_screen(), 0);
    EXPECT_EQ(ga_->interstitial, 0);
    // A full accumulator, so too few points cannot be the reason that no interstitial shows.
    ga_->advertVar = 500;
    ga_->ShowInterstitial(0);
    Run(0.5);
    EXPECT_NE(OnScreen(), AdFormat::Interstitial);
    EXPECT_TRUE(Loaded(ga_->rewarded));
    EXPECT_EQ(OnScreen(), AdFormat::AppOpen);  // the app-open still shows from level 2
}

TEST_F(GameAdvertTest, AppOpenAtStartUpFollowsLevelAndLoadWindow) {
    struct Case {
        const char* name;
        int level;
        double loadSeconds;
        bool shownAtStart;
        bool shownOnResume;
    };
    const Case cases[] = {
        {"level 1", 1, 0.1, false, false},
        {"level 2", 2, 0.1, true, true},  // reloaded after its close, shown again on the resume
        {"loaded too late", 2, 5.0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        dir_ = temp_dir(std::string("appopen_") + c.name);
        SetUp();
        SetLevel(c.level);
        // Set after SetUp and before Launch, because Launch hands the settings to the SDK.
        cfg_.load_seconds[int(AdFormat::AppOpen)] = c.loadSeconds;
        Launch();
        // Waits for the load and one second more: 1.1 s for the quick cases and 6 s for the slow
        // one, whose advert arrives too late to show at start-up.
        Run(c.loadSeconds + 1.0);
        EXPECT_EQ(OnScreen() == AdFormat::AppOpen, c.shownAtStart);
        EXPECT_EQ(eng::time().time_scale, 1);  // an app-open advert neither freezes nor mutes
        if (c.shownAtStart) {
            ads_->close();
            Run(0.1);
            // Closing the start-up advert also closes the loading panel, and exactly once.
            EXPECT_EQ(services_.loadingCloses, 1);
            Run(2.0);  // reloaded; past the 1 s protection
        }
        EXPECT_TRUE(Loaded(ga_->appOpenAd));
        EXPECT_FALSE(OnScreen());
        // Pausing and resuming without a frame in between is enough to count as a return to the
        // game; any advert then appears in the frames that follow.
        eng::app().set_paused(true);
        eng::app().set_paused(false);
        Run(0.1);
        EXPECT_EQ(OnScreen() == AdFormat::AppOpen, c.shownOnResume);
    }
}

TEST_F(GameAdvertTest, ResumeWithinASecondOfAnAdvertShowsNoAppOpen) {
    SetLevel(2);
    cfg_.load_seconds[int(AdFormat::AppOpen)] = 5.0;  // too late for the start-up show
    Launch();
    Run(6.0);
    ASSERT_TRUE(Loaded(ga_->appOpenAd));
    // With no app-open advert at start-up, the protection tested below comes from this rewarded
    // advert alone.
    ga_->ShowRequestRewardBasedVideo("AddPower", [] {});
    Run(0.1);
    ads_->close();
    // The first resume is 0.5 s after the close and is refused. The second comes at 1.6 s,
    // counting both runs in between, and is allowed.
    Run(0.5);
    eng::app().set_paused(true);
    eng::app().set_paused(false);
    Run(0.1);
    EXPECT_FALSE(OnScreen());
    Run(1.0);
    eng::app().set_paused(true);
    eng::app().set_paused(false);
    Run(0.1);
    EXPECT_EQ(OnScreen(), AdFormat::AppOpen);
}

TEST_F(GameAdvertTest, AppOpenShowFailureReachingThirtyStopsTheReloads) {
    // One more failure turns 28 into 29, which still retries, and 29 into 30, which stops.
    for (int before : {28, 29}) {
        SCOPED_TRACE(before);
        TearDown();
        dir_ = temp_dir("appopen_fail_" + std::to_string(before));
        SetUp();
        SetLevel(3);
        cfg_.load_seconds[int(AdFormat::AppOpen)] = 5.0;
        Launch();
        Run(6.0);
        ASSERT_TRUE(Loaded(ga_->appOpenAd));
        // Set directly to stand in for dozens of real failures, each up to 64 s apart.
        ga_->appOpenLoodNum = before;
        ads_->force_fail_show(AdFormat::AppOpen, true);
        // The resume tries to show the loaded advert; the forced failure adds one to the count.
        eng::app().set_paused(true);
        eng::app().set_paused(false);
        // The 64 s delay and the 5 s load end at 69 s, just inside this run.
        Run(70);  // longer than the longest retry delay
        // Below 30 the reload comes after 64 s and its success resets the count; at 30 nothing is asked.
        EXPECT_EQ(ga_->appOpenLoodNum, before + 1 < 30 ? 0 : 30);
        EXPECT_EQ(Loaded(ga_->appOpenAd), before + 1 < 30);
    }
}

TEST_F(GameAdvertTest, DriverForcesOutcomesAndReportsTheScreen) {
    consentCfg_.required = true;
    // The driver gets a function that steps one frame; the other hooks are left empty because
    // these commands do not need them.
    eng::Driver driver({[] { eng::app().frame(1.0 / 60); }, {}, {}, {}});
    RegisterMonetisationDriverCommands(driver);
    std::ostringstream out;
    Launch();
    // Runs before the first frame, so even the first rewarded load fails and the failure count
    // below is at least one.
    driver.execute("ads fill rewarded off", out);
    Run(0.5);
    EXPECT_EQ(driver.state()["ads"]["consent"]["form"], true);
    driver.execute("ads consent accept", out);
    Run(1.0);
    if (OnScreen() == AdFormat::AppOpen) driver.execute("ads close", out);
    Run(1.5);
    nlohmann::json st = driver.state()["ads"];
    EXPECT_EQ(st["loaded"]["interstitial"], true);
    EXPECT_EQ(st["loaded"]["rewarded"], false);  // forced off
    EXPECT_GE(st["failures"]["rewarded"], 1);
    EXPECT_EQ(st["onScreen"], nullptr);

    driver.execute("ads fill rewarded auto", out);
    Run(4.5);  // the next retry (after 2 or 4 s) fills
    ga_->ShowRequestRewardBasedVideo("AddPower", [] {});
    Run(0.1);
    st = driver.state()["ads"];
    EXPECT_EQ(st["onScreen"]["format"], "rewarded");
    EXPECT_EQ(st["isShowingAd"], true);
    EXPECT_EQ(st["isLookAD"], true);
    driver.execute("ads reward", out);
    driver.execute("ads close", out);

    struct Bad {
        const char* line;
        const char* message;
    };
    // Each command must fail with a message containing the given text. The first case relies on
    // the rewarded advert having just been closed, and the consent case on the form having been
    // answered earlier.
    for (const Bad& b :
         {Bad{"ads close", "no advert open"}, Bad{"ads fill video on", "unknown format"},
          Bad{"ads fill banner maybe", "on, off or auto"}, Bad{"ads consent accept", "no consent form"},
          Bad{"ads dance", "unknown subcommand"}}) {
        SCOPED_TRACE(b.line);
        try {
            driver.execute(b.line, out);
            // Reached only when the command did not throw. It records the failure without leaving
            // the loop, so the remaining commands are still tried.
            ADD_FAILURE() << "no error";
        } catch (const eng::DriverError& e) {
            EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
