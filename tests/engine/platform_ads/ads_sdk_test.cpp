/*
 * Steps a simulated adverts SDK by hand and compares the exact order of the events it reports.
 * Calls such as load, show, click and close change state at once, but their events wait for the
 * next update, which delivers them to the listener given at load. The fixture's rates remove
 * chance from the outcome, and single tests then force a failure or bring chance back with a
 * chosen seed. The log is emptied at each check, so every expectation covers one stretch of calls.
 */
#include "engine/platform/ads_sdk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::AdFormat;

// An SDK with quick, always-filling adverts and a log of every event in delivery order.
class AdsSdkTest : public ::testing::Test {
protected:
    // Declared before sdk_, which is constructed from it; members are initialised in declaration
    // order. A fill rate of 1 and a show failure rate of 0 make every load and show succeed unless
    // a test says otherwise.
    eng::AdSimConfig config_ = [] {
        eng::AdSimConfig c;
        for (int i = 0; i < eng::ad_format_count; ++i) {
            c.load_seconds[i] = 0.1;
            c.fill_rate[i] = 1;
            c.fail_show_rate[i] = 0;
        }
        c.house_seconds[int(AdFormat::Rewarded)] = 1.0;
        c.close_after[int(AdFormat::Rewarded)] = 1.0;
        return c;
    }();
    eng::AdsSdk sdk_{config_, 7};
    std::vector<std::string> events_;

    // The callbacks run in a later update, after this function has returned, so the tag is
    // captured by value. Revenue is checked against a half-open range: the minimum may occur, the
    // maximum may not.
    eng::AdListener listener(const std::string& tag) {
        eng::AdListener l;
        auto rec = [this, tag](const std::string& what) {
            return [this, tag, what] { events_.push_back(tag + ":" + what); };
        };
        l.loaded = rec("loaded");
        l.failed_to_load = [this, tag](const eng::AdError&) { events_.push_back(tag + ":failed_to_load"); };
        l.opened = rec("opened");
        l.impression = rec("impression");
        l.clicked = rec("clicked");
        l.paid = [this, tag](const eng::AdValue& v) {
            EXPECT_GE(v.micros, config_.paid_min_micros);
            EXPECT_LT(v.micros, config_.paid_max_micros);
            events_.push_back(tag + ":paid");
        };
        l.closed = rec("closed");
        l.failed_to_show = [this, tag](const eng::AdError&) { events_.push_back(tag + ":failed_to_show"); };
        return l;
    }
    // The small tolerance stops a sum that rounds to just under the target from adding a frame, so
    // run(0.5) is 30 steps.
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) sdk_.update(1.0 / 60);
    }
    // Hands over the events so far and leaves the log empty for the next stretch.
    std::vector<std::string> take() { return std::exchange(events_, {}); }
    using V = std::vector<std::string>;
};

TEST_F(AdsSdkTest, FullScreenAdvertCycleIsDeliveredByUpdateOnly) {
    const eng::AdId id = sdk_.load(AdFormat::Interstitial, "unit-i", listener("i"));
    EXPECT_TRUE(take().empty());  // nothing from inside the call
    run(0.05);
    EXPECT_TRUE(take().empty());  // still loading
    run(0.1);
    EXPECT_EQ(take(), V{"i:loaded"});
    ASSERT_TRUE(sdk_.can_show(id));

    sdk_.show(id);
    EXPECT_TRUE(take().empty());
    ASSERT_TRUE(sdk_.on_screen());
    EXPECT_EQ(sdk_.on_screen()->unit, "unit-i");
    // A step of zero delivers what is waiting without moving any countdown, so time cannot add
    // events of its own.
    sdk_.update(0);
    EXPECT_EQ(take(), (V{"i:opened", "i:impression", "i:paid"}));
    EXPECT_TRUE(sdk_.click());
    EXPECT_TRUE(sdk_.close());
    EXPECT_FALSE(sdk_.on_screen());
    sdk_.update(0);
    EXPECT_EQ(take(), (V{"i:clicked", "i:closed"}));
    // A shown advert is used up.
    EXPECT_FALSE(sdk_.can_show(id));
    // Showing a used advert is not an error at the call; the refusal arrives as an event on the
    // next update.
    sdk_.show(id);
    sdk_.update(0);
    EXPECT_EQ(take(), V{"i:failed_to_show"});
}

TEST_F(AdsSdkTest, ForcedOutcomesOverrideTheRates) {
    sdk_.force_fill(AdFormat::Rewarded, false);
    sdk_.load(AdFormat::Rewarded, "r", listener("r"));
    run(0.2);
    EXPECT_EQ(take(), V{"r:failed_to_load"});

    // Clearing the forced value puts the format back on its configured rate of 1, so the second
    // load fills.
    sdk_.force_fill(AdFormat::Rewarded, std::nullopt);
    sdk_.force_fail_show(AdFormat::Rewarded, true);
    const eng::AdId id = sdk_.load(AdFormat::Rewarded, "r", listener("r"));
    run(0.2);
    sdk_.show(id, [this](const eng::AdReward&) { events_.push_back("reward"); });
    // Two seconds outlast the one-second countdown, so a reward wrongly started by the failed show
    // would have been logged.
    run(2);
    EXPECT_EQ(take(), (V{"r:loaded", "r:failed_to_show"}));  // never opened, never rewarded
    EXPECT_FALSE(sdk_.on_screen());
}

TEST_F(AdsSdkTest, RewardIsEarnedWhenTheCountdownEndsOnUnscaledTime) {
    const eng::AdId id = sdk_.load(AdFormat::Rewarded, "r", listener("r"));
    run(0.2);
    sdk_.show(id, [this](const eng::AdReward&) { events_.push_back("reward"); });
    // Halfway through the 1 s countdown; the next run brings the total to about 1.1 s, past both
    // the reward and the moment the close button appears.
    run(0.5);
    ASSERT_TRUE(sdk_.on_screen());
    EXPECT_FALSE(sdk_.on_screen()->close_visible);
    EXPECT_FALSE(sdk_.tap_close());  // the close button is not there yet
    run(0.6);
    EXPECT_TRUE(sdk_.on_screen()->close_visible);
    EXPECT_EQ(sdk_.on_screen()->countdown(), 0);
    EXPECT_FALSE(sdk_.earn_reward());  // earned once only
    EXPECT_TRUE(sdk_.tap_close());
    sdk_.update(0);
    EXPECT_EQ(take(), (V{"r:loaded", "r:opened", "r:impression", "r:paid", "reward", "r:closed"}));
}

TEST_F(AdsSdkTest, RewardReportedAfterTheCloseStillReachesItsCallback) {
    const eng::AdId id = sdk_.load(AdFormat::Rewarded, "r", listener("r"));
    run(0.2);
    sdk_.show(id, [this](const eng::AdReward&) { events_.push_back("reward"); });
    // Closed before any update, so the countdown has not earned the reward. The callback given to
    // show must therefore outlive both the close and the advert itself; earn_reward then succeeds
    // once.
    sdk_.close();
    sdk_.destroy(id);  // the game reloads on close, dropping the advert object
    EXPECT_TRUE(sdk_.earn_reward());
    EXPECT_FALSE(sdk_.earn_reward());
    sdk_.update(0);
    const V got = take();
    // Only the reward is counted, which leaves open which other events still arrive for the
    // destroyed advert.
    EXPECT_EQ(std::count(got.begin(), got.end(), "reward"), 1);
}

TEST_F(AdsSdkTest, EventsOfADestroyedAdvertAreDropped) {
    const eng::AdId id = sdk_.load(AdFormat::Interstitial, "i", listener("i"));
    sdk_.destroy(id);
    run(0.5);
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(sdk_.exists(id));
}

TEST_F(AdsSdkTest, FillDecisionsRepeatWithTheSeed) {
    auto outcomes = [&](uint64_t seed) {
        eng::AdSimConfig c = config_;
        c.fill_rate[int(AdFormat::Interstitial)] = 0.5;
        eng::AdsSdk sdk(c, seed);
        std::string out;
        for (int i = 0; i < 24; ++i) {
            eng::AdListener l;
            l.loaded = [&] { out += '1'; };
            l.failed_to_load = [&](const eng::AdError&) { out += '0'; };
            sdk.load(AdFormat::Interstitial, "i", l);
            // One second is well past the 0.1 s load time, so each load is decided before the next
            // begins and every pass adds one character.
            sdk.update(1);
        }
        return out;
    };
    EXPECT_EQ(outcomes(42), outcomes(42));
    EXPECT_NE(outcomes(42), outcomes(43));
    const std::string o = outcomes(42);
    // Both outcomes must occur, otherwise the seed comparison could pass on a rate that had no
    // effect.
    EXPECT_NE(o.find('0'), std::string::npos);
    EXPECT_NE(o.find('1'), std::string::npos);
}

TEST_F(AdsSdkTest, BannerShowsOnLoadAndItsClickOpensContent) {
    const eng::AdId id = sdk_.load(AdFormat::Banner, "b", listener("b"));
    EXPECT_EQ(sdk_.banner_on_screen(), 0);
    run(0.2);
    EXPECT_EQ(sdk_.banner_on_screen(), id);
    EXPECT_FALSE(sdk_.can_show(id));  // not a full-screen advert
    // For a banner, opened follows the click, as the content it leads to covers the game; a
    // full-screen advert reports opened when shown. close() here ends that content and leaves the
    // banner loaded.
    EXPECT_TRUE(sdk_.click());
    EXPECT_TRUE(sdk_.close());
    sdk_.update(0);
    EXPECT_EQ(take(), (V{"b:loaded", "b:impression", "b:paid", "b:clicked", "b:opened", "b:closed"}));
    sdk_.set_banner_visible(id, false);
    EXPECT_EQ(sdk_.banner_on_screen(), 0);
}

TEST_F(AdsSdkTest, BannerThatFailsTriesAgainByItself) {
    sdk_.config().banner_retry_seconds = 1;
    sdk_.force_fill(AdFormat::Banner, false);
    const eng::AdId id = sdk_.load(AdFormat::Banner, "b", listener("b"));
    run(0.2);
    EXPECT_EQ(take(), V{"b:failed_to_load"});
    // Lifted before the retry is due: the first load fails at about 0.1 s and the 1 s wait ends at
    // about 1.1 s. This run reaches 1.2 s, and the next leaves time for the second load to finish.
    sdk_.force_fill(AdFormat::Banner, std::nullopt);
    run(1.0);  // the retry is decided now, and fills
    run(0.2);
    EXPECT_EQ(take(), (V{"b:loaded", "b:impression", "b:paid"}));
    EXPECT_EQ(sdk_.banner_on_screen(), id);
}

}  // namespace
