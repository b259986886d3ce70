/*
 * Pins down how UserData stores and changes the player's progress: counters, currencies, daily
 * reset, countdowns and the events they send. The accessors are static, so cases steer them
 * through what the fixture provides: store for the raw saved keys, setClock for the current time
 * and events for the callbacks. A typical case puts a value in place, moves the clock, calls an
 * upkeep step such as FreshData and reads the result back. Order matters where a setter also saves
 * the current time, because later calls measure from that stamp; there the clock is set before the
 * value.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"

#include "data_fixture.h"
#include "game/data/ui_config.h"

namespace {

using UserDataTest = DataTest;

// ---- Booster family rule ----

struct BoosterOps {
    const char* name;
    // Plain function pointers are enough because the UserData accessors are static.
    int (*get)();
    void (*set)(int);
    void (*add)(int);
    int (*getSub)();
    // The names under which the values are saved. Reading them straight from the store shows that
    // a value was really written, and that renaming a key would lose existing saves.
    const char* countKey;
    const char* subKey;
};

// A booster listed here goes through both the use-counting rule and the overflow checks below.
const BoosterOps kBoosters[] = {
    {"Hint", UserData::GetHintNum, UserData::SetHintNum, UserData::AddHintNum, UserData::GetSubHintSum,
     "HintNum", "SubHintSum"},
    {"CoolTime", UserData::GetCoolTimeNum, UserData::SetCoolTimeNum, UserData::AddCoolTimeNum,
     UserData::GetSubCoolTimeSum, "CoolTimeNum", "SubCoolTimeSum"},
    {"Refresh", UserData::GetRefreshNum, UserData::SetRefreshNum, UserData::AddRefreshNum,
     UserData::GetSubRefreshSum, "RefreshNum", "SubRefreshSum"},
    {"Magnet", UserData::GetMagnetNum, UserData::SetMagnetNum, UserData::AddMagnetNum,
     UserData::GetSubMagnetSum, "MagnetNum", "SubMagnetSum"},
    {"AddLevelTime", UserData::GetAddLevelTimeNum, UserData::SetAddLevelTimeNum, UserData::AddAddLevelTimeNum,
     UserData::GetSubAddLevelTimeSum, "AddLevelTimeNum", "SubAddLevelTimeSum"},
};

TEST_F(UserDataTest, BoosterCountsOnlyLoweringsAsUses) {
    for (const auto& b : kBoosters) {
        SCOPED_TRACE(b.name);
        // SubPropSum is shared by all boosters. Without a clean store the second booster would
        // start from the 2 uses left by the first, and its default of 3 could not be seen either.
        store->delete_all();
        EXPECT_EQ(b.get(), 3);  // every booster starts at 3
        b.set(5);               // raising: no use
        EXPECT_EQ(b.getSub(), 0);
        EXPECT_EQ(UserData::GetSubPropSum(), 0);
        b.set(0);  // a drop of 5 is one use
        EXPECT_EQ(b.get(), 0);
        EXPECT_EQ(b.getSub(), 1);
        EXPECT_EQ(UserData::GetSubPropSum(), 1);
        b.add(-1);  // a negative add is a use, even below zero
        EXPECT_EQ(b.get(), -1);
        EXPECT_EQ(b.getSub(), 2);
        b.add(2);
        EXPECT_EQ(b.getSub(), 2);
        EXPECT_EQ(UserData::GetSubPropSum(), 2);
        // The count went 3, 5, 0, -1, 1 with two lowerings. The fallback of -99 cannot be mistaken
        // for a real result, so a key that was never written shows up.
        EXPECT_EQ(store->get_int(b.countKey, -99), 1);
        EXPECT_EQ(store->get_int(b.subKey, -99), 2);
    }
}

TEST_F(UserDataTest, SubPropSumCountsUsesAcrossBoosters) {
    // From the default of 3 these lower the counts by 3, 1 and 1. The sum is 3 and not 5, because
    // it counts lowerings and not units.
    UserData::SetHintNum(0);
    UserData::AddRefreshNum(-1);
    UserData::SetCoolTimeNum(2);
    EXPECT_EQ(UserData::GetSubPropSum(), 3);
    EXPECT_EQ(UserData::GetSubMagnetSum(), 0);
}

// ---- Currencies ----

TEST_F(UserDataTest, GoldSumFollowsEveryAddIncludingNegative) {
    UserData::AddGold(50);
    UserData::AddGold(-10);
    EXPECT_EQ(UserData::GetGold(), 40);
    EXPECT_EQ(UserData::GetGoldSum(), 40);
    UserData::SetGold(7);  // a plain set is not income
    EXPECT_EQ(UserData::GetGoldSum(), 40);
}

TEST_F(UserDataTest, SubGoldRefusesWithoutChange) {
    UserData::SetGold(99);
    EXPECT_FALSE(UserData::SubGold(100));
    EXPECT_EQ(UserData::GetGold(), 99);
    // Spending the exact balance is allowed; only an amount above it is refused, and then nothing
    // is taken.
    EXPECT_TRUE(UserData::SubGold(99));
    EXPECT_EQ(UserData::GetGold(), 0);
}

TEST_F(UserDataTest, PowerIsCappedAndFreeDuringUnlimitedPower) {
    UserData::SetPower(4);
    // 4 + 3 would be 7; the cap holds it at 5.
    UserData::AddPower(3);
    EXPECT_EQ(UserData::GetPower(), 5);

    UserData::SetPower(0);
    EXPECT_FALSE(UserData::SubPower(1));
    UserData::SetInfinitePower(0.5f);
    // While the countdown is above 0, SubPower agrees without taking anything, even at 0 power.
    // Once it has run out, the same call is refused again.
    EXPECT_TRUE(UserData::SubPower(1));
    EXPECT_EQ(UserData::GetPower(), 0);
    UserData::OnUpdate_InfinitePower(0.6f);  // the countdown runs out and stops at 0
    EXPECT_FLOAT_EQ(UserData::GetInfinitePower(), 0);
    EXPECT_FALSE(UserData::SubPower(1));
}

// ---- First start ----

TEST_F(UserDataTest, FirstStartLeavesExactlyTheNewPlayerKeys) {
    auto config = std::make_shared<UI_Config>();  // shared: the start-up makes it the instance
    // Set before the start-up so that the language saved on a first start does not depend on the
    // machine that runs the test.
    UI_Config::deviceLanguage = "English";
    ASSERT_TRUE(config->OnStartup()) << config->StartupError()->text();
    config->OnUpkeep();

    const auto entries = store->entries();
    std::map<std::string, eng::PrefValue> got(entries.begin(), entries.end());
    // Stamps join date and time with a hyphen, while setClock takes a space between them. The two
    // forms are not interchangeable: a stamp with a space counts as damaged.
    const std::string stamp = "2024-03-07-10:00:00";
    const std::map<std::string, eng::PrefValue> want = {
        {"lang", 1},
        {"time_power", stamp},
        {"FirstLoginGame", 1},
        {"time_InfinitePower", stamp},
        {"InfinitePower", 0.0f},
        {"FreeRelive", 5},
        {"LoginDays", 1},
        {"FreeDrawGoldNum", 0},
        {"firstGame", 1},
        {"isSign", 0},
        {"time_ContinuousLogin", stamp},
        {"ContinuousLoginDays", 1},
        {"today", std::string("2024-03-07")},
    };
    // Comparing the whole map also catches keys that should not be there. Gold and the boosters
    // are missing from it because reading a default does not save it.
    EXPECT_EQ(got, want);
    EXPECT_TRUE(UserData::IsFirstGame());
}

TEST_F(UserDataTest, SecondStartSameDayDoesNotResetAgain) {
    UserData::FreshData();
    UserData::SetFreeRelive(2);
    // One second before midnight: the date decides, not the hours that have passed.
    setClock("2024-03-07 23:59:59");
    UserData::FreshData();
    EXPECT_EQ(UserData::GetFreeRelive(), 2);
    EXPECT_EQ(UserData::GetLoginDays(), 1);
}

TEST_F(UserDataTest, DailyResetRunsOnNewDateAndOnClockSetBack) {
    UserData::FreshData();
    UserData::SetFreeRelive(0);
    UserData::SetFreeDrawGoldNum(10);
    UserData::SetIsSign(1);
    for (const char* when : {"2024-03-08 00:00:00", "2024-03-07 12:00:00"}) {  // next day; clock set back
        SCOPED_TRACE(when);
        setClock(when);
        // The previous reset filled this up to 5, so it is emptied again to make the next reset
        // visible.
        UserData::SetFreeRelive(0);
        UserData::FreshData();
        EXPECT_EQ(UserData::GetFreeRelive(), 5);
        EXPECT_EQ(UserData::GetFreeDrawGoldNum(), 0);
        EXPECT_EQ(UserData::GetIsSign(), 0);
        EXPECT_EQ(UserData::GetToday(), UI_Config::GetToday());
    }
    // The first FreshData counted one day and the two changes of date one each. Setting the clock
    // back counts as well, since the saved date only has to differ from today's.
    EXPECT_EQ(UserData::GetLoginDays(), 3);
    EXPECT_EQ(UserData::GetFirstGame(), 3);
}

// ---- Consecutive days ----

TEST_F(UserDataTest, ConsecutiveDaysCountWholeDaysSinceTheLastStamp) {
    struct Case {
        const char* next;
        int want;
    };
    // All cases start from 23:00 on 1 March with a streak of 2, so 3 means it went on and 1 that
    // it began anew. Elapsed time is cut to whole days, and up to 1 continues: 47:59:59 is still
    // 1, 48:00:00 is 2. The case on the same day also gives 3, so keeping this to one call a day
    // is up to the caller.
    const Case cases[] = {
        {"2024-03-02 23:30:00", 3},  // 24.5 h: 1 whole day
        {"2024-03-03 01:00:00", 3},  // 26 h, day 2 skipped: still 1 whole day, streak goes on
        {"2024-03-03 22:59:59", 3},  // just under 48 h
        {"2024-03-03 23:00:00", 1},  // 48 h: 2 whole days
        {"2024-03-03 23:30:00", 1},  // 48.5 h
        {"2024-03-01 23:00:30", 3},  // same day, a few seconds later
        {"2024-02-28 23:00:00", 3},  // clock set back: negative days count as "not more than 1"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        setClock("2024-03-01 23:00:00");
        // This also saves the current time as the stamp, which is why the clock is set first. The
        // call after the second setClock measures from it.
        UserData::SetContinuousLoginDays(2);
        setClock(c.next);
        UserData::AddContinuousLoginDays();
        EXPECT_EQ(UserData::GetContinuousLoginDays(), c.want);
    }
}

TEST_F(UserDataTest, TimeDifferenceTruncatesTowardZero) {
    setClock("2024-03-07 10:00:00");
    EXPECT_EQ(UI_Config::GetTimeDifference_Seconds("2024-03-07-09:59:00"), 60);
    EXPECT_EQ(UI_Config::GetTimeDifference("2024-03-07-10:01:00"), -60);
    EXPECT_EQ(UI_Config::GetTimeDifference_Days("2024-03-06-10:00:01"), 0);
    EXPECT_EQ(UI_Config::GetTimeDifference_Days("2024-03-06-10:00:00"), 1);
    // Rounding down would give -1 here and -2 for the next line, which lies 47 hours ahead.
    // Cutting toward zero gives 0 and -1.
    EXPECT_EQ(UI_Config::GetTimeDifference_Days("2024-03-08-09:00:00"), 0);  // -23 h
    EXPECT_EQ(UI_Config::GetTimeDifference_Days("2024-03-09-09:00:00"), -1);
}

// ---- Damaged saves ----

TEST_F(UserDataTest, DamagedTimeStampReadsAsTheDefaultStamp) {
    // In order: empty, no date at all, a month that does not exist, a space where the hyphen
    // belongs, and a day that February lacks even in a leap year. The last one shows that the
    // calendar is checked and not just the pattern.
    for (const char* bad :
         {"", "yesterday", "2024-13-01-00:00:00", "2024-03-07 10:00:00", "2024-02-30-00:00:00"}) {
        SCOPED_TRACE(bad);
        store->set_string("time_ContinuousLogin", bad);
        store->set_string("time_InfinitePower", bad);
        // 100 seconds are left on the countdown so that FreshData has something to use up; from 0
        // the check below would pass without any catching up.
        store->set_float("InfinitePower", 100);
        EXPECT_EQ(UserData::GetTodayTime("ContinuousLogin"), UserData::kDefaultStamp);
        // The stamp lies years back: the streak restarts and the countdown is used up.
        UserData::AddContinuousLoginDays();
        EXPECT_EQ(UserData::GetContinuousLoginDays(), 1);
        UserData::FreshData();
        EXPECT_FLOAT_EQ(UserData::GetInfinitePower(), 0);
    }
    EXPECT_EQ(UI_Config::GetTimeDifference_Seconds("garbage"),
              UI_Config::GetTimeDifference_Seconds(UserData::kDefaultStamp));
}

TEST_F(UserDataTest, WrongTypedValueReadsAsDefault) {
    store->set_string("Gold", "lots");
    // An int under a key that holds a float is not converted: the reading is the default 0 and not
    // 3.
    store->set_int("InfinitePower", 3);
    EXPECT_EQ(UserData::GetGold(), 0);
    EXPECT_FLOAT_EQ(UserData::GetInfinitePower(), 0);
}

// Log lines of the test, to check what a damaged save reports.
struct LogCapture {
    std::vector<std::string> warnings;
    eng::LogSink saved;
    LogCapture() {
        // The sink captures `this`, so the object has to stay in place and outlive its use as
        // sink. While it is installed, log lines below or above the warning level are dropped.
        saved = eng::set_log_sink([this](eng::LogLevel level, std::string_view text) {
            if (level == eng::LogLevel::Warning) warnings.emplace_back(text);
        });
    }
    // Puts the former sink back even when a failed ASSERT leaves the test early.
    ~LogCapture() { eng::set_log_sink(saved); }
};

TEST_F(UserDataTest, OutOfDomainStoredValuesReadAsDefaultWithOneWarningNamingTheKey) {
    struct Case {
        const char* key;
        eng::PrefValue stored;
        // Results are compared as text so that getters returning int, float and string fit into
        // one table.
        std::function<std::string()> read;
        std::string expected;
    };
    const auto num = [](auto f) { return [f] { return std::to_string(f()); }; };
    // The first two rows and the rank of 0 have the right type but a value out of range; the
    // others have the wrong type. A stored rank of 0 reads as startRank itself, without the random
    // part that is added when no rank is stored.
    const Case cases[] = {
        {"recentlevel", 0, num(UserData::GetRecentLevel), "1"},
        {"recentlevel", -7, num(UserData::GetRecentLevel), "1"},
        {"recentlevel", std::string("12"), num(UserData::GetRecentLevel), "1"},
        {"Gold", std::string("lots"), num(UserData::GetGold), "0"},
        {"HintNum", 2.5f, num(UserData::GetHintNum), "3"},
        {"PlayerRank", 0, num(UserData::GetPlayerRank), std::to_string(StaticData::startRank)},
        {"InfinitePower", 3, num(UserData::GetInfinitePower), std::to_string(0.0f)},
        {"today", 20240307, UserData::GetToday, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        store->delete_all();
        UserData::SetStore(store.get());  // a new store is reported afresh
        // Saves the value with the setter of its own type, so the store holds exactly the mismatch
        // the row describes. decay_t is needed because v is a const reference, and without it no
        // branch would match.
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, int>) store->set_int(c.key, v);
                if constexpr (std::is_same_v<V, float>) store->set_float(c.key, v);
                if constexpr (std::is_same_v<V, std::string>) store->set_string(c.key, v);
            },
            c.stored);
        // Created after the store is filled and before the first read, so it sees only the
        // warnings that reading causes.
        LogCapture log;
        EXPECT_EQ(c.read(), c.expected);
        EXPECT_EQ(c.read(), c.expected);
        ASSERT_EQ(log.warnings.size(), 1u) << "one warning however often the key is read";
        EXPECT_NE(log.warnings[0].find(std::string("\"") + c.key + "\""), std::string::npos)
            << log.warnings[0];
    }
    // Sound values, the default among them, read quietly.
    store->delete_all();
    LogCapture log;
    store->set_int("Gold", 0);
    store->set_int("recentlevel", 1);
    store->set_string("today", "");
    EXPECT_EQ(UserData::GetGold(), 0);
    EXPECT_EQ(UserData::GetRecentLevel(), 1);
    EXPECT_EQ(UserData::GetToday(), "");
    EXPECT_TRUE(log.warnings.empty());
}

TEST_F(UserDataTest, CountersSaturateInsteadOfWrapping) {
    constexpr int kMax = INT_MAX, kMin = INT_MIN;
    // Gold near the limit: two wins stay at the limit, and so does the total.
    store->set_int("Gold", kMax - 100);
    store->set_int("GoldSum", kMax - 100);
    // The total goes from kMax - 100 to kMax - 20; the second win would pass the limit by 60 and
    // stops at kMax.
    UserData::AddGold(80);
    UserData::AddGold(80);
    EXPECT_EQ(UserData::GetGold(), kMax);
    EXPECT_EQ(UserData::GetGoldSum(), kMax);
    UserData::SetGold(kMin + 5);
    UserData::AddGold(-10);
    EXPECT_EQ(UserData::GetGold(), kMin);

    store->set_int("Star", kMax - 1);
    UserData::AddStar(30);
    EXPECT_EQ(UserData::GetStar(), kMax);

    for (const auto& b : kBoosters) {
        SCOPED_TRACE(b.name);
        // Written straight to the store, which sets the counters to their limit without the use
        // counting of the setters.
        store->set_int(b.countKey, kMax);
        store->set_int(b.subKey, kMax);
        store->set_int("SubPropSum", kMax);
        b.add(5);
        EXPECT_EQ(b.get(), kMax);
        b.add(-1);  // a use: the usage counters stay at their limit
        EXPECT_EQ(b.getSub(), kMax);
        EXPECT_EQ(UserData::GetSubPropSum(), kMax);
        // The count falls from kMax - 1 to kMin, a distance too wide for an int, and must still
        // arrive at kMin. The add that follows would go one lower and stays there.
        b.set(kMin);
        b.add(-1);
        EXPECT_EQ(b.get(), kMin);
    }

    store->set_int("LoginDays", kMax);
    store->set_int("firstGame", kMax);
    store->set_int("NewbieID", kMax);
    store->set_int("DayLookADSum_Relive", kMax);
    // Marks the advert count as today's. Without this date AddDayLookADSum would begin a new day
    // and the stored kMax would not be tested.
    store->set_string("today_AD_Relive", UI_Config::GetToday());
    UserData::AddLoginDays();
    UserData::SetFirstGame();
    UserData::AddNewbieID(1);
    UserData::AddDayLookADSum("Relive");
    EXPECT_EQ(UserData::GetLoginDays(), kMax);
    EXPECT_EQ(UserData::GetFirstGame(), kMax);
    EXPECT_EQ(UserData::GetNewbieID(), kMax);
    EXPECT_EQ(UserData::GetDayLookADSum("Relive"), kMax);

    // The level just won is reported without wrapping below the lowest level number.
    std::vector<std::string> won;
    events.levelWin = [&](const std::string& l) { won.push_back(l); };
    // SaturatedAdd stays at kMax, so the level reported as won is kMax - 1. For kMin the step down
    // by one has to stop at kMin.
    UserData::SetRecentLevel(UserData::SaturatedAdd(kMax, 1));
    UserData::SetRecentLevel(kMin);
    EXPECT_EQ(won, (std::vector<std::string>{std::to_string(kMax - 1), std::to_string(kMin)}));

    // The rank list's score gain: star and time extremes clamp instead of wrapping.
    EXPECT_EQ(UI_Config::GetPlayerAddScore(3, 20.5f), 69);
    EXPECT_EQ(UI_Config::GetPlayerAddScore(kMax, 0), kMax);
    // 1e30 is far outside the int range, where a direct conversion has no defined result, so the
    // value is clamped first. NaN has no order to clamp by and gives 0.
    EXPECT_EQ(UI_Config::GetPlayerAddScore(0, 1e30f), kMin);
    EXPECT_EQ(UI_Config::GetPlayerAddScore(0, std::nanf("")), 0);
}

// ---- Upkeep of the unlimited-power countdown ----

TEST_F(UserDataTest, ResumeCatchesUpTheCountdownButNeverLengthensIt) {
    UserData::SetInfinitePower(600);
    setClock("2024-03-07 10:04:00");  // 240 s away
    UserData::FreshData();
    EXPECT_FLOAT_EQ(UserData::GetInfinitePower(), 360);
    setClock("2024-03-07 09:00:00");  // clock set back an hour
    UserData::FreshData();
    EXPECT_FLOAT_EQ(UserData::GetInfinitePower(), 360);
    setClock("2024-03-07 10:00:00");  // the stamp moved with the last write
    UserData::FreshData();
    // Setting the clock back left the 360 seconds alone but moved the stamp to 09:00. From there
    // to 10:00 are 3600 seconds, more than is left, so the countdown ends at 0.
    EXPECT_FLOAT_EQ(UserData::GetInfinitePower(), 0);
}

TEST_F(UserDataTest, OnlineTimeFlushesOnTheStepAfterReachingOneSecond) {
    UI_Config config;
    // 0.25 and its sums are exact in binary, so the fourth step reaches 1 without rounding error
    // and the step that flushes can be foretold.
    for (int i = 0; i < 4; ++i) config.OnUpdate_OnlineTime(0.25f);  // reaches exactly 1 s
    EXPECT_FLOAT_EQ(UserData::GetOnlineTime(), 0);
    config.OnUpdate_OnlineTime(0.25f);  // flushes the 1 s; adds nothing of its own
    EXPECT_FLOAT_EQ(UserData::GetOnlineTime(), 1);
    EXPECT_FLOAT_EQ(config.time, 0);
    config.OnUpdate_OnlineTime(0.25f);
    EXPECT_FLOAT_EQ(config.time, 0.25f);
    store->set_float("OnlineTime", 100);  // the total carries over runs
    // config.time still holds 0.25. Three steps bring it to 1, the fourth adds that second to the
    // stored 100, and the fifth starts the next second at 0.25.
    for (int i = 0; i < 5; ++i) config.OnUpdate_OnlineTime(0.25f);
    EXPECT_FLOAT_EQ(UserData::GetOnlineTime(), 101);
}

// ---- Analytics hooks ----

TEST_F(UserDataTest, LoginDaysReportOnlyAtThreeFiveAndSeven) {
    std::vector<std::pair<int, int>> reports;
    events.loginDays = [&](int d, int level) { reports.emplace_back(d, level); };
    // The level is sent along with each report, so it is given a value that differs from the day
    // numbers.
    UserData::SetRecentLevel(4);
    for (int i = 0; i < 8; ++i) UserData::AddLoginDays();
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{3, 4}, {5, 4}, {7, 4}}));
}

TEST_F(UserDataTest, RecentLevelReportsTheLevelJustWon) {
    std::vector<std::string> won;
    events.levelWin = [&](const std::string& l) { won.push_back(l); };
    UserData::SetRecentLevel(2);
    // The recent level is the one to play next, so moving to 2 reports level 1 as won.
    EXPECT_EQ(won, std::vector<std::string>{"1"});
    EXPECT_TRUE(UserData::IsRecentLevel(2));
}

TEST_F(UserDataTest, DailyAdvertCounterReportsAtThirdFifthTenthAndRestartsNextDay) {
    std::vector<std::pair<int, std::string>> reports;
    int call = 0;
    events.lookADSum = [&](const std::string& name, const std::string& value) {
        EXPECT_EQ(name, "LookADSum");
        reports.emplace_back(call, value);
    };
    // Counts with the outer variable on purpose: the callback captured it by reference, and a loop
    // variable of its own would leave the reported call at 0.
    for (call = 1; call <= 12; ++call) UserData::AddDayLookADSum("Relive");
    EXPECT_EQ(reports, (std::vector<std::pair<int, std::string>>{
                           {3, "Relive_3"}, {5, "Relive_5"}, {10, "Relive_10"}}));
    EXPECT_EQ(UserData::GetDayLookADSum("Relive"), 12);
    // Counts the reports sent, one each at 3, 5 and 10, and not the adverts watched.
    EXPECT_EQ(UserData::GetIsStatisticADSum("Relive"), 3);
    EXPECT_EQ(UserData::GetDayLookADSum("Shop"), 0);  // placements count apart

    setClock("2024-03-08 08:00:00");
    reports.clear();
    for (call = 1; call <= 3; ++call) UserData::AddDayLookADSum("Relive");
    // The new day starts the count at 0, so the third advert is reported a second time.
    EXPECT_EQ(reports, (std::vector<std::pair<int, std::string>>{{3, "Relive_3"}}));
    EXPECT_EQ(UserData::GetDayLookADSum("Relive"), 3);
}

// ---- Defaults that depend on other data ----

TEST_F(UserDataTest, PlayerRankDefaultIsDrawnOnEveryReadUntilStored) {
    // The draws come from the engine's generator: a copy seeded alike tells which ranks they give.
    eng::random().seed(11);
    // Has to be drawn exactly once per read of the rank. An extra draw on either side would put
    // the two generators out of step.
    eng::Random expected(11);
    for (int read = 0; read < 3; ++read)
        EXPECT_EQ(UserData::GetPlayerRank(), StaticData::startRank + expected.range(0, 100))
            << "read " << read;
    UserData::SetStar(42);
    // With no score saved, the star count stands in for it; once SetPlayerRankAndScore has stored
    // 10, the 42 stars no longer show.
    EXPECT_EQ(UserData::GetPlayerScore(), 42);
    UserData::SetPlayerRankAndScore(59950, 10);
    EXPECT_EQ(UserData::GetPlayerRank(), 59950);
    EXPECT_EQ(UserData::GetPlayerScore(), 10);
}

TEST_F(UserDataTest, ModelUnlockDefaultsToTheModelsInitNum) {
    // LoadTables returns an error or nothing, so an empty result means success. ASSERT because the
    // lines below use the first entry of the loaded model table.
    ASSERT_FALSE(UI_Config::LoadTables().has_value());
    ModelData locked{999, "1", 0, 0, "", ""};
    EXPECT_FALSE(UserData::IsUnlockModel(locked));
    // A saved state takes precedence over the default from the record, so the same record now
    // counts as unlocked.
    UserData::SetModel(999, 1);
    EXPECT_TRUE(UserData::IsUnlockModel(locked));
    const int shipped = UI_Config::modelConfig.model.front().id;
    EXPECT_EQ(UserData::IsUnlockModel(shipped), UI_Config::modelConfig.model.front().initNum == 1);
    EXPECT_FALSE(UserData::IsUnlockModel(-5));  // no such model: locked
}

}  // namespace
