/*
 * Keeps the player's gold, power, boosters, progress, settings and daily counters as single keys
 * in a preferences store. Values pass through a few typed readers and writers, which supply
 * defaults, report damaged values and cope with an unset store. Some setters chain to others:
 * lowering a booster count raises its usage tally, and writing the unlimited-power countdown
 * stamps the time. FreshData ties these together: it charges the time since that stamp to the
 * countdown and then, on a new date, runs the daily reset.
 */
#include "game/data/user_data.h"

#include <algorithm>
#include <climits>
#include <set>

#include "engine/core/clock.h"
#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/prefs/prefs.h"
#include "game/data/reward_kind.h"
#include "game/data/static_data.h"
#include "game/data/ui_config.h"

namespace {

// What the save store reads and reports to in this run (one per engine context).
struct UserDataRun {
    // Neither pointer is owned: nothing here deletes them, so whoever installs an object must keep
    // it alive until it is replaced.
    eng::PrefsStore* store = nullptr;
    UserDataEvents* events = nullptr;  // the analytics controller
};
UserDataRun& run() {
    return eng::context().slot<UserDataRun>();
}

const char* kStampFormat = "yyyy-MM-dd-HH:mm:ss";

void warn_no_store() {
    static bool warned = false;
    if (!warned) eng::log_error("UserData: no preferences store set; progress is not saved");
    warned = true;
}

// Keys already reported as damaged: reads happen every frame, the warning once per store.
std::set<std::string>& warned_keys() {
    static std::set<std::string> keys;
    return keys;
}
void warn_damaged(const std::string& key, const std::string& what) {
    if (warned_keys().insert(key).second) eng::log_warning("UserData: \"" + key + "\" " + what);
}

}  // namespace

void UserData::SetEvents(UserDataEvents* events) {
    run().events = events;
}
UserDataEvents* UserData::Events() {
    return run().events;
}

void UserData::SetStore(eng::PrefsStore* store) {
    run().store = store;
    warned_keys().clear();
}
eng::PrefsStore* UserData::Store() {
    return run().store;
}

// The store gives back def both for a missing key and for a value of another kind, so a result
// equal to def is ambiguous. has_key rules out the missing key, and a second read with another
// default settles the rest. With def 0, a stored 0 still reads 0 when asked with default 1, while
// a stored text reads 1 and is reported.
int UserData::getInt(const std::string& key, int def) {
    eng::PrefsStore* store = Store();
    if (!store) return def;
    const int v = store->get_int(key, def);
    // A stored value of another kind reads as the default; it is the same as a stored default only when
    // another default reads back too.
    if (v == def && store->has_key(key) && store->get_int(key, def ^ 1) != def)
        warn_damaged(key, "holds a value that is not an integer; read as " + std::to_string(def));
    return v;
}
// A value below min is replaced in the result only; the store keeps it. def is returned without a
// check against min, so callers must pass one that is in range.
int UserData::getIntAtLeast(const std::string& key, int def, int min) {
    const int v = getInt(key, def);
    if (v >= min) return v;
    warn_damaged(key, "holds " + std::to_string(v) + ", below " + std::to_string(min) + "; read as " +
                          std::to_string(def));
    return def;
}
// The sum is formed in long long and then clamped, so INT_MAX + 1 gives 2147483647 and not a
// negative count.
int UserData::SaturatedAdd(int a, int b) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(a) + b, INT_MIN, INT_MAX));
}
float UserData::getFloat(const std::string& key, float def) {
    eng::PrefsStore* store = Store();
    if (!store) return def;
    const float v = store->get_float(key, def);
    if (v == def && store->has_key(key) && store->get_float(key, def + 1) != def)
        warn_damaged(key, "holds a value that is not a number; read as " + std::to_string(def));
    return v;
}
std::string UserData::getString(const std::string& key, const std::string& def) {
    eng::PrefsStore* store = Store();
    if (!store) return def;
    std::string v = store->get_string(key, def);
    if (v == def && store->has_key(key) && store->get_string(key, def + "?") != def)
        warn_damaged(key, "holds a value that is not a text; read as \"" + def + "\"");
    return v;
}
void UserData::setInt(const std::string& key, int v) {
    if (eng::PrefsStore* store = Store())
        store->set_int(key, v);
    else
        warn_no_store();
}
void UserData::setFloat(const std::string& key, float v) {
    if (eng::PrefsStore* store = Store())
        store->set_float(key, v);
    else
        warn_no_store();
}
void UserData::setString(const std::string& key, const std::string& v) {
    if (eng::PrefsStore* store = Store())
        store->set_string(key, v);
    else
        warn_no_store();
}

void UserData::DeleteAll() {
    if (Store()) Store()->delete_all();
}

// ---- Gold ----
int UserData::GetGold() {
    return getInt("Gold", StaticData::startGold);
}
void UserData::SetGold(int n) {
    setInt("Gold", n);
}
void UserData::AddGold(int n) {
    SetGold(SaturatedAdd(GetGold(), n));
    SetGoldSum(n);
}
bool UserData::SubGold(int n) {
    const int gold = GetGold();
    if (gold < n) return false;
    SetGold(gold - n);
    return true;
}
int UserData::GetGoldSum() {
    return getInt("GoldSum", 0);
}
// n is an increment, not the new total: with 200 stored, SetGoldSum(50) writes 250. SubGold never
// lowers this sum.
void UserData::SetGoldSum(int n) {
    setInt("GoldSum", SaturatedAdd(GetGoldSum(), n));
}

// ---- Power ----
int UserData::GetPower() {
    return getInt("PowerNum", StaticData::startPower);
}
void UserData::SetPower(int n) {
    setInt("PowerNum", n);
}
// SetPower has no cap of its own, so a count it left above maxPower drops to maxPower at the next
// AddPower.
void UserData::AddPower(int n) {
    SetPower(std::min(StaticData::maxPower, SaturatedAdd(GetPower(), n)));
}
// The unlimited check comes first: while the countdown runs the call succeeds and PowerNum stays
// as it was, even at 0.
bool UserData::SubPower(int n) {
    if (GetInfinitePower() > 0) return true;
    const int power = GetPower();
    if (power < n) return false;
    SetPower(power - n);
    return true;
}

// ---- Unlimited power ----
float UserData::GetInfinitePower() {
    return getFloat("InfinitePower", 0);
}
// The seconds and the stamp are a pair: the stamp says when the seconds were last true. FreshData
// subtracts the time since the stamp, so a countdown written without a new stamp would be charged
// for the same time twice. With 600 seconds saved at 10:00:00, a resume at 10:05:00 leaves 300.
void UserData::SetInfinitePower(float t) {
    SetTodayTime("InfinitePower");
    setFloat("InfinitePower", t);
}
bool UserData::IsInfinitePower() {
    return GetInfinitePower() > 0;
}
void UserData::AddInfinitePower(float t) {
    SetInfinitePower(std::max(0.0f, GetInfinitePower() + t));
}
void UserData::SubInfinitePower(float t) {
    SetInfinitePower(std::max(0.0f, GetInfinitePower() - t));
}

// ---- Stars ----
int UserData::GetStar() {
    return getInt("Star", 0);
}
void UserData::SetStar(int n) {
    setInt("Star", n);
}
void UserData::AddStar(int n) {
    SetStar(SaturatedAdd(GetStar(), n));
}

// ---- Progress ----
int UserData::GetRecentLevel() {
    // Level numbers start at 1: a level 0 or below would build an empty, unwinnable level.
    return getIntAtLeast("recentlevel", StaticData::startLevel, 1);
}
bool UserData::IsRecentLevel(int n) {
    return n == GetRecentLevel();
}
// The report names the level before the stored one: SetRecentLevel(8) reports a win of "7". It
// goes out on each call while an events object is installed, even if n is already stored.
void UserData::SetRecentLevel(int n) {
    setInt("recentlevel", n);
    if (Events()) Events()->OnStatistic_LevelWin(std::to_string(SaturatedAdd(n, -1)));
}
int UserData::GetNewbieID() {
    return getInt("NewbieID", 1);
}
void UserData::SetNewbieID(int n) {
    setInt("NewbieID", n);
}
void UserData::AddNewbieID(int n) {
    SetNewbieID(SaturatedAdd(GetNewbieID(), n));
}

// ---- Goods models ----
void UserData::SetModel(int id, int n) {
    setInt("Model_" + std::to_string(id), n);
}
// An id without model data defaults to 0 and so reads as locked unless 1 is stored. Only the exact
// value 1 counts as unlocked, for the stored flag and for initNum alike.
bool UserData::IsUnlockModel(int id) {
    const ModelData* m = UI_Config::GetModelData(id);
    return getInt("Model_" + std::to_string(id), m ? m->initNum : 0) == 1;
}
bool UserData::IsUnlockModel(const ModelData& model) {
    return getInt("Model_" + std::to_string(model.id), model.initNum) == 1;
}

// ---- Boosters ----
#define CS_BOOSTER(Name, startField)                                                       \
    int UserData::Get##Name##Num() {                                                       \
        return getInt(#Name "Num", StaticData::startField);                                \
    }                                                                                      \
    void UserData::Set##Name##Num(int n) {                                                 \
        if (n < Get##Name##Num()) SetSub##Name##Sum(SaturatedAdd(GetSub##Name##Sum(), 1)); \
        setInt(#Name "Num", n);                                                            \
    }                                                                                      \
    void UserData::Add##Name##Num(int n) {                                                 \
        Set##Name##Num(SaturatedAdd(Get##Name##Num(), n));                                 \
    }                                                                                      \
    int UserData::GetSub##Name##Sum() {                                                    \
        return getInt("Sub" #Name "Sum", 0);                                               \
    }                                                                                      \
    void UserData::SetSub##Name##Sum(int n) {                                              \
        SetSubPropSum(SaturatedAdd(GetSubPropSum(), 1));                                   \
        setInt("Sub" #Name "Sum", n);                                                      \
    }

// Each use of the macro defines five methods for one booster. The count setter compares before it
// writes, since the old count is gone afterwards. Going from 3 hints to 2 raises SubHintSum by 1,
// and SetSubHintSum in turn raises SubPropSum by 1. A drop from 3 to 1 is still one use, and a
// rise is none.
CS_BOOSTER(Hint, startHintNum)
CS_BOOSTER(CoolTime, startCoolTimeNum)
CS_BOOSTER(Refresh, startRefreshNum)
CS_BOOSTER(Magnet, startMagnetNum)

void UserData::AddBoosterNum(int kind, int n) {
    switch (static_cast<RewardKind>(kind)) {
        case RewardKind::Hint:
            AddHintNum(n);
            break;
        case RewardKind::Refresh:
            AddRefreshNum(n);
            break;
        case RewardKind::Freeze:
            AddCoolTimeNum(n);
            break;
        default:
            break;
    }
}
// The name itself begins with Add, so the adder becomes AddAddLevelTimeNum, while the count's key
// is AddLevelTimeNum.
CS_BOOSTER(AddLevelTime, startAddLevelTimeNum)
#undef CS_BOOSTER

int UserData::GetSubPropSum() {
    return getInt("SubPropSum", 0);
}
void UserData::SetSubPropSum(int n) {
    setInt("SubPropSum", n);
}

// ---- Settings and flags ----
int UserData::GetLang() {
    return getInt("lang", StaticData::defaultLang);
}
void UserData::SetLang(int n) {
    setInt("lang", n);
}
// The stored flag means off: 0 is on and 1 is off, so sound is on until a choice is saved. Shake
// below works the same way.
void UserData::OpenSound() {
    setInt("sound", 0);
}
void UserData::CloseSound() {
    setInt("sound", 1);
}
bool UserData::IsOpenSound() {
    return getInt("sound", 0) == 0;
}
void UserData::OpenShake() {
    setInt("Shake", 0);
}
void UserData::CloseShake() {
    setInt("Shake", 1);
}
bool UserData::IsOpenShake() {
    return getInt("Shake", 0) == 0;
}
void UserData::SetIsRate(int n) {
    setInt("IsRate", n);
}
bool UserData::IsRate() {
    return getInt("IsRate", 0) == 1;
}
bool UserData::IsRemoveADS() {
    return getInt("isRemoveADS", 0) == 1;
}
bool UserData::isCancelLevelTime() {
    return getInt("CancelLevelTime", 0) != 0;
}
void UserData::SetFirstLoginGame() {
    setInt("FirstLoginGame", 1);
}
int UserData::GetFirstLoginGame() {
    return getInt("FirstLoginGame", 0);
}

// ---- Dates and time stamps ----
std::string UserData::GetToday() {
    return getString("today", "");
}
// Tests for a different date, not a later one, so a clock moved back to another day also counts as
// a new day.
bool UserData::IsPassDay() {
    return GetToday() != UI_Config::GetToday();
}
void UserData::SetToday() {
    if (IsPassDay()) setString("today", UI_Config::GetToday());
}
// A stamp that does not parse is replaced in the result only and stays stored until SetTodayTime
// writes over it. The default lies far in the past, so the elapsed time measured from it is very
// long.
std::string UserData::GetTodayTime(const std::string& name) {
    const std::string key = "time_" + name;
    std::string stamp = getString(key, kDefaultStamp);
    if (!eng::DateTime::parse(stamp, kStampFormat)) {
        eng::log_warning("UserData: damaged time stamp under \"" + key + "\" (\"" + stamp + "\"), read as " +
                         kDefaultStamp);
        return kDefaultStamp;
    }
    return stamp;
}
// The countdown comes through here every frame. Skipping the write while the stamp text is
// unchanged keeps that to about one stamp write a second.
void UserData::SetTodayTime(const std::string& name) {
    const std::string key = "time_" + name;
    const std::string now = UI_Config::GetTodayTime();
    if (getString(key, kDefaultStamp) != now) setString(key, now);
}
std::string UserData::GetToday_1(const std::string& name) {
    return getString("today_" + name, kDefaultDay_1);
}
bool UserData::IsPassDay_1(const std::string& name) {
    return GetToday_1(name) != UI_Config::GetToday();
}
void UserData::SetToday_1(const std::string& name) {
    if (IsPassDay_1(name)) setString("today_" + name, UI_Config::GetToday());
}

// ---- Login and daily counters ----
int UserData::GetLoginDays() {
    return getInt("LoginDays", 0);
}
void UserData::SetLoginDays(int n) {
    setInt("LoginDays", n);
}
void UserData::AddLoginDays() {
    const int days = SaturatedAdd(GetLoginDays(), 1);
    SetLoginDays(days);
    if ((days == 3 || days == 5 || days == 7) && Events())
        Events()->OnStatistic_LoginDays(days, GetRecentLevel());
}
int UserData::GetContinuousLoginDays() {
    return getInt("ContinuousLoginDays", 1);
}
void UserData::SetContinuousLoginDays(int d) {
    SetTodayTime("ContinuousLogin");
    setInt("ContinuousLoginDays", d);
}
// The day difference must be taken first, because SetContinuousLoginDays renews the stamp. A
// difference of 0 or 1 extends the streak, so 4 becomes 5; 2 or more starts it again at 1, as does
// the default stamp of a new player.
void UserData::AddContinuousLoginDays() {
    const int days = UI_Config::GetTimeDifference_Days(GetTodayTime("ContinuousLogin"));
    SetContinuousLoginDays(days > 1 ? 1 : SaturatedAdd(GetContinuousLoginDays(), 1));
}
int UserData::GetFirstGame() {
    return getInt("firstGame", 0);
}
void UserData::SetFirstGame() {
    setInt("firstGame", SaturatedAdd(GetFirstGame(), 1));
}
bool UserData::IsFirstGame() {
    return GetFirstGame() == 1;
}
int UserData::GetIsSign() {
    return getInt("isSign", 0);
}
void UserData::SetIsSign(int n) {
    setInt("isSign", n);
}
int UserData::GetFreeRelive() {
    return getInt("FreeRelive", StaticData::freeReliveNum);
}
void UserData::SetFreeRelive(int n) {
    setInt("FreeRelive", n);
}
int UserData::GetFreeDrawGoldNum() {
    return getInt("FreeDrawGoldNum", 0);
}
void UserData::SetFreeDrawGoldNum(int n) {
    setInt("FreeDrawGoldNum", n);
}
float UserData::GetOnlineTime() {
    return getFloat("OnlineTime", 0);
}
void UserData::SetOnlineTime(float t) {
    setFloat("OnlineTime", t);
}
void UserData::ResetOnlineTime() {
    SetOnlineTime(0);
}

// ---- Advert counters ----
int UserData::GetInterstitialSum() {
    return getInt("InterstitialSum", 0);
}
void UserData::SetInterstitialSum(int n) {
    setInt("InterstitialSum", n);
    if (Events()) Events()->OnStatistic_Interstitial_Sum(n);
}
int UserData::GetDayLookADSum(const std::string& name) {
    return getInt("DayLookADSum_" + name, 0);
}
void UserData::SetDayLookADSum(const std::string& name, int n) {
    setInt("DayLookADSum_" + name, n);
}
// The IsStatisticADSum_ value is the number of reports already made today, and a report needs both
// the right stage and the exact count. On the third view c is 3 and s is 0, so "_3" is reported
// and the stage becomes 1; the fourth reports nothing; the fifth reports "_5". The reset precedes
// both reads, so the previous day's numbers do not reach these tests.
void UserData::AddDayLookADSum(const std::string& name) {
    const std::string day = "AD_" + name;
    if (IsPassDay_1(day)) {
        SetIsStatisticADSum(name, 0);
        SetDayLookADSum(name, 0);
        SetToday_1(day);
    }
    const int c = SaturatedAdd(GetDayLookADSum(name), 1);
    const int s = GetIsStatisticADSum(name);
    const char* suffix = (s == 0 && c == 3)    ? "_3"
                         : (s == 1 && c == 5)  ? "_5"
                         : (s == 2 && c == 10) ? "_10"
                                               : nullptr;
    if (suffix) {
        if (Events()) Events()->OnStatistic_LookADSum("LookADSum", name + suffix);
        SetIsStatisticADSum(name, s + 1);
    }
    SetDayLookADSum(name, c);
}
int UserData::GetIsStatisticADSum(const std::string& name) {
    return getInt("IsStatisticADSum_" + name, 0);
}
void UserData::SetIsStatisticADSum(const std::string& name, int n) {
    setInt("IsStatisticADSum_" + name, n);
}
bool UserData::IsStatisticADSum(const std::string& name) {
    return GetIsStatisticADSum(name) > 0;
}
void UserData::AddIsStatisticADSum(const std::string& name) {
    SetIsStatisticADSum(name, SaturatedAdd(GetIsStatisticADSum(name), 1));
}

// ---- Rank list ----
int UserData::GetPlayerRank() {
    // Ranks start at first place; a stored rank below it reads as the start rank.
    if (Store() && Store()->has_key("PlayerRank"))
        return getIntAtLeast("PlayerRank", StaticData::startRank, 1);
    return StaticData::startRank + eng::random().range(0, 100);
}
int UserData::GetPlayerScore() {
    return getInt("PlayerScore", GetStar());
}
// Storing both keys ends two fallbacks: the rank is no longer drawn at random on each read, and
// the score stops following the star total.
void UserData::SetPlayerRankAndScore(int rank, int score) {
    setInt("PlayerRank", rank);
    setInt("PlayerScore", score);
}

// ---- Upkeep ----
void UserData::FreshData() {
    // A clock set back gives a negative elapsed time; it must not lengthen the countdown.
    const int elapsed = std::max(0, UI_Config::GetTimeDifference_Seconds(GetTodayTime("InfinitePower")));
    // elapsed has to be read before this write, which renews the stamp it is measured from.
    SetInfinitePower(std::max(0.0f, GetInfinitePower() - static_cast<float>(elapsed)));
    // SetToday at the end closes this gate, so later calls on the same date skip the block and the
    // daily counters move once per day.
    if (IsPassDay()) {
        SetFreeRelive(StaticData::freeReliveNum);
        AddLoginDays();
        SetFreeDrawGoldNum(0);
        SetFirstGame();
        SetIsSign(0);
        AddContinuousLoginDays();
        SetToday();
    }
}

// The stamp is renewed along with the countdown, so a later FreshData takes off only the time
// since the last frame.
void UserData::OnUpdate_InfinitePower(float dt) {
    SetInfinitePower(std::max(0.0f, GetInfinitePower() - dt));
}
