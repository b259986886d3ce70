#pragma once
// The player's save store: class-level operations over the engine's preferences store.
//
// There is no memory copy: every operation reads or writes the store at once, so a write is seen by the
// next read anywhere and survives a restart. Reads supply their default, so a new player is an empty
// store. The app sets the store with SetStore before anything runs; tests give each case its own store.
// Analytics reports made by some setters go to the UserDataEvents interface the analytics controller
// installs with SetEvents; with none installed nothing is reported. The store and the events belong to
// the run: they are kept in the engine context, so a fresh context (a restart, a test) starts with none.
#include <string>

namespace eng {
class PrefsStore;
}
struct ModelData;

// Analytics reports raised by the save store, implemented by the analytics controller (StatisticData),
// which installs itself with UserData::SetEvents; with none installed nothing is reported.
class UserDataEvents {
public:
    virtual ~UserDataEvents() = default;
    virtual void OnStatistic_LevelWin(const std::string& level) = 0;  // SetRecentLevel
    virtual void OnStatistic_LoginDays(int day, int level) = 0;       // AddLoginDays at 3, 5, 7
    virtual void OnStatistic_Interstitial_Sum(int num) = 0;           // SetInterstitialSum
    virtual void OnStatistic_LookADSum(const std::string& name_1, const std::string& name_2) = 0;
};

class UserData {
public:
    static void SetStore(eng::PrefsStore* store);
    static eng::PrefsStore* Store();
    static void SetEvents(UserDataEvents* events);  // nullptr: none
    static UserDataEvents* Events();

    static constexpr const char* kDefaultStamp = "2011-11-11-00:00:00";  // "time_" default
    static constexpr const char* kDefaultDay_1 = "2017-1-1";             // "today_" default

    // Counters saturate at the int limits instead of wrapping: a + b clamped to [INT_MIN, INT_MAX].
    static int SaturatedAdd(int a, int b);

    // Erases every key (start-up wipe).
    static void DeleteAll();

    // Gold
    static int GetGold();
    static void SetGold(int n);
    static void AddGold(int n);  // also adds n to GoldSum
    static bool SubGold(int n);  // false and no change when Gold < n
    static int GetGoldSum();
    static void SetGoldSum(int n);  // adds n to the stored total

    // Power
    static int GetPower();
    static void SetPower(int n);
    static void AddPower(int n);  // capped at StaticData::maxPower
    static bool SubPower(int n);  // free while unlimited power runs; false when Power < n

    // Unlimited power countdown (seconds)
    static float GetInfinitePower();
    static void SetInfinitePower(float t);  // stamps "InfinitePower" first
    static bool IsInfinitePower();
    static void AddInfinitePower(float t);
    static void SubInfinitePower(float t);

    // Stars
    static int GetStar();
    static void SetStar(int n);
    static void AddStar(int n);

    // Progress
    static int GetRecentLevel();
    static bool IsRecentLevel(int n);
    static void SetRecentLevel(int n);  // reports the level-win event with n - 1
    static int GetNewbieID();
    static void SetNewbieID(int n);
    static void AddNewbieID(int n);

    // Goods model unlock flags ("Model_" + id; default the model's initNum)
    static void SetModel(int id, int n);
    static bool IsUnlockModel(int id);
    static bool IsUnlockModel(const ModelData& model);

    // Boosters: count setters below the current count raise the usage counter by one; usage setters
    // raise SubPropSum by one; adders go through the count setter.
    static int GetHintNum();
    static void SetHintNum(int n);
    static void AddHintNum(int n);
    // Adds to the booster of a kind shared by the chests, fly-ins and purchase panel (RewardKind): 2 hint,
    // 3 refresh, 4 freeze (CoolTime); other kinds are ignored.
    static void AddBoosterNum(int kind, int n);
    static int GetSubHintSum();
    static void SetSubHintSum(int n);
    static int GetCoolTimeNum();
    static void SetCoolTimeNum(int n);
    static void AddCoolTimeNum(int n);
    static int GetSubCoolTimeSum();
    static void SetSubCoolTimeSum(int n);
    static int GetRefreshNum();
    static void SetRefreshNum(int n);
    static void AddRefreshNum(int n);
    static int GetSubRefreshSum();
    static void SetSubRefreshSum(int n);
    static int GetMagnetNum();
    static void SetMagnetNum(int n);
    static void AddMagnetNum(int n);
    static int GetSubMagnetSum();
    static void SetSubMagnetSum(int n);
    static int GetAddLevelTimeNum();
    static void SetAddLevelTimeNum(int n);
    static void AddAddLevelTimeNum(int n);
    static int GetSubAddLevelTimeSum();
    static void SetSubAddLevelTimeSum(int n);
    static int GetSubPropSum();
    static void SetSubPropSum(int n);

    // Settings and flags
    static int GetLang();
    static void SetLang(int n);
    static void OpenSound();
    static void CloseSound();
    static bool IsOpenSound();
    static void OpenShake();
    static void CloseShake();
    static bool IsOpenShake();
    static void SetIsRate(int n);
    static bool IsRate();
    static bool IsRemoveADS();
    static bool isCancelLevelTime();
    static void SetFirstLoginGame();
    static int GetFirstLoginGame();

    // Daily reset date, time stamps and per-name dates
    static std::string GetToday();
    static bool IsPassDay();
    static void SetToday();
    static std::string GetTodayTime(const std::string& name);  // a damaged stamp reads as the default
    static void SetTodayTime(const std::string& name);
    static std::string GetToday_1(const std::string& name);
    static bool IsPassDay_1(const std::string& name);
    static void SetToday_1(const std::string& name);

    // Login and daily counters
    static int GetLoginDays();
    static void SetLoginDays(int n);
    static void AddLoginDays();  // reports at 3, 5 and 7
    static int GetContinuousLoginDays();
    static void SetContinuousLoginDays(int d);  // stamps "ContinuousLogin" first
    static void AddContinuousLoginDays();       // more than one whole day since the stamp: back to 1
    static int GetFirstGame();
    static void SetFirstGame();  // += 1
    static bool IsFirstGame();
    static int GetIsSign();
    static void SetIsSign(int n);
    static int GetFreeRelive();
    static void SetFreeRelive(int n);
    static int GetFreeDrawGoldNum();
    static void SetFreeDrawGoldNum(int n);
    static float GetOnlineTime();
    static void SetOnlineTime(float t);
    static void ResetOnlineTime();

    // Advert counters
    static int GetInterstitialSum();
    static void SetInterstitialSum(int n);  // reports the new sum
    static int GetDayLookADSum(const std::string& name);
    static void SetDayLookADSum(const std::string& name, int n);
    static void AddDayLookADSum(const std::string& name);  // daily count; reports at the 3rd, 5th, 10th
    static int GetIsStatisticADSum(const std::string& name);
    static void SetIsStatisticADSum(const std::string& name, int n);
    static bool IsStatisticADSum(const std::string& name);
    static void AddIsStatisticADSum(const std::string& name);

    // Rank list
    static int GetPlayerRank();   // default startRank + random 0..99, drawn on each read while unset
    static int GetPlayerScore();  // default the star total
    static void SetPlayerRankAndScore(int rank, int score);

    // Upkeep: catch-up of the unlimited-power countdown and the daily reset (on start and each resume).
    static void FreshData();
    // Per frame: the unlimited-power countdown loses dt seconds.
    static void OnUpdate_InfinitePower(float dt);

private:
    // Reads warn once per key about damage: a value of another kind, or one out of its domain.
    static int getInt(const std::string& key, int def);
    static int getIntAtLeast(const std::string& key, int def, int min);  // below min reads as def
    static void setInt(const std::string& key, int v);
    static float getFloat(const std::string& key, float def);
    static void setFloat(const std::string& key, float v);
    static std::string getString(const std::string& key, const std::string& def);
    static void setString(const std::string& key, const std::string& v);
};
