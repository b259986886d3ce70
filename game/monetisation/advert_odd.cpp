/*
 * Keeps a running weight that events and game time raise, and asks for an interstitial when a
 * weighted event finds it at the threshold. OnUpdate_IntersCool runs down the two timers that hold
 * such requests back. Asking changes no pacing state by itself: the owner has to call
 * OnInterstitialShowing when an advert really starts.
 */
#include "game/monetisation/advert_odd.h"

#include <algorithm>

#include "game/data/user_data.h"

AdvertOdd::AdvertOdd() : recentLevel([] { return UserData::GetRecentLevel(); }) {}

int AdvertOdd::RecentLevel() const {
    return recentLevel ? recentLevel() : 1;
}

int AdvertOdd::GetBand(int level) {
    if (level < AdLevels[0]) return 0;
    if (level < AdLevels[1]) return 1;
    return 2;
}

void AdvertOdd::IsShowInterstitial(float var) {
    IsShowInterstitial_UI(var, 0);
}

// At level 7 with an empty accumulator, a won level adds 120, meets the threshold of 120 and asks
// at once.
void AdvertOdd::IsShowInterstitial_UI(float var, int type) {
    const int level = RecentLevel();
    if (level <= startRecord_AD_Level) return;
    advertVar += var;
    if (isLookAD) return;  // inside the window weights pile up, even below 0
    if (advertVar < 0) advertVar = 0;
    advertOdds = static_cast<float>(AdLevelsShowOdds[GetBand(level)]);
    // A weight of 0 only clamps. The show call refuses during the cool-down; checked here as well so
    // the rule holds whatever the seam does.
    if (var != 0 && advertVar >= advertOdds && !isIntersCool && showInterstitial) showInterstitial(type);
}

void AdvertOdd::IsShowInterstitial_2(float var) {
    advertVar += var;
}

void AdvertOdd::OnUpdate_IntersCool(float fixedDeltaTime) {
    if (AD_IntersCoolTime > 0 && isIntersCool) {
        intersCoolTime += fixedDeltaTime;
        if (intersCoolTime >= AD_IntersCoolTime) {
            intersCoolTime = 0;
            isIntersCool = false;
        }
    }
    if (isLookAD) {
        lookTime -= fixedDeltaTime;
        if (lookTime <= 0) {
            lookTime = 0;
            isLookAD = false;
        }
    }
}

void AdvertOdd::OnUpdate_TimeAD(float deltaTime, bool isShowingAd) {
    if (isShowingAd || !isOpenTimeAD) return;
    if (RecentLevel() < timeADLevel) return;
    curTime += deltaTime;
    if (curTime < 1.0f) return;
    curTime = 0;  // the excess over one second is dropped
    if (timeADType == 0)
        IsShowInterstitial(AD_TimeVar);
    else
        advertVar += AD_TimeVar;
}

void AdvertOdd::OnInterstitialShowing() {
    // The remainder carries over but stops at 0: 300 leaves 60, while 120 leaves 0.
    advertVar = std::max(advertVar - AD_ShowInterstitial, 0.0f);
    intersCoolTime = 0;
    isIntersCool = true;
}

void AdvertOdd::OnLookAdvert() {
    // A second request restarts the window at its full length; it does not add to it.
    isLookAD = true;
    lookTime = AD_ADTimeInterval;
}
