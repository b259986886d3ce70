#pragma once
// The analytics controller: turns game and advert happenings into named events for the analytics SDK
// and the attribution SDK.
//
// An ordinary event has a name and one text parameter and goes to both SDKs, analytics first; a few go
// to the analytics SDK only. Paid advert revenue is reported in a richer form to both, and every cent
// gathered across reports (cached in the save store as a 32-bit float) triggers a cumulative revenue
// event. The controller keeps no state of its own beyond two save-store entries: the "FirstEvent_"
// flags and the revenue cache "TaichiTroasCache". It checks nothing and retries nothing.
//
// A scene singleton component. The app sets the SDKs and the three settings (attribution key, app id,
// advertising network name) before the component starts; without SDKs every event is dropped.
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/platform/analytics_ad_value.h"
#include "game/data/user_data.h"

namespace eng {
class AnalyticsSdks;
}

class StatisticData : public eng::Component, public UserDataEvents {
public:
    // Set at creation on an object (a controller outside the scene is made the instance by hand); reads
    // null once it is destroyed.
    static eng::Ref<StatisticData> instance;

    // Settings, from the settings file.
    std::string appKey;         // attribution developer key (never logged)
    std::string appID_Android;  // application id given to the attribution SDK
    std::string adPlatform;     // advertising network name reported as "ad_platform"
    eng::AnalyticsSdks* sdks = nullptr;

    StatisticData();  // wires the save store's analytics reports
    ~StatisticData() override;
    StatisticData(const StatisticData&) = delete;
    StatisticData& operator=(const StatisticData&) = delete;

    // Component start: the attribution SDK, then the first-time "Game" event on the first day of play.
    void start() override;
    void OnAttributionInit();

    // Send primitives: one event with one text parameter.
    void OnAddData_Analytics(const std::string& eventName_1, const std::string& eventName_2,
                             const std::string& info);
    void OnAddAttributionData(const std::string& eventName_1, const std::string& eventName_2,
                              const std::string& info);

    // Game events.
    void OnStatistic_FirstEvent(const std::string& name);          // once per installation and name
    void OnStatistic_LevelWin(const std::string& level) override;  // the won level; then the milestone event
    void OnStatistic_AppointLevelWin(int level);                   // milestone levels only
    void OnStatistic_LevelFail(const std::string& level);
    void OnStatistic_Newbie(int step);
    void OnStatistic_OnClick_Rate();
    void OnStatistic_OnClick_Rate(int star);
    void OnStatistic_NoClickStar();
    void OnStatistic_LoginDays(int day, int level) override;  // the day is not part of the event
    void OnStatistic_LookADSum(const std::string& name_1, const std::string& name_2) override;
    void OnStatistic_OnClick(const std::string& _name);
    void OnStatistic_OnClick_Button(const std::string& _name);

    // Analytics SDK only.
    void OnStatistic_Event(const std::string& name_1, const std::string& name_2, const std::string& _info);
    void OnStatistic_Event(const std::string& name_1, const std::string& name_2);

    // Advert events.
    void OnStatistic_Interstitial();                      // then the count milestone with the stored count
    void OnStatistic_Interstitial_Sum(int num) override;  // milestone counts only
    void OnStatistic_Interstitial_FailShow(const std::string& name);
    void OnStatistic_Interstitial_FailLoad(const std::string& name);
    void OnStatistic_BannerView();
    void OnStatistic_RewardAd_Show(const std::string& name);
    void OnStatistic_RewardAd_PlayComplete(const std::string& name);
    void OnStatistic_RewardAd_FailShow(const std::string& name);
    void OnStatistic_RewardAd_NoAD(const std::string& name);

    // Every paid report of any advert kind.
    void OnAdRevenuePaid(const eng::AdValue& adValue);
    float GetTaichiTroasCache();
    void SetTaichiTroasCache(float _var);

    // Milestone rules.
    static bool IsAppointLevel(int level);       // 1..20, even 22..100, then every 50
    static bool IsInterstitialSumMark(int num);  // every 5 to 100, every 20 to 300, then every 50
    // Plain decimal text of a revenue: 15 significant digits, no exponent, no trailing zeros,
    // at most 339 decimals ("0.004", "12", "0.000001").
    static std::string FormatRevenue(double value);

protected:
    void on_attach() override { instance = this; }

private:
    void SendBoth(const std::string& eventName_1, const std::string& eventName_2, const std::string& info);
};
