#pragma once
// The advertising controller (GameAdvert::instance).
//
// Start-up: consent information update, the consent form if one is required, then, when adverts may be
// requested (the question is answered either way, or needs no answer here), the advertising SDK's start and
// at once the app-open sequence; once the SDK is ready the banner, the interstitial and the rewarded advert
// are loaded. Each full-screen kind cycles loading, loaded, showing, closed, loading again; a failed load or
// show reloads after 2, 4, 8, 16, 32, 64, 64 ... seconds (the consecutive failures of that kind, reset by a
// successful load).
//
// A rewarded request pays its callback once, 0.5 s after the later of its two reports (reward earned,
// advert closed), which may arrive in either order; a request that closes without the reward pays
// nothing. While an interstitial or rewarded advert is on screen the game is muted and frozen (time
// scale 0); isShowingAd stays set until 1 s after any full-screen advert closes or fails to show.
// The consent answer decides only whether adverts are personalised: after a decline every advert is
// requested non-personalised. ShowPrivacyOptions (the settings panel) asks again; a changed answer
// reloads the adverts held so none shown later was requested under the old answer.
// Interstitial pacing (the weighted accumulator) lives in advertOdd; its fields are reachable here by
// their own names (advertVar, isIntersCool, ...).
//
// The app gives the component the two SDKs (ads, consent) before it starts; without them nothing loads.
// GameAdvertService is its side of the game's services (rewarded requests, interstitial weights, the
// banner's reserve), over GameAdvert::instance: with no controller no advert is ever available.
// SDK events arrive queued in the frame's update phase, so every handler runs on the main thread.
#include <functional>
#include <string>

#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/platform/ads_sdk.h"
#include "game/monetisation/advert_odd.h"

namespace eng {
class ConsentSdk;
class GameObject;
class Settings;
}  // namespace eng

class AdViews;

class GameAdvert : public eng::Component {
public:
    static eng::Ref<GameAdvert> instance;  // set at creation, reads null once it is destroyed

    // Unit identifiers (from the settings file; LoadSettings).
    static std::string advert_And_1;         // banner
    static std::string advert_And_2;         // interstitial
    static std::string advert_And_3;         // rewarded
    static std::string openAD_And;           // app-open
    static constexpr int adLoadFailSum = 6;  // cap of the retry exponent: at most 2^6 = 64 s
    // Reads "ads.units.*"; a missing key keeps the identifier as it was.
    static void LoadSettings(const eng::Settings& settings);

    // The SDKs, set by the app before start (not owned).
    eng::AdsSdk* ads = nullptr;
    eng::ConsentSdk* consent = nullptr;
    // Resource path of the advert-break overlay template; empty (or no interface toolkit): a plain
    // overlay object is made.
    std::string overlayTemplate = "Prefabs/UI/Ads/AdvertBreak";
    // What the player sees of the SDKs (consent form, house adverts, banner): made at creation under
    // this object when showViews is set and the interface toolkit is there (CreateViews); else nullptr.
    // The views are modal (the consent form covers the screen until answered), so runs that do not
    // answer it keep them off.
    bool showViews = false;
    AdViews* views = nullptr;
    // Makes the views now if they are not there yet; false when they cannot be made.
    bool CreateViews();

    bool isRevenuePaid = true;          // forward paid revenue to analytics
    float delayTime_OpenAD = 0.5f;      // s after the start-up app-open load began
    int isStartShow_OpenADSum = 1;      // launch count from which the start-up app-open runs
    float loodTime_OpenAD = 4.0f;       // s after appOpenAd_LoadTime within which app-open may show
    int opedAD_failLoadSum = 30;        // app-open show failures reaching this stop the reloads
    int opedAD_NoHasTimeLevel = 10000;  // from this level on the loodTime_OpenAD rule is off

    // Current advert of each kind (0: none); destroyed before it is replaced.
    eng::AdId bannerView = 0, interstitial = 0, rewarded = 0, appOpenAd = 0;
    int intersLoodNum = 0, rewardedLoodNum = 0, appOpenLoodNum = 0;  // consecutive failures

    bool isRewardShow = false;     // the reward of the current request was earned
    bool isRewardClose = false;    // the rewarded advert of the current request closed
    std::string awardName;         // award name of the latest rewarded request
    std::function<void()> action;  // reward callback of the latest rewarded request

    // Pacing state (owned by advertOdd, named here as the rest of the game names it).
    AdvertOdd advertOdd;
    float& advertVar = advertOdd.advertVar;
    float& advertOdds = advertOdd.advertOdds;
    bool& isLookAD = advertOdd.isLookAD;
    float& lookTime = advertOdd.lookTime;
    float& intersCoolTime = advertOdd.intersCoolTime;
    bool& isIntersCool = advertOdd.isIntersCool;
    float& curTime = advertOdd.curTime;

    bool isPauseAD = false;                // while set no interstitial is shown (never set by the game)
    eng::GameObject* uiObj = nullptr;      // the advert-break overlay (a child of this object)
    eng::DateTime appOpenAd_LoadTime;      // wall clock: start-up app-open load began, or last resume
    double appOpenAd_LoadRealTime = -1e9;  // the same moment on the unscaled frame clock
    bool isShowingAd = false;              // a full-screen advert is up, and 1 s after it closes

    GameAdvert();
    GameAdvert(const GameAdvert&) = delete;
    GameAdvert& operator=(const GameAdvert&) = delete;

    // "OpenADShowSum": launches on which adverts were allowed.
    static void SetOpenADShowSum(int sum);
    static int GetOpenADShowSum();
    static void AddOpenADShowSum(int n);

    // Shows the consent form again (the settings panel's privacy choices); the new answer replaces the
    // old one. False when there is no consent SDK.
    bool ShowPrivacyOptions();
    // A banner is on screen, or will be asked for: adverts are not removed and the start-up has not
    // stopped short of the SDK (a consent error, or adverts not allowed). The screens keep its space.
    bool IsBannerExpected() const;
    // Adverts are requested personalised (the player accepted, or no consent is needed here).
    bool IsPersonalised() const { return personalised_; }

    // Rewarded request: shows the loaded rewarded advert; the callback runs after a completed view.
    void ShowRequestRewardBasedVideo(const std::string& name, std::function<void()> callback);

    // Pacing entry points.
    void IsShowInterstitial(float var) { advertOdd.IsShowInterstitial(var); }
    void IsShowInterstitial_UI(float var, int type) { advertOdd.IsShowInterstitial_UI(var, type); }
    void IsShowInterstitial_2(float var) { advertOdd.IsShowInterstitial_2(var); }
    void OnUpdate_IntersCool() { advertOdd.OnUpdate_IntersCool(FixedDelta()); }

    // Shows the loaded interstitial if allowed: 0 plain, 1 after the advert-break overlay.
    void ShowInterstitial(int type);

    void OnLoad_Banner();
    void OnCreate_Banner();
    void DestroyBanner();
    void DestroyAllBanner();
    void OnLoad_Interstitial();
    void OnLoad_Reward();
    void OnLoad_AppOpenAD();

    void OnStart();  // the SDK is ready: banner, interstitial, rewarded, then the login weight
    void OnStart_AppOpenAD();
    void OnShow_AppOpenAD();
    bool IsAdAvailable() const;
    void OnAdRevenuePaidEvent(const eng::AdValue& adValue);
    void IsShowAD_True();
    void IsShowAD_False();

    // Report handlers of the rewarded advert (the SDK calls them through its events).
    void OnRewardEarned();
    void OnRewardedClosed();
    void OnGetAward();

    // Seconds before the reload after `failures` consecutive failures: 2^min(adLoadFailSum, failures).
    static float RetryDelay(int failures);

    // The advert-break overlay is on screen.
    bool IsOverlayVisible() const;

protected:
    void on_attach() override { instance = this; }
    void awake() override;
    void start() override;
    void update() override;
    void fixed_update() override;
    void on_application_pause(bool paused) override;
    void on_destroy() override;

private:
    eng::Routine IShowInterstitial(int type);
    eng::Routine IOnGetAward(std::string name, std::function<void()> callback);
    eng::Routine IOnStart_AppOpenAD();
    eng::Routine IIsShowAD_False();

    void OnConsentInfoUpdated(const std::string* error);
    void OnConsentFormDone(const std::string* error);
    void StartSdk();
    void OnPrivacyOptionsDone(const std::string* error);
    // The request every advert is loaded with: non-personalised unless the player accepted.
    eng::AdRequest Request() const;
    static float FixedDelta();
    // Wraps a handler so it runs only while this component lives.
    template <class F>
    auto Guard(F fn);

    eng::RoutineId showAdFalseRoutine_ = 0;
    bool started_ = false;
    bool stopped_ = false;  // the start-up ended before the SDK (no adverts this run)
    bool personalised_ = false;
};

class AdvertService;
// The advertising controller as the game's advert service (installed by the scene builder).
AdvertService& GameAdvertService();
