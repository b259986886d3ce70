/*
 * Checks the advert and consent views against simulated SDKs. The countdown wording is tested on
 * its own, from hand-filled view data with no scene. The other tests build the views from their
 * template and give them pointers to an ads SDK and a consent SDK hooked on the test's app. A test
 * asks an SDK for something, steps frames until the simulated delay has passed, and reads what the
 * views show; button clicks travel the other way and change the SDK's state. Set-up and teardown
 * order matters, because the views point at SDKs that the fixture owns.
 */
#include "game/monetisation/ad_views.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "engine/assets/resources.h"
#include "engine/assets/template.h"
#include "engine/core/app.h"
#include "engine/core/context.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/platform/consent_sdk.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_components.h"
#include "game/services/text_node.h"

using eng::AdFormat;

namespace {

TEST(AdViewsCountdown, LineFollowsTheFormatAndRoundsUp) {
    struct Case {
        AdFormat format;
        double elapsed, duration, closeAfter;
        bool closeVisible, earned;
        const char* text;
    };
    // The seconds left are rounded up: 15 - 0.05 = 14.95 shows 15, and 15 - 14.99 shows 1.
    // Interstitial and app-open adverts count towards closeAfter and not the duration, so 2.5 s
    // into a 5 s advert that closes after 3 shows 1.
    const Case cases[] = {
        {AdFormat::Rewarded, 0, 15, 15, false, false, "Reward in 15 s"},
        {AdFormat::Rewarded, 0.05, 15, 15, false, false, "Reward in 15 s"},  // part of a second left counts
        {AdFormat::Rewarded, 3, 15, 15, false, false, "Reward in 12 s"},     // whole seconds stay whole
        {AdFormat::Rewarded, 14.99, 15, 15, false, false, "Reward in 1 s"},
        {AdFormat::Rewarded, 15, 15, 15, true, true, "Reward earned!"},
        {AdFormat::Interstitial, 0, 5, 3, false, false, "Close in 3 s"},
        {AdFormat::Interstitial, 2.5, 5, 3, false, false, "Close in 1 s"},
        {AdFormat::Interstitial, 3, 5, 3, true, false, ""},  // the button is there: no line
        {AdFormat::AppOpen, 0, 5, 2, false, false, "Close in 2 s"},
    };
    for (const Case& c : cases) {
        eng::HouseAdvertView v;
        v.format = c.format;
        v.elapsed = c.elapsed;
        v.duration = c.duration;
        v.close_visible = c.closeVisible;
        v.reward_earned = c.earned;
        EXPECT_EQ(AdViews::CountdownText(v, c.closeAfter), c.text)
            << eng::ad_format_name(c.format) << " at " << c.elapsed << " s";
    }
}

// The views' template on its canvas over quick simulated SDKs, with frames stepped by hand at 1/60 s.
class AdViewsTest : public ::testing::Test {
protected:
    // Each run's own scene and frame loop (a test may set up again); outlives the SDKs hooked on it.
    std::optional<eng::ContextScope> context_;
    std::unique_ptr<eng::AdsSdk> ads_;
    std::unique_ptr<eng::ConsentSdk> consent_;
    // Not owned: the object lives in the scene, so this must not be used once TearDown has cleared
    // it.
    AdViews* views_ = nullptr;

    void SetUp() override {
        TearDown();  // what an earlier set-up in this test made
        context_.emplace();
        const char* assets = std::getenv("CS_ASSETS_DIR");
        eng::Resources::set_root(assets && *assets ? assets : CS_SOURCE_ASSETS_DIR);
        eng::Templates::clear_cache();
        eng::register_ui_components();
        RegisterServicesComponents();
        // Loads always fill after 0.1 s and showing never fails, so the outcome depends only on
        // the frames a test runs.
        eng::AdSimConfig cfg;
        for (int i = 0; i < eng::ad_format_count; ++i) {
            cfg.load_seconds[i] = 0.1;
            cfg.fill_rate[i] = 1;
            cfg.fail_show_rate[i] = 0;
        }
        ads_ = std::make_unique<eng::AdsSdk>(cfg, 3);
        consent_ = std::make_unique<eng::ConsentSdk>(eng::ConsentConfig{true, 0.1});
        ads_->attach(eng::app());
        consent_->attach(eng::app());
        views_ = CreateAdViews(nullptr);
        ASSERT_NE(views_, nullptr);
        views_->ads = ads_.get();
        views_->consent = consent_.get();
    }
    // Without a context it does nothing, so it may run before the first set-up and again after a
    // test has called it itself.
    void TearDown() override {
        if (!context_) return;
        // The objects first, then the SDKs take their hooks off the test's app, then the context.
        eng::scene().clear();
        ads_.reset();
        consent_.reset();
        context_.reset();
    }
    void Run(double seconds) {
        // Rounds to the nearest whole frame: 0.1 s is 6 frames, 0.2 s is 12 and 3 s is 180.
        const int n = int(seconds * 60 + 0.5);
        for (int i = 0; i < n; ++i) eng::app().frame(1.0 / 60);
    }
    static bool Shown(const eng::GameObject* o) { return o && o->active_in_hierarchy(); }
    // Requires the button to be visible, as a real tap would. A failed ASSERT leaves only this
    // helper, and the calling test carries on.
    static void Click(eng::GameObject* o) {
        ASSERT_TRUE(Shown(o));
        o->get_component<eng::Button>()->click();
    }
    std::string Countdown() const { return views_->m_Countdown_Text->get_component<eng::Text>()->text(); }
    eng::AdId ShowLoaded(AdFormat f) {
        eng::AdId id = ads_->load(f, "unit", {});
        // Twice the 0.1 s load time, so the advert is ready to show. The 0.1 s run after show()
        // counts towards the advert, but rounding up still gives the full figure: 2.9 s left reads
        // 3.
        Run(0.2);
        ads_->show(id);
        Run(0.1);
        return id;
    }
};

TEST_F(AdViewsTest, ConsentButtonsAnswerTheFormAndTheCardGoes) {
    for (bool accept : {true, false}) {
        SetUp();
        consent_->request_info_update({},
                                      [this](const auto&) { consent_->load_and_show_form_if_required({}); });
        EXPECT_FALSE(Shown(views_->m_Consent_Obj)) << "no card before the SDK puts up its form";
        Run(0.3);
        ASSERT_TRUE(Shown(views_->m_Consent_Obj));
        Click(accept ? views_->m_Accept_Btn_Obj : views_->m_Decline_Btn_Obj);
        EXPECT_FALSE(Shown(views_->m_Consent_Obj)) << "accept " << accept;
        EXPECT_EQ(consent_->answer(), accept);
        EXPECT_TRUE(consent_->can_request_ads());
        // Declining does not stop adverts; only personalisation follows the answer.
        EXPECT_EQ(consent_->personalised_ads(), accept);
        TearDown();
    }
}

TEST_F(AdViewsTest, InterstitialClosesOnlyOnceItsCloseButtonShows) {
    ShowLoaded(AdFormat::Interstitial);
    ASSERT_TRUE(Shown(views_->m_House_Obj));
    EXPECT_EQ(Countdown(), "Close in 3 s");
    EXPECT_FALSE(Shown(views_->m_Close_Btn_Obj));
    views_->OnClick_Close_Btn();  // a tap where the button will be: the SDK refuses it
    Run(0.1);
    EXPECT_TRUE(ads_->on_screen());
    // With the two earlier runs the advert has now been up for about 3.2 s, past its 3 s wait.
    Run(3);
    EXPECT_FALSE(Shown(views_->m_Countdown_Obj));
    Click(views_->m_Close_Btn_Obj);
    Run(0.1);
    EXPECT_FALSE(ads_->on_screen());
    EXPECT_FALSE(Shown(views_->m_House_Obj));
}

TEST_F(AdViewsTest, RewardedCountsDownToItsRewardBeforeItCanClose) {
    ShowLoaded(AdFormat::Rewarded);
    EXPECT_EQ(Countdown(), "Reward in 15 s");
    Run(5);
    EXPECT_EQ(Countdown(), "Reward in 10 s");
    EXPECT_FALSE(Shown(views_->m_Close_Btn_Obj));
    Run(10);
    EXPECT_EQ(Countdown(), "Reward earned!");
    Click(views_->m_Close_Btn_Obj);
    Run(0.1);
    EXPECT_FALSE(Shown(views_->m_House_Obj));
}

TEST_F(AdViewsTest, BannerStripOpensItsPageAndThePageCloses) {
    eng::AdId banner = ads_->load(AdFormat::Banner, "unit", {});
    EXPECT_FALSE(Shown(views_->m_Banner_Btn_Obj)) << "no strip while the banner loads";
    Run(0.2);
    ASSERT_TRUE(Shown(views_->m_Banner_Btn_Obj));
    Click(views_->m_Banner_Btn_Obj);
    // No frame runs between the click and these checks, so the views must change within the click
    // itself.
    EXPECT_TRUE(ads_->banner_content_open());
    EXPECT_TRUE(Shown(views_->m_House_Obj));
    EXPECT_TRUE(Shown(views_->m_Close_Btn_Obj)) << "a banner's page can be left at once";
    EXPECT_FALSE(Shown(views_->m_Countdown_Obj));
    Click(views_->m_Close_Btn_Obj);
    EXPECT_FALSE(ads_->banner_content_open());
    EXPECT_FALSE(Shown(views_->m_House_Obj));
    EXPECT_TRUE(Shown(views_->m_Banner_Btn_Obj));
    ads_->destroy(banner);
    Run(0.1);
    EXPECT_FALSE(Shown(views_->m_Banner_Btn_Obj));
}

}  // namespace
