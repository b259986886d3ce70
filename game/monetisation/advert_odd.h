#pragma once
// Interstitial pacing.
//
// Interstitials are not tied to screens. The game reports weighted events (a won level 120, a chest 10,
// a gold icon 0.01, a completed rewarded view -60, ...) and game time adds to one accumulator,
// advertVar. When a non-zero weight arrives while the accumulator has reached the threshold of the
// player's level band, an interstitial is asked for. A 40 s cool-down after each interstitial, a 35 s
// look-advert window after each rewarded request (weights pile up, nothing shows, nothing is clamped)
// and a minimum level complete the rule. Nothing here is stored: the accumulator starts at 0 each run.
//
// The class-wide constants are the tuning; one AdvertOdd instance holds the pacing state and is owned by
// the advertising controller, which fills the two seams: showInterstitial (its own show call, which may
// still refuse) and recentLevel (the save store's recent level).
#include <functional>

class AdvertOdd {
public:
    // Tuning, fixed at class initialisation.
    static constexpr float AD_IntersCoolTime = 40.0f;  // s of cool-down after an interstitial starts
    static constexpr float AD_ADTimeInterval = 35.0f;  // s of look-advert window per rewarded request
    static constexpr int AdLevels[2] = {6, 10};        // bounds of the three level bands
    static constexpr int AdLevelsShowOdds[3] = {120, 120, 120};  // accumulator threshold per band
    static constexpr int startRecord_AD_Level = 2;               // weights count only above this recent level
    static constexpr int startAppOpenAD_Level = 2;               // lowest recent level for app-open adverts
    static constexpr float AD_ShowInterstitial = 240.0f;         // taken off the accumulator per interstitial
    static constexpr float AD_ShowAD = -60.0f;                   // a completed rewarded view
    static constexpr float AD_LoginVar = 0.0f;                   // the advertising SDK has started
    static constexpr bool isOpenTimeAD = true;                   // game time adds to the accumulator
    static constexpr int timeADLevel = 2;                 // lowest recent level at which game time adds
    static constexpr int timeADType = 1;                  // 0: each second is a weighted event; else silent
    static constexpr float AD_TimeVar = 1.0f;             // one second of game time
    static constexpr float AD_GameWinVar = 120.0f;        // a won level
    static constexpr float AD_GameFailVar = 120.0f;       // a failed level
    static constexpr float AD_OpenChest = 10.0f;          // opening a chest
    static constexpr float AD_ReturnGame = 30.0f;         // pause panel closed back to play
    static constexpr float AD_ReturnMain_Pause = 120.0f;  // level left from the pause panel
    static constexpr float AD_RestartGame = 120.0f;       // level restarted from the pause panel
    static constexpr float AD_CloseChest = 10.0f;         // chest claimed
    static constexpr float AD_OpenReliveVar = 10.0f;      // relive panel opened
    static constexpr float AD_CloseReliveVar = 10.0f;     // relive panel closed
    static constexpr float AD_CreateStar = 0.01f;         // one gold icon reaching the gold counter

    // Seams filled by the advertising controller.
    std::function<void(int type)> showInterstitial;  // shows with presentation type; may refuse
    std::function<int()> recentLevel;                // UserData::GetRecentLevel unless replaced

    // Pacing state.
    float advertVar = 0;        // the accumulator
    float advertOdds = 0;       // threshold of the band of the latest weighted event
    bool isLookAD = false;      // look-advert window open
    float lookTime = 10.0f;     // s left in the look-advert window
    float intersCoolTime = 0;   // s since the latest interstitial started
    bool isIntersCool = false;  // cool-down running: no interstitial
    float curTime = 0;          // s gathered towards the next game-time weight

    AdvertOdd();

    // Report a weighted event; may ask for an interstitial (presentation type 0).
    void IsShowInterstitial(float var);
    // The same rule; a due interstitial is asked for with presentation `type` (1: overlay first).
    void IsShowInterstitial_UI(float var, int type);
    // Adds var and nothing else: no level test, no clamping, no show.
    void IsShowInterstitial_2(float var);

    // Every fixed step: the cool-down, then the look-advert window.
    void OnUpdate_IntersCool(float fixedDeltaTime);
    // Every frame: the game-time weight (nothing while a full-screen advert is showing).
    void OnUpdate_TimeAD(float deltaTime, bool isShowingAd);

    // The controller calls this just before an interstitial is actually shown.
    void OnInterstitialShowing();
    // The controller calls this for every rewarded request, completed or not.
    void OnLookAdvert();
    // The controller's start: the accumulator is empty.
    void OnStart() { advertVar = 0; }

    // 0, 1 or 2: the band of a recent level (below 6, 6 to 9, 10 and above).
    static int GetBand(int level);

private:
    int RecentLevel() const;
};
