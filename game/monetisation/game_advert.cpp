/*
 * Carries adverts from the player's consent to the payout of a reward. start walks through the
 * consent callbacks to StartSdk, and OnStart then loads the first adverts. Each OnLoad function
 * builds a listener whose handlers drive what follows: a new load, a delayed retry, the
 * isShowingAd flag, the sound and the statistics. The stored advert ids tie these steps together,
 * with 0 meaning that nothing is held. Other game code comes in through the service object at the
 * end, which looks the controller up on each call.
 */
#include "game/monetisation/game_advert.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/consent_sdk.h"
#include "engine/platform/settings.h"
#include "engine/prefs/prefs.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"
#include "game/monetisation/ad_views.h"
#include "game/monetisation/advert_break.h"
#include "game/monetisation/statistic_data.h"
#include "game/services/game_services.h"

eng::Ref<GameAdvert> GameAdvert::instance;
std::string GameAdvert::advert_And_1;  // from the settings file (LoadSettings)
std::string GameAdvert::advert_And_2;  // from the settings file (LoadSettings)
std::string GameAdvert::advert_And_3;  // from the settings file (LoadSettings)
std::string GameAdvert::openAD_And;    // from the settings file (LoadSettings)

namespace {

constexpr const char* kOpenADShowSum = "OpenADShowSum";
constexpr int64_t kAppOpenExpirySeconds = 4 * 3600;  // a loaded app-open advert is good for 4 hours

// Null while no StatisticData exists, so callers test the result before they report anything.
StatisticData* Stat() {
    return StatisticData::instance;
}

}  // namespace

// The wrapper holds a weak reference, so a handler stored in the SDK does not keep the component
// alive, and fn may capture a raw this because it runs only after the check. Call it only once the
// component is owned by a shared pointer: in the constructor weak_from_this would still be empty
// and the handler would never run.
template <class F>
auto GameAdvert::Guard(F fn) {
    // SDK events may be queued when the controller goes away (restart): they must find it gone.
    return [self = weak_from_this(), fn = std::move(fn)](auto&&... args) {
        // The locked pointer also keeps the component alive until fn returns, even if fn brings
        // about its destruction.
        auto sp = self.lock();
        if (!sp || sp->is_destroyed()) return;
        fn(args...);
    };
}

GameAdvert::GameAdvert() {
    // advertOdd decides when an interstitial is due and calls back here to show it. The raw this
    // holds because advertOdd is a member and the controller cannot be copied.
    advertOdd.showInterstitial = [this](int type) { ShowInterstitial(type); };
}

void GameAdvert::LoadSettings(const eng::Settings& s) {
    advert_And_1 = s.get_string("ads.units.banner", advert_And_1);
    advert_And_2 = s.get_string("ads.units.interstitial", advert_And_2);
    advert_And_3 = s.get_string("ads.units.rewarded", advert_And_3);
    openAD_And = s.get_string("ads.units.app_open", openAD_And);
}

// ---- "OpenADShowSum" ----

void GameAdvert::SetOpenADShowSum(int sum) {
    if (auto* store = UserData::Store()) store->set_int(kOpenADShowSum, sum);
}
int GameAdvert::GetOpenADShowSum() {
    // Without a store the count reads 0 and writes are dropped, so it stays at 0 however often one
    // is added.
    auto* store = UserData::Store();
    return store ? store->get_int(kOpenADShowSum, 0) : 0;
}
void GameAdvert::AddOpenADShowSum(int n) {
    SetOpenADShowSum(GetOpenADShowSum() + n);
}

// ---- Lifecycle ----

void GameAdvert::awake() {
    instance = this;
    eng::GameObject* overlay = nullptr;
    if (!overlayTemplate.empty() && eng::ComponentRegistry::has("Canvas") &&
        eng::Templates::exists(overlayTemplate))
        overlay = UI_Config::LoadObj(overlayTemplate, game_object());
    // Catches both a template that cannot be used and a LoadObj that returned nothing, so uiObj is
    // set either way.
    if (!overlay) overlay = eng::GameObject::create("AdvertBreak", game_object());
    if (!overlay->get_component<AdvertBreak>()) overlay->add_component<AdvertBreak>();
    // Must start hidden: IsOverlayVisible takes an active overlay to mean that an interstitial is
    // on its way, and ShowInterstitial would then refuse.
    overlay->set_active(false);
    uiObj = overlay;
    if (showViews) CreateViews();
}

bool GameAdvert::CreateViews() {
    if (!views) views = CreateAdViews(game_object());
    return views != nullptr;
}

void GameAdvert::start() {
    isRewardClose = false;
    isRewardShow = false;
    advertOdd.OnStart();
    if (!consent) {
        eng::log_warning("GameAdvert: no consent SDK; adverts stay off");
        // Each early end of the consent path sets this flag. IsBannerExpected reads it, so the
        // screens do not keep room for a banner that will not come.
        stopped_ = true;
        return;
    }
    eng::ConsentRequest request;
    request.tag_under_age_of_consent = false;
    // The error pointer handed on points into the callback's own argument, so it is valid only
    // during the call and must not be stored.
    consent->request_info_update(request, Guard([this](const std::optional<std::string>& e) {
                                     OnConsentInfoUpdated(e ? &*e : nullptr);
                                 }));
}

void GameAdvert::OnConsentInfoUpdated(const std::string* error) {
    if (error) {
        eng::log_error("Consent information update failed: " + *error);
        stopped_ = true;
        return;
    }
    consent->load_and_show_form_if_required(
        Guard([this](const std::optional<std::string>& e) { OnConsentFormDone(e ? &*e : nullptr); }));
}

void GameAdvert::OnConsentFormDone(const std::string* error) {
    if (error) {
        eng::log_error("Consent form failed: " + *error);
        stopped_ = true;
        return;
    }
    if (!consent->can_request_ads()) {
        stopped_ = true;
        return;
    }
    // Has to be read before StartSdk, because the loads that follow take their personalisation
    // from this field through Request.
    personalised_ = consent->personalised_ads();
    StartSdk();
}

bool GameAdvert::ShowPrivacyOptions() {
    if (!consent) return false;
    consent->show_privacy_options_form(
        Guard([this](const std::optional<std::string>& e) { OnPrivacyOptionsDone(e ? &*e : nullptr); }));
    return true;
}

void GameAdvert::OnPrivacyOptionsDone(const std::string* error) {
    if (error) {
        eng::log_error("Privacy options form failed: " + *error);
        return;
    }
    // Without permission to request adverts, both the old answer and the adverts already held are
    // left as they are.
    if (!consent->can_request_ads()) return;
    const bool was = personalised_;
    personalised_ = consent->personalised_ads();
    if (!started_) {
        StartSdk();  // the first answer came from here (the start-up form failed)
        return;
    }
    if (was == personalised_ || !ads) return;
    // Adverts held were requested under the old answer: request them again under the new one.
    const bool had_banner = bannerView != 0;
    // The banner has to go first: OnLoad_Banner only makes an existing view visible again and
    // would send no new request.
    DestroyBanner();
    if (had_banner) OnLoad_Banner();
    // Loaded or still loading; the one on screen (if any) finishes and reloads when it closes.
    const auto on_screen = ads->on_screen();
    // The OnLoad functions destroy the old id before loading, so calling one for the advert on
    // screen would pull it away from the player. A kind whose id is 0 is skipped too; if a retry
    // is pending, it builds its request when it runs and so picks up the new answer.
    auto held = [&](eng::AdId id) { return id != 0 && (!on_screen || on_screen->id != id); };
    if (held(interstitial)) OnLoad_Interstitial();
    if (held(rewarded)) OnLoad_Reward();
    if (held(appOpenAd)) OnLoad_AppOpenAD();
}

eng::AdRequest GameAdvert::Request() const {
    eng::AdRequest r;
    r.non_personalised = !personalised_;
    return r;
}

bool GameAdvert::IsBannerExpected() const {
    if (!ads) return false;
    if (ads->banner_on_screen()) return true;
    return !UserData::IsRemoveADS() && !stopped_;
}

void GameAdvert::StartSdk() {
    if (!ads || started_) return;
    // Set before initialize so that a second call cannot start the SDK twice. With ads null the
    // function returns earlier and the flag stays false.
    started_ = true;
    stopped_ = false;
    ads->initialize(Guard([this] { OnStart(); }));
    OnStart_AppOpenAD();
}

void GameAdvert::update() {
    advertOdd.OnUpdate_TimeAD(eng::time().delta, isShowingAd);
}

void GameAdvert::fixed_update() {
    OnUpdate_IntersCool();
}

float GameAdvert::FixedDelta() {
    return eng::time().fixed_delta;
}

void GameAdvert::on_application_pause(bool paused) {
    if (paused) return;
    // Both clocks restart before the show attempt. The time window in OnShow_AppOpenAD is
    // therefore measured from the resume: the difference is 0 s here, below the default 4 s, and
    // the rule lets the advert through.
    appOpenAd_LoadTime = eng::clock().now();
    appOpenAd_LoadRealTime = eng::time().unscaled_time;
    OnShow_AppOpenAD();
}

void GameAdvert::on_destroy() {
    if (ads) {
        // Zeroing the ids after the release keeps later code from using or destroying them again.
        for (eng::AdId* id : {&bannerView, &interstitial, &rewarded, &appOpenAd}) {
            if (*id) ads->destroy(*id);
            *id = 0;
        }
    }
}

void GameAdvert::OnStart() {
    OnLoad_Banner();
    intersLoodNum = 0;
    OnLoad_Interstitial();
    rewardedLoodNum = 0;
    OnLoad_Reward();
    IsShowInterstitial(AdvertOdd::AD_LoginVar);
}

// Callers raise their counter first, so the first retry waits 2 s. Three failures give 2^3 = 8 s,
// nine are capped at 2^6 = 64 s, and a negative count is treated as 0, which gives 1 s.
float GameAdvert::RetryDelay(int failures) {
    return std::pow(2.0f, float(std::min(adLoadFailSum, std::max(failures, 0))));
}

void GameAdvert::OnAdRevenuePaidEvent(const eng::AdValue& adValue) {
    if (isRevenuePaid && Stat()) Stat()->OnAdRevenuePaid(adValue);
}

// ---- Banner ----

void GameAdvert::OnLoad_Banner() {
    if (!ads) return;
    // A banner that already exists is shown again without a new request.
    if (bannerView) {
        ads->set_banner_visible(bannerView, true);
        return;
    }
    // Removed adverts stop new banners from being requested; taking down one that exists is the
    // job of DestroyBanner.
    if (UserData::IsRemoveADS()) return;
    OnCreate_Banner();
    eng::AdListener l;
    l.failed_to_load = Guard([this](const eng::AdError&) { OnLoad_Banner(); });
    l.paid = Guard([this](const eng::AdValue& v) { OnAdRevenuePaidEvent(v); });
    l.opened = Guard([] { UI_Config::IsPauseSound_True(); });
    l.closed = Guard([] { UI_Config::IsPauseSound_False(); });
    bannerView = ads->load(eng::AdFormat::Banner, advert_And_1, std::move(l), Request());
}

void GameAdvert::OnCreate_Banner() {
    // The simulated banner view is made by the load itself: bottom of the screen, full width.
    DestroyBanner();
}

void GameAdvert::DestroyBanner() {
    if (ads && bannerView) ads->destroy(bannerView);
    bannerView = 0;
}

void GameAdvert::DestroyAllBanner() {
    DestroyBanner();
}

// ---- Interstitial ----

void GameAdvert::OnLoad_Interstitial() {
    // Tested on every load, so once adverts are removed the cycle ends at the next reload or
    // retry. ShowInterstitial makes the same test for an advert that was loaded before.
    if (!ads || UserData::IsRemoveADS()) return;
    if (interstitial) ads->destroy(interstitial);
    interstitial = 0;
    eng::AdListener l;
    l.loaded = Guard([this] { intersLoodNum = 0; });
    l.failed_to_load = Guard([this](const eng::AdError& e) {
        eng::log_info("Interstitial failed to load: " + e.message);
        if (ads && interstitial) ads->destroy(interstitial);
        // With the id at 0, ShowInterstitial refuses until the retry has put a new advert in
        // place.
        interstitial = 0;
        ++intersLoodNum;
        invoke(RetryDelay(intersLoodNum), [this] { OnLoad_Interstitial(); });
    });
    l.paid = Guard([this](const eng::AdValue& v) { OnAdRevenuePaidEvent(v); });
    l.opened = Guard([this] {
        IsShowAD_True();
        UI_Config::IsPauseSound_True();
    });
    // The reload comes first and replaces the used advert, while isShowingAd stays set for another
    // second through IsShowAD_False.
    l.closed = Guard([this] {
        OnLoad_Interstitial();
        IsShowAD_False();
        UI_Config::IsPauseSound_False();
    });
    l.failed_to_show = Guard([this](const eng::AdError&) {
        if (Stat()) Stat()->OnStatistic_Interstitial_FailShow("1");
        ++intersLoodNum;
        invoke(RetryDelay(intersLoodNum), [this] { OnLoad_Interstitial(); });
        IsShowAD_False();
    });
    // The handlers read the interstitial member when they run, not when they are built. This
    // relies on SDK events being queued: a failure reported from inside load would clear the id,
    // and this assignment would then put the dead one back.
    interstitial = ads->load(eng::AdFormat::Interstitial, advert_And_2, std::move(l), Request());
}

bool GameAdvert::IsOverlayVisible() const {
    return uiObj && uiObj->active_in_hierarchy();
}

void GameAdvert::ShowInterstitial(int type) {
    if (UserData::IsRemoveADS() || isPauseAD || IsOverlayVisible()) return;
    // All conditions are checked before the routine starts, so a refused call costs no cool-down
    // and is not counted.
    if (!ads || !interstitial || !ads->can_show(interstitial) || isIntersCool) return;
    start_routine(IShowInterstitial(type));
}

eng::Routine GameAdvert::IShowInterstitial(int type) {
    // For type 1 the cool-down begins only after the wait, so during those two seconds it is the
    // visible overlay that makes ShowInterstitial turn down a second call.
    if (uiObj && type == 1) {
        uiObj->set_active(true);
        co_await eng::wait(2.0);
    }
    advertOdd.OnInterstitialShowing();  // accumulator down by 240, cool-down starts
    // Must be raised before the statistic below, which reads the stored sum. With 4 stored, this
    // showing makes it 5 and the event for the fifth interstitial goes out now.
    UserData::SetInterstitialSum(UserData::GetInterstitialSum() + 1);
    if (Stat()) Stat()->OnStatistic_Interstitial();
    // The id is read again because it may have changed during the wait, for example through a
    // changed privacy answer.
    if (ads && interstitial) ads->show(interstitial);
}

// ---- Rewarded ----

void GameAdvert::OnLoad_Reward() {
    // Unlike the banner and the interstitial, this load does not look at IsRemoveADS, so players
    // who removed adverts can still earn rewards.
    if (!ads) return;
    if (rewarded) ads->destroy(rewarded);
    rewarded = 0;
    eng::AdListener l;
    l.loaded = Guard([this] { rewardedLoodNum = 0; });
    l.failed_to_load = Guard([this](const eng::AdError& e) {
        eng::log_info("Rewarded ad failed to load: " + e.message);
        if (ads && rewarded) ads->destroy(rewarded);
        rewarded = 0;
        // awardName belongs to the latest request, so it is empty if loading fails before the
        // player has asked for any reward.
        if (Stat()) Stat()->OnStatistic_RewardAd_NoAD(awardName);
        ++rewardedLoodNum;
        invoke(RetryDelay(rewardedLoodNum), [this] { OnLoad_Reward(); });
    });
    l.paid = Guard([this](const eng::AdValue& v) { OnAdRevenuePaidEvent(v); });
    l.impression = Guard([] { eng::log_info("Rewarded ad recorded an impression."); });
    l.clicked = Guard([] { eng::log_info("Rewarded ad was clicked."); });
    l.opened = Guard([this] {
        IsShowAD_True();
        UI_Config::IsPauseSound_True();
    });
    l.closed = Guard([this] { OnRewardedClosed(); });
    l.failed_to_show = Guard([this](const eng::AdError&) {
        if (Stat()) Stat()->OnStatistic_RewardAd_FailShow(awardName);
        ++rewardedLoodNum;
        invoke(RetryDelay(rewardedLoodNum), [this] { OnLoad_Reward(); });
        IsShowAD_False();
    });
    rewarded = ads->load(eng::AdFormat::Rewarded, advert_And_3, std::move(l), Request());
}

void GameAdvert::ShowRequestRewardBasedVideo(const std::string& name, std::function<void()> callback) {
    // On this path the callback is dropped and the state of the previous request stays untouched.
    if (!ads || !rewarded || !ads->can_show(rewarded)) return;  // silently ignored: nothing loaded
    advertOdd.OnLookAdvert();
    if (Stat()) Stat()->OnStatistic_RewardAd_Show(name);
    // An earlier advert closed without a reward leaves isRewardClose true. Without this reset, the
    // reward report of the new advert would find both flags set and pay before the advert had
    // closed.
    isRewardClose = false;
    isRewardShow = false;
    action = std::move(callback);
    awardName = name;
    ads->show(rewarded, Guard([this](const eng::AdReward&) { OnRewardEarned(); }));
}

void GameAdvert::OnRewardEarned() {
    isRewardShow = true;
    OnGetAward();
}

// Whichever of this and OnRewardEarned comes second finds the other's flag set and starts the
// payment; the first call into OnGetAward returns without effect.
void GameAdvert::OnRewardedClosed() {
    OnLoad_Reward();
    IsShowAD_False();
    UI_Config::IsPauseSound_False();
    isRewardClose = true;
    OnGetAward();
}

void GameAdvert::OnGetAward() {
    if (!isRewardClose || !isRewardShow) return;
    // Both reports are in: pay once. The flags are spent so a repeated report cannot pay again, and
    // the request's name and callback travel with the routine so a new request cannot take them.
    isRewardClose = false;
    isRewardShow = false;
    start_routine(IOnGetAward(awardName, std::exchange(action, nullptr)));
}

// Name and callback are taken by value so that they live in the coroutine's frame; references
// could dangle once the wait has suspended it.
eng::Routine GameAdvert::IOnGetAward(std::string name, std::function<void()> callback) {
    co_await eng::wait(0.5);
    UserData::AddDayLookADSum(name);
    if (Stat()) Stat()->OnStatistic_RewardAd_PlayComplete(name);
    IsShowInterstitial(AdvertOdd::AD_ShowAD);
    // Runs last, after the day's count, the statistics and the pacing are up to date, and may be
    // empty if the request came without a callback.
    if (callback) callback();
}

// ---- isShowingAd ----

void GameAdvert::IsShowAD_True() {
    isShowingAd = true;
    // A clear still pending from an earlier advert must not end this one's protection early.
    if (showAdFalseRoutine_) stop_routine(showAdFalseRoutine_);
    showAdFalseRoutine_ = 0;
}

void GameAdvert::IsShowAD_False() {
    // Starts the second afresh: if two adverts end within one second of each other, the flag
    // clears one second after the later one.
    if (showAdFalseRoutine_) stop_routine(showAdFalseRoutine_);
    showAdFalseRoutine_ = start_routine(IIsShowAD_False());
}

eng::Routine GameAdvert::IIsShowAD_False() {
    // Real time, so the delay does not depend on the game's time scale.
    co_await eng::wait_realtime(1.0);
    isShowingAd = false;
    // Forgets the finished routine, so that a later stop is not aimed at an id that has ended.
    showAdFalseRoutine_ = 0;
}

// ---- App-open ----

void GameAdvert::OnStart_AppOpenAD() {
    // Counted before the comparison, so the first launch has a sum of 1 and meets the default
    // threshold of 1. Without a store the sum stays 0 and the start-up advert is not started.
    AddOpenADShowSum(1);
    const int sum = GetOpenADShowSum();
    if (Stat()) Stat()->OnStatistic_Event("OpenApp", "Open", std::to_string(sum));
    if (sum >= isStartShow_OpenADSum) start_routine(IOnStart_AppOpenAD());
}

eng::Routine GameAdvert::IOnStart_AppOpenAD() {
    OnLoad_AppOpenAD();
    appOpenAd_LoadTime = eng::clock().now();
    appOpenAd_LoadRealTime = eng::time().unscaled_time;
    co_await eng::wait(delayTime_OpenAD);
    // Failed loads retry on their own while this waits. An advert ready 3 s after the load began
    // is shown; one ready after 6 s is turned down by the 4 s window in OnShow_AppOpenAD and stays
    // held for a later resume.
    co_await eng::until([this] { return IsAdAvailable(); });
    OnShow_AppOpenAD();
}

void GameAdvert::OnLoad_AppOpenAD() {
    if (!ads) return;
    if (appOpenAd) ads->destroy(appOpenAd);
    appOpenAd = 0;
    eng::AdListener l;
    l.loaded = Guard([this] { appOpenLoodNum = 0; });
    l.failed_to_load = Guard([this](const eng::AdError& e) {
        eng::log_info("App open ad failed to load: " + e.message);
        if (ads && appOpenAd) ads->destroy(appOpenAd);
        appOpenAd = 0;
        ++appOpenLoodNum;
        invoke(RetryDelay(appOpenLoodNum), [this] { OnLoad_AppOpenAD(); });
    });
    l.paid = Guard([this](const eng::AdValue& v) { OnAdRevenuePaidEvent(v); });
    l.opened = Guard([this] { IsShowAD_True(); });  // neither muted nor frozen
    l.closed = Guard([this] {
        OnLoad_AppOpenAD();
        IsShowAD_False();
        GameServices::Current().CloseLoadingPanel();  // the start-up advert covered it
    });
    l.failed_to_show = Guard([this](const eng::AdError&) {
        ++appOpenLoodNum;
        if (appOpenLoodNum < opedAD_failLoadSum)
            invoke(RetryDelay(appOpenLoodNum), [this] { OnLoad_AppOpenAD(); });
    });
    appOpenAd = ads->load(eng::AdFormat::AppOpen, openAD_And, std::move(l), Request());
}

bool GameAdvert::IsAdAvailable() const {
    if (!ads || !appOpenAd || !ads->is_loaded(appOpenAd)) return false;
    // Whole seconds of wall-clock time: an age of 14399 s still counts as available, 14400 s does
    // not.
    const int64_t age = eng::clock().now().to_seconds() - appOpenAd_LoadTime.to_seconds();
    return age < kAppOpenExpirySeconds;
}

void GameAdvert::OnShow_AppOpenAD() {
    const int level = UserData::GetRecentLevel();
    if (level < AdvertOdd::startAppOpenAD_Level) return;
    // With the defaults, 3.9 s after the stored moment passes and 4.0 s is too late. Players at
    // opedAD_NoHasTimeLevel or above skip the window.
    if (level < opedAD_NoHasTimeLevel &&
        eng::time().unscaled_time - appOpenAd_LoadRealTime >= loodTime_OpenAD)
        return;
    // Since the flag outlasts an advert by a second, returning to the game right after closing one
    // does not bring up another.
    if (isShowingAd) return;
    if (ads && appOpenAd && ads->can_show(appOpenAd)) ads->show(appOpenAd);
}

namespace {

// Looks the controller up on every call instead of keeping a pointer. Without one, a rewarded
// request is dropped and its callback does not run.
class GameAdvertLink final : public AdvertService {
public:
    void RequestRewardedVideo(const std::string& awardName, std::function<void()> onReward) override {
        if (GameAdvert::instance)
            GameAdvert::instance->ShowRequestRewardBasedVideo(awardName, std::move(onReward));
    }
    void IsShowInterstitial(float weight) override {
        if (GameAdvert::instance) GameAdvert::instance->IsShowInterstitial(weight);
    }
    float BottomReserve() override { return AdViews::ReservedHeight(); }
};

}  // namespace

AdvertService& GameAdvertService() {
    // Holds no state and lives until the program ends, so the reference stays good when the
    // controller is destroyed and made again.
    static GameAdvertLink service;
    return service;
}
