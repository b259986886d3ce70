/*
 * Turns weighted game events and play time into interstitial shows, and pins down when the pacing
 * rule adds, shows, clamps or stays silent. Each test builds a Pacing, sets the accumulator
 * advertVar and the level by hand, feeds events and reads back the recorded shows. Time moves only
 * when a test steps it. A show empties the accumulator and starts the cool-down through
 * OnInterstitialShowing, which the fake show callback has to call itself.
 */
#include "game/monetisation/advert_odd.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The pacing state with a fake controller: the show call records the presentation type and applies
// the state change the real controller makes just before an interstitial appears.
struct Pacing {
    AdvertOdd odd;
    // Level 5 lies in the lowest band, where a sum of 120 is enough to show.
    int level = 5;
    std::vector<int> shows;

    // Both callbacks capture this, so a Pacing has to stay where it was built; a copy would still
    // read and write the first object. The level is read at each call, so a test may change it at
    // any time.
    Pacing() {
        odd.recentLevel = [this] { return level; };
        odd.showInterstitial = [this](int type) {
            shows.push_back(type);
            odd.OnInterstitialShowing();
        };
    }
    // Rounding in the float sum can shift the number of steps by one or so, so the tests stop 0.1
    // s before or after a limit and never exactly on it.
    void fixed_steps(float seconds) {
        for (float t = 0; t < seconds; t += 0.02f) odd.OnUpdate_IntersCool(0.02f);
    }
};

TEST(AdvertOddTest, WeightedEventTable) {
    struct Case {
        const char* what;
        int level;
        float before;
        bool lookWindow;
        bool coolDown;
        float weight;
        bool shown;
        float after;
    };
    // The level 1 and 2 rows end at 500, not 620, so the weight is not even added there. A show
    // does not simply zero the sum: 100 + 120 = 220 leaves 0, but 180 + 120 = 300 leaves 60. The
    // bands in the row names count from one, while GetBand counts from zero.
    const Case cases[] = {
        {"level 1 counts nothing", 1, 500, false, false, 120, false, 500},
        {"level 2 counts nothing", 2, 500, false, false, 120, false, 500},
        {"level 3 is the first to count", 3, 100, false, false, 120, true, 0},
        {"won level at 100 shows, drops to 0", 5, 100, false, false, AdvertOdd::AD_GameWinVar, true, 0},
        {"300 at the show drops to 60", 5, 180, false, false, 120, true, 60},
        {"just below the threshold", 5, 100, false, false, 10, false, 110},
        {"exactly the threshold shows", 5, 110, false, false, 10, true, 0},
        {"a gold icon can be the one", 5, 120, false, false, AdvertOdd::AD_CreateStar, true, 0},
        {"weight 0 never shows", 5, 500, false, false, 0, false, 500},
        {"weight 0 clamps a negative", 5, -30, false, false, 0, false, 0},
        {"negative result is clamped", 5, 30, false, false, AdvertOdd::AD_ShowAD, false, 0},
        {"rewarded view in the window stays negative", 5, 30, true, false, AdvertOdd::AD_ShowAD, false, -30},
        {"nothing shows in the window", 5, 200, true, false, 120, false, 320},
        {"cool-down adds but shows nothing", 5, 200, false, true, 30, false, 230},
        {"band 2 threshold", 8, 100, false, false, 20, true, 0},
        {"band 3 threshold", 12, 100, false, false, 20, true, 0},
    };
    for (const Case& c : cases) {
        // A new Pacing for each row keeps one row's cool-down or look window out of the next.
        Pacing p;
        p.level = c.level;
        p.odd.advertVar = c.before;
        if (c.lookWindow) p.odd.OnLookAdvert();
        p.odd.isIntersCool = c.coolDown;
        p.odd.IsShowInterstitial(c.weight);
        EXPECT_EQ(!p.shows.empty(), c.shown) << c.what;
        EXPECT_FLOAT_EQ(p.odd.advertVar, c.after) << c.what;
    }
}

TEST(AdvertOddTest, BandEdges) {
    // The pairs sit on both sides of each edge, 5 to 6 and 9 to 10; 1000 shows that the last band
    // is open-ended.
    const std::pair<int, int> cases[] = {{3, 0}, {5, 0}, {6, 1}, {9, 1}, {10, 2}, {1000, 2}};
    for (auto [level, band] : cases) EXPECT_EQ(AdvertOdd::GetBand(level), band) << "level " << level;
}

TEST(AdvertOddTest, UiVariantPassesThePresentationTypeAndTheRawVariantOnlyAdds) {
    Pacing p;
    p.odd.advertVar = 150;
    p.odd.IsShowInterstitial_UI(10, 1);
    EXPECT_EQ(p.shows, std::vector<int>{1});

    Pacing raw;
    raw.level = 1;  // no level test either
    raw.odd.advertVar = 150;
    raw.odd.IsShowInterstitial_2(-200);
    EXPECT_FLOAT_EQ(raw.odd.advertVar, -50) << "no clamping";
    // -50 + 500 = 450 is far above the threshold, and still nothing shows.
    raw.odd.IsShowInterstitial_2(500);
    EXPECT_TRUE(raw.shows.empty());
}

TEST(AdvertOddTest, CoolDownBlocksForFortySecondsOfFixedSteps) {
    Pacing p;
    p.odd.advertVar = 100;
    p.odd.IsShowInterstitial(AdvertOdd::AD_GameWinVar);
    ASSERT_EQ(p.shows.size(), 1u);
    EXPECT_TRUE(p.odd.isIntersCool);

    // The show has just emptied the accumulator, so it is refilled to make the cool-down the only
    // thing that can refuse.
    p.odd.advertVar = 200;
    p.fixed_steps(39.9f);
    p.odd.IsShowInterstitial(10);
    EXPECT_EQ(p.shows.size(), 1u) << "still cooling down";
    EXPECT_FLOAT_EQ(p.odd.advertVar, 210);

    // 39.9 + 0.2 s passes the 40 s limit.
    p.fixed_steps(0.2f);
    EXPECT_FALSE(p.odd.isIntersCool);
    p.odd.IsShowInterstitial(0);
    EXPECT_EQ(p.shows.size(), 1u) << "weight 0 after the cool-down still shows nothing";
    p.odd.IsShowInterstitial(AdvertOdd::AD_CreateStar);
    EXPECT_EQ(p.shows.size(), 2u) << "the first non-zero weight after the cool-down shows";
}

TEST(AdvertOddTest, RefusedShowKeepsTheAccumulatorForTheNextWeight) {
    Pacing p;
    bool refuse = true;
    // Replaces the callback set by the constructor. Returning early skips OnInterstitialShowing,
    // so neither the reset nor the cool-down happens and 100 + 30 = 130 is kept.
    p.odd.showInterstitial = [&](int type) {
        if (refuse) return;  // e.g. nothing loaded yet
        p.shows.push_back(type);
        p.odd.OnInterstitialShowing();
    };
    p.odd.advertVar = 100;
    p.odd.IsShowInterstitial(30);
    EXPECT_FLOAT_EQ(p.odd.advertVar, 130);
    refuse = false;
    p.odd.IsShowInterstitial(AdvertOdd::AD_OpenChest);
    EXPECT_EQ(p.shows.size(), 1u);
    EXPECT_FLOAT_EQ(p.odd.advertVar, 0);
}

TEST(AdvertOddTest, LookWindowKeepsANegativeAccumulatorUntilItCloses) {
    Pacing p;
    p.odd.advertVar = 30;
    p.odd.OnLookAdvert();  // the rewarded request
    p.odd.IsShowInterstitial(AdvertOdd::AD_ShowAD);
    EXPECT_FLOAT_EQ(p.odd.advertVar, -30);

    // The same update that runs the cool-down also closes the look window, here between 34.9 and
    // 35.1 s.
    p.fixed_steps(34.9f);
    EXPECT_TRUE(p.odd.isLookAD);
    // Weight 0 works as a probe: it runs the clamping step without changing the sum.
    p.odd.IsShowInterstitial(0);
    EXPECT_FLOAT_EQ(p.odd.advertVar, -30) << "no clamping inside the window";

    p.fixed_steps(0.2f);
    EXPECT_FALSE(p.odd.isLookAD);
    EXPECT_FLOAT_EQ(p.odd.lookTime, 0);
    p.odd.IsShowInterstitial(0);
    EXPECT_FLOAT_EQ(p.odd.advertVar, 0) << "the first event after the window clamps";
}

TEST(AdvertOddTest, GameTimeAddsFromLevelTwoSilently) {
    Pacing p;
    auto play = [&](float seconds, bool showingAd = false) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) p.odd.OnUpdate_TimeAD(1.0f / 60, showingAd);
    };
    p.level = 1;
    play(30);
    EXPECT_FLOAT_EQ(p.odd.advertVar, 0) << "level 1: game time adds nothing";

    p.level = 2;
    play(10, true);
    EXPECT_FLOAT_EQ(p.odd.advertVar, 0) << "nothing while a full-screen advert is on screen";
    // 125 s are 7500 frames. If rounding makes a second take 61 frames, they give 122 points,
    // hence a range and not an exact value.
    play(125);
    EXPECT_GE(p.odd.advertVar, 120) << "about one per second; the excess of each second is dropped";
    EXPECT_LE(p.odd.advertVar, 125);
    EXPECT_TRUE(p.shows.empty()) << "game time never shows by itself";

    p.odd.IsShowInterstitial(AdvertOdd::AD_CreateStar);
    EXPECT_TRUE(p.shows.empty()) << "level 2 weights are not counted";
    // The points gathered at level 2 are already past the threshold, so only the level was holding
    // the show back.
    p.level = 3;
    p.odd.IsShowInterstitial(AdvertOdd::AD_CreateStar);
    EXPECT_EQ(p.shows.size(), 1u) << "on reaching level 3 the first non-zero weight shows at once";
}

}  // namespace
