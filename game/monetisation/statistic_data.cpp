/*
 * Turns what happens in the game into events for the analytics and attribution services, and
 * gathers advert revenue until it is worth reporting. Most events pass through SendBoth, which
 * hands the same triple to both services; while sdks is null the sends do nothing. The once-only
 * flags and the revenue total live in the UserData store, so they carry over from one run to the
 * next. The object registers itself with UserData for as long as it lives.
 */
#include "game/monetisation/statistic_data.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/platform/analytics_sdk.h"
#include "engine/prefs/prefs.h"
#include "game/data/user_data.h"

eng::Ref<StatisticData> StatisticData::instance;

namespace {

const char* const kFirstEventPrefix = "FirstEvent_";
const char* const kRevenueCacheKey = "TaichiTroasCache";
constexpr float kRevenueMark = 0.01f;  // one cent, as the float nearest to it

// A float as the double of its shortest text, so 0.012f reports 0.012 and not 0.012000000104308128.
double float_as_reported(float f) {
    // The shortest text of a float is well below 32 characters, which leaves room for the
    // terminator that strtod needs and to_chars does not write.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    *end = '\0';
    return std::strtod(buf, nullptr);
}

}  // namespace

StatisticData::StatisticData() {
    UserData::SetEvents(this);
}

StatisticData::~StatisticData() {
    // Unregisters only itself: if a newer object was built before this one went away, its
    // registration stays.
    if (UserData::Events() == this) UserData::SetEvents(nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Start-up and send primitives

void StatisticData::start() {
    // Attribution is started first, so that the first-launch event below already has a running
    // service to go to.
    OnAttributionInit();
    if (UserData::IsFirstGame()) OnStatistic_FirstEvent("Game");
}

void StatisticData::OnAttributionInit() {
    if (!sdks) return;
    // start is called only when init reports success.
    if (sdks->attribution().init(appKey, appID_Android)) sdks->attribution().start();
}

void StatisticData::OnAddData_Analytics(const std::string& eventName_1, const std::string& eventName_2,
                                        const std::string& info) {
    if (sdks) sdks->analytics().log_event(eventName_1, {{eventName_2, info}});
}

void StatisticData::OnAddAttributionData(const std::string& eventName_1, const std::string& eventName_2,
                                         const std::string& info) {
    if (sdks) sdks->attribution().log_event(eventName_1, {{eventName_2, info}});
}

void StatisticData::SendBoth(const std::string& eventName_1, const std::string& eventName_2,
                             const std::string& info) {
    OnAddData_Analytics(eventName_1, eventName_2, info);
    OnAddAttributionData(eventName_1, eventName_2, info);
}

// ---------------------------------------------------------------------------------------------------
// Game events

void StatisticData::OnStatistic_FirstEvent(const std::string& name) {
    eng::PrefsStore* store = UserData::Store();
    // The flag is kept per name, for example "FirstEvent_Game". Without a store there is nothing
    // to remember it, so the event goes out on every call.
    const std::string key = kFirstEventPrefix + name;
    if (store && store->get_int(key, 0) == 1) return;
    if (store) store->set_int(key, 1);  // flag first, so a failure later in the send cannot repeat it
    SendBoth("FirstEvent", name, "1");
}

void StatisticData::OnStatistic_LevelWin(const std::string& level) {
    SendBoth("GameWin", "Win", "level_" + level);
    // The milestone check takes its level number from UserData, not from the text passed in.
    OnStatistic_AppointLevelWin(UserData::GetRecentLevel());
}

// Milestones thin out as levels rise: 1 to 20 all count, then even levels up to 100, then
// multiples of 50. So 7, 22 and 150 pass, while 21 and 102 do not.
bool StatisticData::IsAppointLevel(int level) {
    if (level < 1) return false;
    if (level <= 20) return true;
    if (level <= 100) return level % 2 == 0;
    return level % 50 == 0;
}

void StatisticData::OnStatistic_AppointLevelWin(int level) {
    if (!IsAppointLevel(level)) return;
    // The level is part of the event name, so each milestone is an event of its own. The two
    // services receive different values here, which is why this does not go through SendBoth.
    const std::string name = "GameLevel_" + std::to_string(level);
    OnAddData_Analytics(name, "Win", "level");
    OnAddAttributionData(name, "Win", "level_");
}

void StatisticData::OnStatistic_LevelFail(const std::string& level) {
    SendBoth("GameFail", "Fail", "level_" + level);
}

void StatisticData::OnStatistic_Newbie(int step) {
    SendBoth("Newbie_Step_" + std::to_string(step), "step", "1");
}

void StatisticData::OnStatistic_OnClick_Rate() {
    SendBoth("OnClick_Rate", "Rate", "Rate");
}

void StatisticData::OnStatistic_OnClick_Rate(int star) {
    SendBoth("OnClick_Rate", "Rate", "Rate_" + std::to_string(star));
}

void StatisticData::OnStatistic_NoClickStar() {
    SendBoth("OnClick_Rate", "Rate", "NoClickStar");
}

void StatisticData::OnStatistic_LoginDays(int day, int level) {
    SendBoth("LoginDays", "PassLevel", std::to_string(level));
}

void StatisticData::OnStatistic_LookADSum(const std::string& name_1, const std::string& name_2) {
    SendBoth("LookADSum", name_1, name_2);
}

void StatisticData::OnStatistic_OnClick(const std::string& _name) {
    SendBoth("OnClick", "OpenUI", _name);
}

void StatisticData::OnStatistic_OnClick_Button(const std::string& _name) {
    SendBoth("OnClick", "Button", _name);
}

void StatisticData::OnStatistic_Event(const std::string& name_1, const std::string& name_2,
                                      const std::string& _info) {
    // Goes to analytics only, as does the overload below, which files everything under the one
    // event name "Event".
    OnAddData_Analytics(name_1, name_2, _info);
}

void StatisticData::OnStatistic_Event(const std::string& name_1, const std::string& name_2) {
    OnAddData_Analytics("Event", name_1, name_2);
}

// ---------------------------------------------------------------------------------------------------
// Advert events

void StatisticData::OnStatistic_Interstitial() {
    SendBoth("Show_Interstitial", "Interstitial", "1");
    // Relies on the caller having already added this showing to the stored sum.
    OnStatistic_Interstitial_Sum(UserData::GetInterstitialSum());
}

// Steps of 5 up to 100, of 20 up to 300, then of 50: 95, 120 and 350 are marks, while 105 and 310
// are not.
bool StatisticData::IsInterstitialSumMark(int num) {
    if (num < 1) return false;
    if (num <= 100) return num % 5 == 0;
    if (num <= 300) return num % 20 == 0;
    return num % 50 == 0;
}

void StatisticData::OnStatistic_Interstitial_Sum(int num) {
    if (IsInterstitialSumMark(num)) SendBoth("Interstitial_Sum_" + std::to_string(num), "Interstitial", "1");
}

void StatisticData::OnStatistic_Interstitial_FailShow(const std::string& name) {
    SendBoth("Interstitial_FailShow", "Interstitial", name);
}

void StatisticData::OnStatistic_Interstitial_FailLoad(const std::string& name) {
    SendBoth("Interstitial_FailLoad", "Interstitial", name);
}

void StatisticData::OnStatistic_BannerView() {
    SendBoth("Show_BannerView", "BannerView", "1");
}

void StatisticData::OnStatistic_RewardAd_Show(const std::string& name) {
    SendBoth("Show_Advert", "Advert", name);
}

void StatisticData::OnStatistic_RewardAd_PlayComplete(const std::string& name) {
    SendBoth("Advert_Reward", "Advert", name);
}

void StatisticData::OnStatistic_RewardAd_FailShow(const std::string& name) {
    SendBoth("Advert_FailShow", "Advert", name);
}

void StatisticData::OnStatistic_RewardAd_NoAD(const std::string& name) {
    SendBoth("Advert_NoAD", "Advert", name);
}

// ---------------------------------------------------------------------------------------------------
// Paid revenue

std::string StatisticData::FormatRevenue(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    // 15 significant digits, correctly rounded: "d.dddddddddddddde[+-]x".
    char buf[40];
    // The sign is left out here and put back at the end, so the digit loop sees only digits, the
    // point and the exponent.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    // p has stopped at the 'e', so this parses the signed number behind it: "e-02" gives -2.
    const int exponent = std::atoi(p + 1);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    // Trailing zeros were stripped, so only zero itself has no digits left; returning here also
    // keeps a negative zero from becoming "-0".
    if (digits.empty()) return "0";

    const int int_len = exponent + 1;  // digits before the decimal point
    std::string text;
    if (int_len <= 0) {
        const int decimals = -int_len + static_cast<int>(digits.size());
        if (decimals > 339) return "0";  // below the smallest double: cannot happen with 15 digits
        text = "0." + std::string(-int_len, '0') + digits;
    } else if (int_len >= static_cast<int>(digits.size())) {
        // The digits end before the decimal point, so zeros fill the gap: 1200 has digits "12" and
        // int_len 4, giving "12" + "00".
        text = digits + std::string(int_len - digits.size(), '0');
    } else {
        // The point falls inside the digits: 1234.5 has digits "12345" and int_len 4, giving
        // "1234" + "." + "5".
        text = digits.substr(0, int_len) + "." + digits.substr(int_len);
    }
    return value < 0 ? "-" + text : text;
}

float StatisticData::GetTaichiTroasCache() {
    eng::PrefsStore* store = UserData::Store();
    return store ? store->get_float(kRevenueCacheKey, 0.0f) : 0.0f;
}

void StatisticData::SetTaichiTroasCache(float _var) {
    if (eng::PrefsStore* store = UserData::Store()) store->set_float(kRevenueCacheKey, _var);
}

// Reports each payment at once and also adds it to a stored total, which is sent as one event when
// it reaches a cent. The amount arrives in millionths, so 12500 micros become 0.0125.
void StatisticData::OnAdRevenuePaid(const eng::AdValue& adValue) {
    // Whatever currency the network names, the game reports US dollars.
    const double value = static_cast<double>(adValue.micros) * 0.000001;
    if (sdks) {
        sdks->analytics().log_event(
            "Ad_Impression_Revenue",
            {{"ad_platform", adPlatform},
             {"precisionType", std::string(eng::ad_precision_name(adValue.precision))},
             {"value", value},
             {"currency", std::string("USD")},
             // Served without the player's data after a declined consent: "no".
             {"personalised", std::string(adValue.non_personalised ? "no" : "yes")}});
        // Attribution takes the amount as text, and FormatRevenue keeps tiny sums readable: 12
        // micros are sent as "0.000012", not in exponent form.
        sdks->attribution().log_event(
            "af_revenue",
            {{"af_revenue", FormatRevenue(value)}, {"af_currency", "USD"}, {"af_content_type", "Ad"}});
    }
    // With 0.007 stored, a payment of 0.004 gives 0.011: the whole total is reported and counting
    // starts again from 0. A payment of 0.001 would only raise the stored total to 0.008.
    float total = static_cast<float>(value + static_cast<double>(GetTaichiTroasCache()));
    if (total >= kRevenueMark) {
        if (sdks) {
            sdks->analytics().log_event("Total_Ads_Revenue_001", {{"value", float_as_reported(total)},
                                                                  {"currency", std::string("USD")}});
        }
        total = 0;
    }
    // Written on both paths, so the store holds either the sum still below a cent or 0 after a
    // report.
    SetTaichiTroasCache(total);
}
