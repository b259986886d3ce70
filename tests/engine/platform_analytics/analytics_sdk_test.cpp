/*
 * Checks the local analytics and attribution SDKs, which turn each event into one JSON line.
 * AnalyticsSdks owns both: their events go into one shared in-memory log, drained by take_events,
 * and into a separate file for each SDK in the given folder. Attribution must pass init with a
 * well-formed key and app id before start succeeds, and the key must not show up in events, files
 * or log. The last test covers the size limit of the in-memory event and haptics records.
 */
#include "engine/platform/analytics_sdk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/platform/haptics.h"
#include "tests/common/fresh_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "Ab1hEy5jHa2zDu2xWq9mXs";  // 22 letters and digits

fs::path fresh_dir(const std::string& name) {
    return test_support::FreshFolder("analytics_" + name);
}

// A file that cannot be opened gives an empty list, so a missing file shows up as a failed
// comparison rather than an error here.
std::vector<std::string> read_lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Collects log lines for as long as it lives and then restores the previous sink. The sink holds a
// pointer to this object, so it must not be copied or moved, and it should be declared before the
// SDKs whose messages it catches, so that it is destroyed after them.
struct CapturedLog {
    std::string text;
    eng::LogSink previous;
    CapturedLog() {
        previous = eng::set_log_sink([this](eng::LogLevel, std::string_view line) {
            text += line;
            text += '\n';
        });
    }
    ~CapturedLog() { eng::set_log_sink(previous); }
};

// Freezes the global clock at a known time so that event timestamps can be compared as exact text,
// and returns it to system time afterwards so that later tests are not affected.
class AnalyticsSdkTest : public ::testing::Test {
protected:
    void SetUp() override { eng::clock().set(eng::DateTime{2024, 3, 9, 14, 5, 7}); }
    void TearDown() override { eng::clock().use_system_time(); }
};

TEST_F(AnalyticsSdkTest, BothSdksShareOneOrderedLogAndWriteTheirOwnFiles) {
    const fs::path dir = fresh_dir("order");
    eng::AnalyticsSdks sdks(dir);
    // The value is passed as a number and must appear unquoted in the JSON, while attribution
    // below takes its amount as text and keeps the quotes.
    sdks.analytics().log_event("Ad_Impression_Revenue", {{"ad_platform", std::string("Net")},
                                                         {"precisionType", std::string("Precise")},
                                                         {"value", 0.004},
                                                         {"currency", std::string("USD")}});
    sdks.attribution().log_event("af_revenue", {{"af_revenue", "0.004"}, {"af_currency", "USD"}});
    // Moves the frozen clock two seconds, so the third event is stamped 14:05:09 while the first
    // two share 14:05:07.
    eng::clock().advance(2);
    sdks.analytics().log_event("GameWin", {{"Win", std::string("level_1")}});

    const std::vector<std::string> events = sdks.take_events();
    ASSERT_EQ(events.size(), 3u);
    // Comparing the whole line also fixes the order of the parameters: they come out as they were
    // passed, not sorted by name.
    EXPECT_EQ(events[0],
              R"({"sdk":"analytics","time":"2024-03-09 14:05:07","name":"Ad_Impression_Revenue",)"
              R"("params":{"ad_platform":"Net","precisionType":"Precise","value":0.004,"currency":"USD"}})");
    EXPECT_EQ(events[1], R"({"sdk":"attribution","time":"2024-03-09 14:05:07","name":"af_revenue",)"
                         R"("params":{"af_revenue":"0.004","af_currency":"USD"}})");
    EXPECT_EQ(events[2], R"({"sdk":"analytics","time":"2024-03-09 14:05:09","name":"GameWin",)"
                         R"("params":{"Win":"level_1"}})");
    EXPECT_TRUE(sdks.take_events().empty()) << "take_events drains the log";

    // Each line reached its own file before the next event (flushed per event).
    EXPECT_EQ(read_lines(dir / "analytics_events.jsonl"), (std::vector<std::string>{events[0], events[2]}));
    EXPECT_EQ(read_lines(dir / "attribution_events.jsonl"), (std::vector<std::string>{events[1]}));
}

TEST_F(AnalyticsSdkTest, FilesAreAppendedAcrossRuns) {
    const fs::path dir = fresh_dir("append");
    // The temporary is destroyed at the end of this statement, so the first run is over before the
    // second one opens the same folder.
    eng::AnalyticsSdks(dir).analytics().log_event("A", {});
    eng::AnalyticsSdks second(dir);
    second.analytics().log_event("B", {});
    const auto lines = read_lines(dir / "analytics_events.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["name"], "A");
    EXPECT_EQ(nlohmann::json::parse(lines[1])["name"], "B");
    EXPECT_EQ(second.take_events().size(), 1u) << "the memory log holds this run only";
}

TEST_F(AnalyticsSdkTest, AttributionStartRecordsTheAppIdButNeverTheKey) {
    const fs::path dir = fresh_dir("key");
    CapturedLog log;
    {
        // The inner block destroys the SDKs before the file is read back, while the captured log
        // goes on to the end of the test.
        eng::AnalyticsSdks sdks(dir);
        ASSERT_TRUE(sdks.attribution().init(kKey, "com.example.cabinet"));
        ASSERT_TRUE(sdks.attribution().start());
        EXPECT_TRUE(sdks.attribution().start()) << "a second start is harmless";
        sdks.attribution().log_event("FirstEvent", {{"Game", "1"}});
        const auto events = sdks.take_events();
        // Two successful starts and one logged event give two entries, so the second start added
        // no record.
        ASSERT_EQ(events.size(), 2u) << "one start record, one event";
        EXPECT_EQ(nlohmann::json::parse(events[0])["start"]["app_id"], "com.example.cabinet");
        for (const auto& e : events) EXPECT_EQ(e.find(kKey), std::string::npos) << e;
    }
    std::ifstream in(dir / "attribution_events.jsonl");
    // Reads the whole file as one text; the empty braces make the end-of-stream iterator.
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(file.find("com.example.cabinet"), std::string::npos);
    EXPECT_EQ(file.find(kKey), std::string::npos);
    EXPECT_EQ(log.text.find(kKey), std::string::npos);
}

TEST_F(AnalyticsSdkTest, BadAttributionSettingsAreNamedAndNotStarted) {
    struct Case {
        std::string key, app_id, setting;
    };
    // Each row has one bad value. The last column is the setting name the log must mention, which
    // is not the name of the init argument: a bad key is reported as appKey, a missing app id as
    // appID_Android.
    const Case cases[] = {
        {"", "com.example.cabinet", "appKey"},
        {"Ab1hEy5jHa2zDu2xWq9mX", "com.example.cabinet", "appKey"},    // 21 characters
        {"Ab5eUk5oDc4kXq2oVk1nAbC", "com.example.cabinet", "appKey"},  // 23 characters
        {"Ab3dEf6hIj9kLm2nOp5q-s", "com.example.cabinet", "appKey"},   // not alphanumeric
        {kKey, "", "appID_Android"},
    };
    for (const Case& c : cases) {
        CapturedLog log;
        eng::AnalyticsSdks sdks;
        EXPECT_FALSE(sdks.attribution().init(c.key, c.app_id)) << c.key;
        // A refused init must also block start, and neither call may leave a start record in the
        // events.
        EXPECT_FALSE(sdks.attribution().start());
        EXPECT_FALSE(sdks.attribution().is_started());
        EXPECT_NE(log.text.find(c.setting), std::string::npos) << log.text;
        // Searching for an empty text succeeds at position 0 in any log, so the check means
        // something only when there is a key to look for.
        if (!c.key.empty()) {
            EXPECT_EQ(log.text.find(c.key), std::string::npos) << "the key is never shown";
        }
        EXPECT_TRUE(sdks.take_events().empty());
    }
}

TEST_F(AnalyticsSdkTest, UnwritableFileIsReportedOnceAndEventsStayInMemory) {
    const fs::path dir = fresh_dir("unwritable");
    // Opening this path for writing fails because a folder has the name, and it fails for root
    // too, which a permission change would not ensure.
    fs::create_directories(dir / "analytics_events.jsonl");  // a folder where the file should be
    CapturedLog log;
    eng::AnalyticsSdks sdks(dir);
    sdks.analytics().log_event("A", {});
    sdks.analytics().log_event("B", {});
    EXPECT_EQ(sdks.take_events().size(), 2u);
    const std::string path = (dir / "analytics_events.jsonl").string();
    const auto first = log.text.find(path);
    ASSERT_NE(first, std::string::npos) << log.text;
    // Looks for the path again just past its first occurrence; two events were logged, but the
    // failure may be named only once.
    EXPECT_EQ(log.text.find(path, first + 1), std::string::npos) << "reported once:\n" << log.text;
}

TEST_F(AnalyticsSdkTest, TextThatIsNotUtf8IsKeptRatherThanThrown) {
    eng::AnalyticsSdks sdks;
    // The bytes ff and fe never occur in valid UTF-8, and nlohmann::json throws by default when
    // asked to write such text. One is put in a parameter value and the other in an event name,
    // one through each SDK.
    sdks.analytics().log_event("Advert", {{"Advert", std::string("bad\xff")}});
    sdks.attribution().log_event("Advert\xfe", {{"Advert", "x"}});
    const auto events = sdks.take_events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NO_THROW(nlohmann::json::parse(events[0]));
    EXPECT_NO_THROW(nlohmann::json::parse(events[1]));
}

// What the driver may never read (a game played in its window, a script that never asks) stays bounded:
// the records keep the newest entries only, in order. Before, each level added about 2.3 KB for good.
TEST(UnreadRecords, KeepOnlyTheNewest) {
    // Enough entries to overflow the limit several times. If kMax were 100, 507 would be made and
    // 407 dropped, leaving "event 407" to "event 506".
    constexpr size_t kMade = 5 * eng::BoundedLog<int>::kMax + 7;
    eng::AnalyticsEventLog events;
    eng::RecordingHaptics haptics;
    for (size_t i = 0; i < kMade; ++i) {
        events.append("event " + std::to_string(i));
        haptics.play(i % 2 ? eng::HapticPattern::Selection : eng::HapticPattern::Success);
    }
    size_t dropped = 0;
    const std::vector<std::string> kept = events.take_events(&dropped);
    ASSERT_EQ(kept.size(), eng::BoundedLog<int>::kMax);
    // The caller learns how many entries were lost, so dropped and kept together must account for
    // every one made.
    EXPECT_EQ(dropped, kMade - kept.size());
    EXPECT_EQ(kept.front(), "event " + std::to_string(kMade - kept.size()));
    EXPECT_EQ(kept.back(), "event " + std::to_string(kMade - 1));
    EXPECT_TRUE(events.take_events().empty());
    const std::vector<eng::HapticPattern> felt = haptics.take_played();
    ASSERT_EQ(felt.size(), eng::BoundedLog<int>::kMax);
    // The loop alternates patterns by index, so the parity of the last index, kMade - 1, tells
    // which one must be at the end.
    EXPECT_EQ(felt.back(), (kMade - 1) % 2 ? eng::HapticPattern::Selection : eng::HapticPattern::Success);
}

}  // namespace
