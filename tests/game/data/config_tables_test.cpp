/*
 * Checks the game's configuration tables from JSON text up to start-up, then two choices made from
 * the screen size and device language. The mapper tests parse small inline documents into typed
 * tables and need no fixture, as each result holds either the value or an error with file, line
 * and column. The ConfigTest cases run on the data fixture, which gives each one an empty save
 * store, the shipped assets and a clock stopped at 2024-03-07 10:00:00. They fill or load static
 * tables, then query them through the lookups or run a whole start-up and look at what it left in
 * the store.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "data_fixture.h"
#include "game/data/game_tools.h"
#include "game/data/ui_config.h"
#include "tests/common/shipped_assets.h"

namespace {

// ---- The JSON object mapper ----

TEST(JsonMapper, MissingKeysKeepZeroAndExtraKeysAreIgnored) {
    auto r = GameTools::parseJson<LevelConfig>(R"({"levels": [
        {"level": 4, "type": 10, "speedUp": true, "notes": {"a": [1, 2]}},
        {"level": 5, "modelIDs": "1/2", "modelScale": 2, "boardNum": null}
    ], "comment": "extra root key"})",
                                               "LevelConfig.json");
    // A fatal check, because the value is dereferenced next; on failure it prints the mapper's own
    // error text.
    ASSERT_TRUE(r) << r.error.text();
    const auto& l = r.value->levels;
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].level, 4);
    EXPECT_EQ(l[0].type, 10);
    EXPECT_EQ(l[0].levelTime, 0);
    EXPECT_EQ(l[0].modelIDs, "");
    EXPECT_EQ(l[0].modelScale, 0);
    EXPECT_EQ(l[1].modelIDs, "1/2");
    EXPECT_EQ(l[1].modelScale, 2);  // an integer serves where a number is declared
    EXPECT_EQ(l[1].boardNum, 0);    // null counts as omitted

    // Lists inside a record keep their element types, and a root list left out of the JSON comes
    // back empty instead of failing the parse.
    auto shop = GameTools::parseJson<ShopConfig>(
        R"({"freegold": [{"id": 1, "itemTypes": [0, 2], "itemNums": ["100", "1"]}]})", "ShopConfig.json");
    ASSERT_TRUE(shop);
    EXPECT_TRUE(shop.value->freejewel.empty());
    EXPECT_EQ(shop.value->freegold[0].itemTypes, (std::vector<int>{0, 2}));
    EXPECT_EQ(shop.value->freegold[0].itemNums, (std::vector<std::string>{"100", "1"}));
}

TEST(JsonMapper, WrongKindNamesTheRecordAndKey) {
    struct Case {
        const char* json;
        const char* error;
    };
    // The expected text is the path to the fault, with indexes from zero: the bad level sits in
    // the second record, so it reads levels[1].level. The two integers out of range are one past
    // each end: -2147483649 is just below the smallest 32-bit value, and 18446744073709551616 is 2
    // to the power 64, which no 64-bit integer holds, so it is reported as not an integer at all.
    const Case cases[] = {
        {R"({"levels": [{"level": 1}, {"level": "2"}]})",
         "levels[1].level: expected an integer, found string"},
        {R"({"levels": [{"level": 1.5}]})", "levels[0].level: expected an integer, found number 1.5"},
        {R"({"levels": [{"modelIDs": 3}]})", "levels[0].modelIDs: expected a string"},
        {R"({"levels": {"level": 1}})", "levels: expected an array, found object"},
        {R"({"levels": [7]})", "levels[0]: expected an object"},
        {R"({"levels": [{"level": 3000000000}]})", "levels[0].level: expected a 32-bit integer"},
        {R"({"levels": [{"level": -2147483649}]})", "levels[0].level: expected a 32-bit integer"},
        // Held unsigned beyond the signed 64-bit range: read as signed these wrapped to -1 and 0.
        {R"({"levels": [{"levelTime": 18446744073709551615}]})",
         "levels[0].levelTime: expected a 32-bit integer, found number 18446744073709551615"},
        {R"({"levels": [{"levelTime": 18446744073709551616}]})", "levels[0].levelTime: expected an integer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto r = GameTools::parseJson<LevelConfig>(c.json, "LevelConfig.json");
        ASSERT_FALSE(r);
        // A substring match, so a case may give only the start of the message and leave out what
        // was found.
        EXPECT_NE(r.error.text().find(c.error), std::string::npos) << r.error.text();
        EXPECT_EQ(r.error.file, "LevelConfig.json");
    }
    // A fault inside a list adds the element's own index to the path, here the second entry of
    // num.
    auto signin =
        GameTools::parseJson<SignInConfig>(R"({"signin": [{"num": ["1", 2]}]})", "SignInConfig.json");
    ASSERT_FALSE(signin);
    EXPECT_NE(signin.error.message.find("signin[0].num[1]: expected a string"), std::string::npos);
    // 9223372036854775808 is one more than the largest signed 64-bit value, so the range check
    // must also hold for list elements stored unsigned.
    auto list = GameTools::parseJson<SignInConfig>(R"({"signin": [{"itemType": [1, 9223372036854775808]}]})",
                                                   "SignInConfig.json");
    ASSERT_FALSE(list);
    EXPECT_NE(list.error.message.find("signin[0].itemType[1]: expected a 32-bit integer"), std::string::npos)
        << list.error.message;
}

TEST(JsonMapper, SyntaxErrorGivesLineAndColumn) {
    struct Case {
        const char* text;
        int line, column;
    };
    const Case cases[] = {
        {"{\n  \"levels\": [\n    {\"level\": 1,}\n  ]\n}\n", 3, 17},  // trailing comma: the "}" is at fault
        {"{\"levels\": [\n{\"level\": 1}\n{\"level\": 2}]}", 3, 1},    // missing comma between records
        {"{\"levels\": [{\"level\": tru}]}", 1, 26},                   // bad literal, seen at "}"
        {"{\"levels\": [{\"level\": 1 \"type\": 2}]}", 1, 25},         // stray key: its opening quote
        {"{\"levels\": [", 1, 13},                                     // cut off
        {"", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = GameTools::parseJson<LevelConfig>(c.text, "Config/LevelConfig.json");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error.line, c.line);
        EXPECT_EQ(r.error.column, c.column);
        const std::string prefix =
            "Config/LevelConfig.json:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": ";
        // Searching backwards from position 0 can only match at the start, so this tests that the
        // text begins with file, line and column.
        EXPECT_EQ(r.error.text().rfind(prefix, 0), 0u) << r.error.text();
        // The JSON library's own exception tag must not leak into the message.
        EXPECT_EQ(r.error.text().find("[json.exception"), std::string::npos) << r.error.text();
    }
    // This is valid JSON, so the failure comes from the mapper's demand for an object at the root,
    // not from the parser.
    auto notObject = GameTools::parseJson<LevelConfig>("[1, 2]", "x.json");
    ASSERT_FALSE(notObject);
    EXPECT_NE(notObject.error.message.find("root must be a JSON object"), std::string::npos);
}

// ---- Start-up loading ----

class ConfigTest : public DataTest {};

TEST_F(ConfigTest, ShippedTablesLoadAndLookupsFindTheirKeys) {
    // LoadTables returns an optional error, so an empty result means success.
    ASSERT_FALSE(UI_Config::LoadTables().has_value());
    EXPECT_GE(UI_Config::levelConfig.levels.size(), 30u);
    const LevelData* first = UI_Config::GetLevelData(1, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type, 1);
    ASSERT_NE(UI_Config::GetCabinetData(first->cabinetID), nullptr);
    EXPECT_NE(UI_Config::GetNewbieData(1), nullptr);
    // Relies on no shipped record using an id one above the record count.
    EXPECT_EQ(UI_Config::GetNewbieData(static_cast<int>(UI_Config::newbieConfig.newbies.size()) + 1),
              nullptr);
    EXPECT_EQ(UI_Config::GetLevelData(0), nullptr);
    EXPECT_EQ(UI_Config::GetCabinetData(-3), nullptr);
    EXPECT_EQ(UI_Config::GetModelData(-1), nullptr);
}

TEST_F(ConfigTest, LevelLookupTakesTheFirstMatchWhateverTheMode) {
    // Both rows share level 7 and differ in mode and time. Mode 1 matches only the second row and
    // mode 0 matches neither, yet each lookup must give the first row's time of 10.
    UI_Config::levelConfig.levels = {LevelData{.mode = 2, .level = 7, .levelTime = 10},
                                     LevelData{.mode = 1, .level = 7, .levelTime = 20}};
    for (int mode : {0, 1, 2}) {
        ASSERT_NE(UI_Config::GetLevelData(7, mode), nullptr);
        EXPECT_EQ(UI_Config::GetLevelData(7, mode)->levelTime, 10);
    }
}

TEST_F(ConfigTest, ModelTypeTableKeepsFileOrder) {
    UI_Config::modelConfig.model = {{.id = 5, .type = "2"}, {.id = 3, .type = "0"}, {.id = 9, .type = "2"},
                                    {.id = 1, .type = "7"}, {.id = 2, .type = "0"}, {.id = 4, .type = "2"}};
    TypeModelDict dict;
    dict.list(99).push_back(1);  // rebuilt from scratch
    UI_Config::OnInit_ModelConfig(dict);
    // Keys follow the first appearance of each type, not numeric order: id 5 brings in 2, id 3
    // brings in 0 and id 1 brings in 7. The ids under a key stay in file order too.
    EXPECT_EQ(dict.keys(), (std::vector<int>{2, 0, 7}));
    EXPECT_EQ(*dict.find(2), (std::vector<int>{5, 9, 4}));
    EXPECT_EQ(*dict.find(0), (std::vector<int>{3, 2}));
    EXPECT_EQ(dict.find(99), nullptr);
}

TEST_F(ConfigTest, BrokenTableStopsStartUpAndNamesTheFault) {
    // The test damages a copy, so the shipped tables stay intact for the other tests.
    const fs::path copy = make_temp_dir("assets");
    fs::copy(test_support::ShippedAssets() / "Config", copy / "Config", fs::copy_options::recursive);
    {
        // The inner block closes the stream, so the broken text is on disk before start-up reads
        // it.
        std::ofstream f(copy / "Config/NewbieConfig.json");
        f << "{\n  \"newbies\": [\n    {\"id\": 1 \"type\": 0}\n  ]\n}\n";
    }
    eng::Resources::set_root(copy);
    auto config = std::make_shared<UI_Config>();  // shared: the start-up makes it the instance
    EXPECT_FALSE(config->OnStartup());
    EXPECT_FALSE(config->IsLoadedDone());
    ASSERT_TRUE(config->StartupError().has_value());
    const std::string text = config->StartupError()->text();
    EXPECT_NE(text.find("NewbieConfig.json:3:14: "), std::string::npos) << text;
    EXPECT_TRUE(store->entries().empty());  // nothing after the tables ran

    // The good NewbieConfig goes back in, leaving the missing cabinet table as the only fault.
    // With no text to point into, the error names the table without a line or column.
    fs::remove(copy / "Config/CabinetConfig.json");
    fs::copy_file(test_support::ShippedAssets() / "Config/NewbieConfig.json",
                  copy / "Config/NewbieConfig.json", fs::copy_options::overwrite_existing);
    auto again = std::make_shared<UI_Config>();
    EXPECT_FALSE(again->OnStartup());
    EXPECT_NE(again->StartupError()->text().find("Config/CabinetConfig: file not found"), std::string::npos)
        << again->StartupError()->text();
    fs::remove_all(copy);
}

TEST_F(ConfigTest, StartUpWipesSavedDataOnlyWhenAsked) {
    store->set_int("Gold", 500);
    StaticData::lastRandomLevel = 9;
    {
        // The block ends the first run: releasing its only local owner must clear Instance before
        // a second start-up begins.
        auto config = std::make_shared<UI_Config>();
        ASSERT_TRUE(config->OnStartup());
        EXPECT_TRUE(config->IsLoadedDone());
        EXPECT_EQ(UI_Config::Instance, config.get());
        EXPECT_EQ(UserData::GetGold(), 500);
        EXPECT_EQ(StaticData::lastRandomLevel, 9);
    }
    EXPECT_EQ(UI_Config::Instance, nullptr);
    game_test::SetForRun(StaticData::deleteall, 1);
    auto config = std::make_shared<UI_Config>();
    ASSERT_TRUE(config->OnStartup());
    EXPECT_EQ(UserData::GetGold(), 0);
    EXPECT_EQ(StaticData::lastRandomLevel, -1);
    EXPECT_EQ(UserData::GetFirstLoginGame(), 1);  // the wipe comes before the first-launch stamp
}

TEST_F(ConfigTest, PowerStampIsSetOnFirstLaunchOnly) {
    auto first = std::make_shared<UI_Config>();
    ASSERT_TRUE(first->OnStartup());
    // The stamp is the fixture's clock time, with a dash between date and time.
    EXPECT_EQ(UserData::GetTodayTime("power"), "2024-03-07-10:00:00");
    // Two days later on the same store, a second start-up must find the stamp and leave it alone.
    setClock("2024-03-09 08:00:00");
    auto second = std::make_shared<UI_Config>();
    ASSERT_TRUE(second->OnStartup());
    EXPECT_EQ(UserData::GetTodayTime("power"), "2024-03-07-10:00:00");
}

// ---- Screen and device ----

TEST(UIConfigStartup, FieldOfViewWidensOnlyForTallScreens) {
    struct Case {
        float w, h, fov;
    };
    // The expected angles depend only on height over width: 60 up to a ratio of 1.3, then 18.75
    // degrees more per unit of ratio. For 1080 by 1920 the ratio is 1.778, so 60 + 0.478 * 18.75
    // gives 68.958, and 540 by 960 gives the same.
    const Case cases[] = {
        {1080, 1920, 68.958f}, {1536, 2048, 60.625f}, {1080, 2400, 77.292f}, {1920, 1080, 60},
        {1000, 1000, 60},      {1000, 1299, 60},      {1000, 1300, 60},      {540, 960, 68.958f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_NEAR(UI_Config::FieldOfViewForScreen(c.w, c.h), c.fov, 0.01f);
    }
}

TEST(UIConfigStartup, DeviceLanguageChoosesALanguageNumber) {
    struct Case {
        const char* device;
        int lang;
    };
    // The device may report a language name or a locale code, with an underscore, a hyphen or no
    // region. Chinese splits by script or region: zh_CN gives 0, while zh_TW and zh-Hant give 1,
    // the number English has. An empty name and the plain C locale also give 1.
    const Case cases[] = {
        {"English", 1},
        {"ChineseSimplified", 0},
        {"Chinese", 0},
        {"ChineseTraditional", 1},
        {"Korean", 1},
        {"German", 9},
        {"Arabic", 7},
        {"zh_CN.UTF-8", 0},
        {"zh_TW.UTF-8", 1},
        {"zh-Hant", 1},
        {"pt_BR", 4},
        {"ja_JP.UTF-8", 6},
        {"it", 11},
        {"C.UTF-8", 1},
        {"", 1},
        {"tr_TR", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        EXPECT_EQ(UI_Config::ChooseLang(c.device), c.lang);
    }
}

}  // namespace
