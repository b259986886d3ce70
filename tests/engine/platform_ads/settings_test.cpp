/*
 * Checks how settings are layered, read and validated. A shipped JSON file gives the base values
 * and a settings.json in the data directory overrides them. The SettingsTest cases run in a folder
 * of their own with a small shipped file, call load with a good, broken or absent override, then
 * ask the typed getters for values, while a log sink collects what was reported. An override that
 * fails to load makes load return false but leaves the shipped values readable. The remaining
 * tests read the real shipped file and run check_ad_settings over short JSON snippets.
 */
#include "engine/platform/settings.h"

#include "engine/platform/ads_sdk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/core/log.h"
#include "tests/common/fresh_folder.h"
#include "tests/common/shipped_assets.h"

namespace fs = std::filesystem;

namespace {

fs::path temp_dir(const std::string& name) {
    return test_support::FreshFolder("settings_" + name);
}

// Binary mode keeps each newline a single byte on every platform. The temporary stream is
// destroyed at the end of the statement, so the file is flushed and closed before a test loads it.
void write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

fs::path shipped_settings() {
    return eng::Settings::shipped_file(test_support::ShippedAssets());
}

class SettingsTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so dir_ must stay above shipped_ and
    // data_, which are built from it. The running test's name gives each test its own folder.
    fs::path dir_ = temp_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path shipped_ = dir_ / "shipped.json";
    fs::path data_ = dir_ / "data";
    std::vector<std::string> log_;
    eng::LogSink old_;

    void SetUp() override {
        // Only the folder is made here, with no settings.json in it, so a test that writes none
        // exercises a load without overrides.
        fs::create_directories(data_);
        // The dev_key text contains a marker word that the tests search for in errors and logs, to
        // show that values are not echoed.
        write(shipped_, R"({
  "ads": { "network": "HouseAds", "units": { "banner": "b1", "rewarded": "r1" },
           "simulation": { "fill_rate": { "banner": 1.0 } } },
  "attribution": { "dev_key": "SECRETKEYSECRETKEY1234" },
  "fonts": { "Latin": ["a.ttf", "b.ttf"] }
})");
        // The sink captures this and appends to log_, so it must not outlive the fixture; TearDown
        // puts the old sink back. Each string_view is copied into a string of its own.
        old_ = eng::set_log_sink([this](eng::LogLevel, std::string_view t) { log_.emplace_back(t); });
    }
    void TearDown() override { eng::set_log_sink(old_); }
    std::string joined_log() const {
        std::string all;
        for (const auto& l : log_) all += l + "\n";
        return all;
    }
};

TEST_F(SettingsTest, DataDirectoryOverridesKeyByKey) {
    write(data_ / "settings.json",
          R"({ "ads": { "units": { "banner": "b2" }, "simulation": { "fill_rate": { "banner": 0 } } },
  "fonts": { "Latin": ["c.ttf"] } })");
    eng::Settings s;
    ASSERT_TRUE(s.load(shipped_, data_));
    EXPECT_EQ(s.get_string("ads.units.banner"), "b2");                     // replaced
    EXPECT_EQ(s.get_string("ads.units.rewarded"), "r1");                   // sibling kept
    EXPECT_EQ(s.get_string("ads.network"), "HouseAds");                    // untouched branch kept
    // The default 0.5 differs from both the shipped 1.0 and the override 0, so getting 0.0 shows
    // that the override itself was read.
    EXPECT_EQ(s.get_double("ads.simulation.fill_rate.banner", 0.5), 0.0);  // an integer reads as a number
    EXPECT_EQ(s.get_strings("fonts.Latin"), std::vector<std::string>{"c.ttf"});  // arrays replace whole
}

TEST_F(SettingsTest, MissingKeysAndWrongTypesGiveTheDefault) {
    eng::Settings s;
    ASSERT_TRUE(s.load(shipped_, data_));  // no override file: no error
    EXPECT_EQ(s.get_string("ads.units.app_open", "def"), "def");
    EXPECT_EQ(s.get_string("ads.units", "def"), "def");  // an object is not a text
    EXPECT_EQ(s.get_double("ads.network", 7), 7);
    // The test is on the type as written, not the value: 1.0 equals 1 but still gives the default
    // 3.
    EXPECT_EQ(s.get_int("ads.simulation.fill_rate.banner", 3), 3);  // 1.0 is not a whole number
    EXPECT_TRUE(s.get_bool("nothing.here", true));
    EXPECT_EQ(s.get_strings("ads.network", {"x"}), std::vector<std::string>{"x"});
    EXPECT_EQ(s.get_bool("attribution.dev_key", true), true);
    EXPECT_EQ(s.get_strings("attribution", {"x"}), std::vector<std::string>{"x"});
    // Each key of the wrong type is reported once, by name and needed type, never with its value; a
    // missing key is no mistake (an override may hold a single key).
    EXPECT_EQ(s.get_double("ads.network", 7), 7);
    // Seven reads above ask for a wrong type, yet five entries are expected. ads.network is read
    // twice as a number and once as an array of texts, and only the first of these is logged, so a
    // key is reported once even when a later read needs another type.
    const std::vector<std::pair<const char*, const char*>> named = {
        {"ads.units", "a text"},
        {"ads.network", "a number"},
        {"ads.simulation.fill_rate.banner", "a whole number"},
        {"attribution.dev_key", "true or false"},
        {"attribution", "an array of texts"},
    };
    ASSERT_EQ(log_.size(), named.size()) << joined_log();
    for (const auto& [key, needs] : named)
        EXPECT_NE(joined_log().find(std::string("\"") + key + "\" must be " + needs), std::string::npos)
            << key << "\n"
            << joined_log();
    EXPECT_EQ(joined_log().find("SECRET"), std::string::npos);
    EXPECT_EQ(joined_log().find("nothing.here"), std::string::npos);
}

TEST_F(SettingsTest, BrokenFilesAreNamedWithLineAndColumnAndLoseNothing) {
    struct Case {
        const char* text;
        int line, column;
    };
    // Lines and columns count from 1. In the second case the columns run: two spaces, "a" in
    // quotes at 3 to 5, the bracket at 8, the 2 at 12, the first comma at 13 and the stray one at
    // 14. In the third, the stray x after the closing quote is at 39.
    const Case cases[] = {
        {"{\n  \"a\": 1\n  \"b\": 2\n}", 3, 5},  // missing comma: the end of the unexpected "b"
        {"{\n  \"a\": [1, 2,,]\n}", 2, 14},      // stray comma
        {"{\n  \"dev_key\": \"SECRETKEYSECRETKEY1234\" x\n}", 2, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Clears the broken override of the previous case, so that the first load succeeds and the
        // same object is then reloaded with the bad text.
        fs::remove(data_ / "settings.json");
        eng::Settings s;
        ASSERT_TRUE(s.load(shipped_, data_));
        write(data_ / "settings.json", c.text);
        // Drops whatever earlier loads logged, so the checks below see only the failing one.
        log_.clear();
        std::string error;
        EXPECT_FALSE(s.load(shipped_, data_, &error));
        const std::string where = (data_ / "settings.json").string() + ":" + std::to_string(c.line) + ":" +
                                  std::to_string(c.column) + ":";
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // error begins with file, line and column.
        EXPECT_EQ(error.rfind(where, 0), 0u) << error;
        EXPECT_NE(joined_log().find(where), std::string::npos);
        // The shipped values still stand, and neither the error nor the log repeats the text.
        EXPECT_EQ(s.get_string("ads.units.banner"), "b1");
        EXPECT_EQ(error.find("SECRET"), std::string::npos) << error;
        EXPECT_EQ(joined_log().find("SECRET"), std::string::npos);
    }
}

TEST_F(SettingsTest, AFolderInPlaceOfTheFileIsNamedAsAFolder) {
    fs::create_directories(data_ / "settings.json");
    eng::Settings s;
    std::string error;
    EXPECT_FALSE(s.load(shipped_, data_, &error));
    EXPECT_EQ(error, (data_ / "settings.json").string() + ": is a folder, not a settings file");
    EXPECT_EQ(s.get_string("ads.units.banner"), "b1");
    // Here dir_ itself is passed as the shipped file, with an empty data directory.
    EXPECT_FALSE(s.load(dir_, {}, &error));  // the shipped one too
    EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
}

TEST_F(SettingsTest, ANumberTooLargeIsAnErrorNamingTheFile) {
    // 1e400 is well-formed JSON but beyond the range of a double (about 1.8e308), so the error
    // names the file without a line and column.
    write(data_ / "settings.json", R"({"ads": {"simulation": {"init_seconds": 1e400}}})");
    eng::Settings s;
    std::string error;
    EXPECT_FALSE(s.load(shipped_, data_, &error));
    EXPECT_EQ(error, (data_ / "settings.json").string() + ": a number is too large to be read");
    EXPECT_EQ(s.get_string("ads.units.banner"), "b1");
}

TEST_F(SettingsTest, MissingShippedFileIsAnErrorNamingIt) {
    eng::Settings s;
    std::string error;
    EXPECT_FALSE(s.load(dir_ / "nope.json", {}, &error));
    EXPECT_NE(error.find("nope.json"), std::string::npos);
    // With nothing loaded, the getters still work and give their defaults.
    EXPECT_EQ(s.get_string("ads.network", "none"), "none");
}

TEST(ShippedSettings, HoldEverySettingTheGameReads) {
    eng::Settings s;
    std::string error;
    ASSERT_TRUE(s.load_file(shipped_settings(), &error)) << error;
    // regex_match needs the whole text to fit: "house-", lower-case letters or hyphens, a hyphen,
    // then exactly ten digits.
    const std::regex unit("house-[a-z-]+-[0-9]{10}");
    for (const char* key : {"banner", "interstitial", "rewarded", "app_open"})
        EXPECT_TRUE(std::regex_match(s.get_string(std::string("ads.units.") + key), unit)) << key;
    EXPECT_FALSE(s.get_string("ads.network").empty());
    // The same length that attribution init demands: the analytics tests show it refusing keys of
    // 21 and 23 characters.
    EXPECT_EQ(s.get_string("attribution.dev_key").size(), 22u);
    EXPECT_FALSE(s.get_string("attribution.app_id").empty());
    EXPECT_FALSE(s.get_string("store_url").empty());
    for (const char* role : {"Latin", "LatinBold", "Arabic", "ArabicBold", "Cjk", "CjkBold"})
        EXPECT_TRUE(s.has(std::string("fonts.") + role)) << role;
}

// Out-of-range simulation values were clamped or used in silence (a fill rate of 7, a negative start-up
// time): each is named with its key, its range and the value given; the shipped values pass.
TEST(AdSettings, ValuesOutOfRangeAreNamedWithTheirRange) {
    // Each faulty row breaks one rule and expects one exact message. The last row uses 0 and 60,
    // the ends of their ranges, to show that both limits are allowed.
    struct Case {
        const char* json;
        const char* problem;  // nullptr: none
    } cases[] = {
        {R"({"ads": {"simulation": {"fill_rate": {"banner": 7}}}})",
         "ads.simulation.fill_rate.banner must be a number from 0 to 1, got 7"},
        {R"({"ads": {"simulation": {"init_seconds": -5}}})",
         "ads.simulation.init_seconds must be a number from 0 to 60, got -5"},
        {R"({"ads": {"simulation": {"load_seconds": {"rewarded": "soon"}}}})",
         "ads.simulation.load_seconds.rewarded must be a number from 0 to 60, got \"soon\""},
        {R"({"ads": {"simulation": {"fail_show_rate": {"app_open": -0.1}}}})",
         "ads.simulation.fail_show_rate.app_open must be a number from 0 to 1, got -0.1"},
        {R"({"ads": {"simulation": {"paid": {"min_micros": 50, "max_micros": 10}}}})",
         "ads.simulation.paid.max_micros must not be below paid.min_micros"},
        {R"({"ads": {"simulation": {"paid": {"precision": "Exact"}}}})",
         "ads.simulation.paid.precision must be one of Unknown, Estimated, PublisherProvided, Precise, got "
         "\"Exact\""},
        {R"({"ads": {"simulation": {"fill_rate": {"banner": 0}, "init_seconds": 60}}})", nullptr},
    };
    for (const Case& c : cases) {
        eng::Settings s;
        // The snippet is merged into empty settings, so most simulation keys are absent; absent
        // keys must not count as problems.
        ASSERT_TRUE(s.merge_text(c.json, "test"));
        const std::vector<std::string> problems = eng::check_ad_settings(s);
        if (!c.problem) {
            // The streamed message is evaluated only when the check fails, that is when problems
            // is not empty, so front() has an element to return.
            EXPECT_TRUE(problems.empty()) << c.json << ": " << problems.front();
        } else {
            // Must stay an ASSERT: it leaves the test before front() is called on an empty list.
            ASSERT_EQ(problems.size(), 1u) << c.json;
            EXPECT_EQ(problems.front(), c.problem);
        }
    }
    eng::Settings shipped;
    ASSERT_TRUE(shipped.load_file(shipped_settings()));
    EXPECT_TRUE(eng::check_ad_settings(shipped).empty());
}

}  // namespace
