/*
 * Damages a scratch copy of the shipped assets in one chosen way at a time and compares the
 * validator's result code and printed lines with what that damage should give. The fixture owns
 * the copy: its helpers alter config or language text in place, and run hands back the code with
 * the captured output. The same faults are then put to the game's own start-up, which reads
 * through the process-wide resource root and caches, so those tests set the root back when done.
 * The closing test works without the fixture and feeds generated corruptions of a list of files
 * through the matching group of checks.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "data_fixture.h"
#include "engine/assets/template.h"
#include "engine/ui/vector_sprite.h"
#include "game/data/data_validator.h"
#include "game/data/ui_config.h"
#include "game/gameplay/level_difficulty.h"
#include "tests/common/shipped_assets.h"

namespace {

// Reads in binary mode so that line ends and stray bytes come back unchanged. A file that cannot
// be opened gives an empty string and no error, so a caller that depends on the content has to
// check for that.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
// Replaces the whole file, making its folder first where the copy lacks it. Binary mode keeps "\n"
// and "\r\n" as given, on which the reported line and column numbers rest. The stream is a
// temporary, so the text is flushed and closed before the validator opens the file.
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A copy of the shipped assets that a case may break.
class ValidatorTest : public ::testing::Test {
public:  // the case table's lambdas break the copy through these
    fs::path root;
    void SetUp() override {
        root = make_temp_dir("validate");
        // The other asset folders are left out; a test that needs sprites copies them itself. The
        // exists check is there because fs::copy throws on a source that is missing.
        for (const char* sub : {"Config", "Language", "Prefabs"})
            if (fs::exists(test_support::ShippedAssets() / sub))
                fs::copy(test_support::ShippedAssets() / sub, root / sub, fs::copy_options::recursive);
    }
    // The table tests also call this by hand between cases, so it has to leave the fixture fit for
    // another SetUp. remove_all takes a folder that is already gone without an error.
    void TearDown() override { fs::remove_all(root); }

    // Replaces `from` by `to` on the first line of a config file that contains `where`.
    void edit(const std::string& file, const std::string& where, const std::string& from,
              const std::string& to) {
        const fs::path p = root / "Config" / file;
        std::string text = read(p);
        const size_t at = text.find(where);
        // A failed ASSERT returns from this helper only. The calling test goes on with the file as
        // it stood, and the trace names the case.
        ASSERT_NE(at, std::string::npos) << where;
        // On the first line rfind gives npos, and npos + 1 wraps to 0, which is the start of the
        // text. The picked line has to end in a line feed, because substr(end) below throws for
        // npos.
        const size_t start = text.rfind('\n', at) + 1;
        const size_t end = text.find('\n', at);
        std::string line = text.substr(start, end - start);
        const size_t f = line.find(from);
        // `from` is looked for on the picked line alone. A pattern that many entries share, such
        // as "boardNum": 2, therefore changes just the entry that `where` chose.
        ASSERT_NE(f, std::string::npos) << from << " in " << line;
        line.replace(f, from.size(), to);
        write(p, text.substr(0, start) + line + text.substr(end));
    }
    // Removes the first line of a config file that contains `where`, with its line feed.
    void dropLine(const std::string& file, const std::string& where) {
        const fs::path p = root / "Config" / file;
        std::string text = read(p);
        const size_t at = text.find(where);
        ASSERT_NE(at, std::string::npos) << where;
        const size_t start = text.rfind('\n', at) + 1;
        // The entry goes together with its trailing comma, so the array stays well formed as long
        // as another entry follows. That way a dropped level is reported as a gap and not as a
        // syntax error.
        write(p, text.substr(0, start) + text.substr(text.find('\n', at) + 1));
    }
    // Puts generated text in place of the shipped languages, so that expected keys, lines and
    // columns do not depend on the real wording. `content` is given the bare language name and
    // returns the whole file, which lets a case spoil one language and leave the rest alone.
    void writeLanguages(const std::function<std::string(const std::string&)>& content) {
        for (const char* l : {"Chinese", "English", "TraditionalChinese", "Spanish", "Portuguese", "Russian",
                              "Japanese", "Arabic", "Turkish", "German", "French", "Italian"})
            write(root / "Language" / (std::string(l) + ".txt"), content(l));
    }
    // The code is 0 when at most warnings were printed and 1 as soon as there is an error; the
    // text holds both kinds. Each call checks the files as they are now, so a test may run it
    // again with other options.
    std::pair<int, std::string> run(ValidateOptions opt = {}) {
        std::ostringstream out;
        const int rc = ValidateData(out, root, opt);
        return {rc, out.str()};
    }
};

// The baseline for the cases below: if the untouched copy already failed, a result of 1 there
// would prove nothing. Warnings are tolerated here except for those about language files.
TEST_F(ValidatorTest, ShippedDataPasses) {
    auto [rc, out] = run();
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;
    EXPECT_EQ(out.find("warning: Language/"), std::string::npos) << out;
}

TEST_F(ValidatorTest, BrokenTablesAreReportedOneLineEach) {
    struct Case {
        const char* name;
        std::function<void(ValidatorTest&)> breakIt;
        const char* line;  // expected in the output
    };
    const Case cases[] = {
        {"syntax error",
         [](ValidatorTest& t) { t.edit("LevelConfig.json", "\"level\": 2,", "\"type\": 0,", "\"type\": 0"); },
         "error: Config/LevelConfig.json:4:"},
        {"level gap", [](ValidatorTest& t) { t.dropLine("LevelConfig.json", "\"level\": 5,"); },
         "level 5 is missing: levels must run 1..99 without gaps"},
        {"unknown cabinet",
         [](ValidatorTest& t) {
             t.edit("LevelConfig.json", "\"level\": 3,", "\"cabinetID\": 2", "\"cabinetID\": 99");
         },
         "error: Config/LevelConfig.json:5:5: level 3: cabinetID 99 names no cabinet"},
        {"modelIDs entry",
         [](ValidatorTest& t) {
             // Only the opening of the list is replaced, by itself plus "x/". The shipped ids
             // behind it stay valid, so the new entry is the one thing to complain about.
             t.edit("LevelConfig.json", "\"level\": 2,", "\"modelIDs\": \"", "\"modelIDs\": \"x/");
         },
         "level 2: modelIDs entry \"x\" is not an integer"},
        {"unknown model id",
         [](ValidatorTest& t) {
             t.edit("LevelConfig.json", "\"level\": 2,", "\"modelIDs\": \"", "\"modelIDs\": \"500/");
         },
         "level 2: model id 500 names no model"},
        {"tutorial layout short",
         [](ValidatorTest& t) { t.edit("LevelConfig.json", "\"level\": 1,", "/7/7/1\"", "/7/7\""); },
         "level 1: 8 entries do not cover 3 boxes (3 per box)"},
        {"tutorial layout not in threes",
         [](ValidatorTest& t) { t.edit("LevelConfig.json", "\"level\": 1,", "/7/7/1\"", "/7/7/7\""); },
         "level 1: model 1 appears 2 times; models must come in threes"},
        {"type 1 elsewhere",
         [](ValidatorTest& t) { t.edit("LevelConfig.json", "\"level\": 4,", "\"type\": 0", "\"type\": 1"); },
         "level 4: type 1 is only built on level 1"},
        {"no room to move",
         [](ValidatorTest& t) {
             // Level 1 lays out nine slots, three boxes of three, where -1 is an empty slot.
             // Filling the three empty ones with 6/6/6 keeps the models in threes, and the second
             // edit takes the boards away. It takes both edits: an empty slot or a board alone
             // would still leave room to move.
             t.edit("LevelConfig.json", "\"level\": 1,", "-1/-1/-1", "6/6/6");
             t.edit("LevelConfig.json", "\"level\": 1,", "\"boardNum\": 2", "\"boardNum\": 0");
         },
         "level 1: no free slot or board to move through; it cannot be solved"},
        {"model type",
         [](ValidatorTest& t) {
             // The type column holds numbers written as strings. "fruit" has the right JSON kind
             // and fails only when it is parsed, unlike the next case, where the kind itself is
             // wrong.
             t.edit("ModelConfig.json", "\"id\": 3,", "\"type\": \"1\"", "\"type\": \"fruit\"");
         },
         "error: Config/ModelConfig.json:5:5: model 3: type \"fruit\" is not an integer"},
        {"wrong kind",
         [](ValidatorTest& t) {
             // A value of the wrong kind is reported by its place in the array and not by its id.
             // Places count from 0, so the cabinet with id 2 appears as cabinets[1].
             t.edit("CabinetConfig.json", "\"id\": 2,", "\"layerNum\": 2", "\"layerNum\": \"2\"");
         },
         "error: Config/CabinetConfig.json:4:5: cabinets[1].layerNum: expected an integer, found string"},
        {"tutorial id gap",
         [](ValidatorTest& t) { t.edit("NewbieConfig.json", "\"id\": 3,", "\"id\": 3,", "\"id\": 4,"); },
         "step id 4 where 3 belongs"},
        {"tutorial board",
         [](ValidatorTest& t) {
             // The step is checked against another table: level 1 has two boards, so 5 is a sound
             // integer that points at nothing there.
             t.edit("NewbieConfig.json", "\"id\": 2,", "\"boardID_2\": 0", "\"boardID_2\": 5");
         },
         "step 2: board 5 is not on level 1"},
        {"tutorial empty slot",
         [](ValidatorTest& t) {
             // Box 1 is the middle box of level 1, the one whose three entries are -1, so the step
             // would ask the player to pick up nothing.
             t.edit("NewbieConfig.json", "\"id\": 1,", "\"boxID_01\": 0", "\"boxID_01\": 1");
         },
         "step 1: points at an empty slot"},
        {"tutorial range",
         [](ValidatorTest& t) { t.edit("NewbieConfig.json", "\"id\": 3,", "90/150", "150/90"); },
         "step 3: rotateRange_3 \"150/90\" must be min/max degrees within 0..360"},
        {"missing table", [](ValidatorTest& t) { fs::remove(t.root / "Config/SignInConfig.json"); },
         "error: Config/SignInConfig.json: file not found"},
        {"number that would wrap",
         [](ValidatorTest& t) {
             // This is 2^64 - 1, whose low 32 bits are all ones, so narrowing it to a 32-bit
             // integer would give -1. It has to be refused while the value is still the one from
             // the document.
             t.edit("LevelConfig.json", "\"level\": 2,", "\"levelTime\": 180",
                    "\"levelTime\": 18446744073709551615");
         },
         "error: Config/LevelConfig.json:4:5: levels[1].levelTime: expected a 32-bit integer, found number "
         "18446744073709551615"},
        {"level time too long",
         [](ValidatorTest& t) {
             // 2000000000 still fits a signed 32-bit integer, whose maximum is 2147483647, so
             // reading succeeds and the range check has to stop it. The upper limit of 86400
             // seconds is one day.
             t.edit("LevelConfig.json", "\"level\": 2,", "\"levelTime\": 180", "\"levelTime\": 2000000000");
         },
         "error: Config/LevelConfig.json:4:5: level 2: levelTime must be 1 to 86400 seconds"},
        {"too many boards",
         [](ValidatorTest& t) {
             t.edit("LevelConfig.json", "\"level\": 2,", "\"boardNum\": 2", "\"boardNum\": 100000");
         },
         "error: Config/LevelConfig.json:4:5: level 2: boardNum must be 0 to 8"},
        {"too many layers",
         [](ValidatorTest& t) {
             t.edit("CabinetConfig.json", "\"id\": 2,", "\"layerNum\": 2", "\"layerNum\": 100000");
         },
         "error: Config/CabinetConfig.json:4:5: cabinet 2: layerNum must be 1 to 12"},
        {"award of no kind",
         [](ValidatorTest& t) {
             t.edit("LevelConfig.json", "\"level\": 2,", "\"passAwardType\": 0", "\"passAwardType\": 99");
         },
         "error: Config/LevelConfig.json:4:5: level 2: passAwardType 99 names no reward (0 to 5)"},
        {"award amount not a number",
         [](ValidatorTest& t) {
             // One bad part spoils the whole list: 1 and 2 are fine amounts, but the message
             // quotes the full string.
             t.edit("LevelConfig.json", "\"level\": 2,", "\"passAwardNum\": \"0\"",
                    "\"passAwardNum\": \"1/2/x\"");
         },
         "error: Config/LevelConfig.json:4:5: level 2: passAwardNum \"1/2/x\" must be whole numbers from 0 "
         "to "
         "1000000000 separated by \"/\""},
        {"shop amount not a number",
         [](ValidatorTest& t) {
             t.edit("ShopConfig.json", "\"id\": 1,", "[\"1\", \"1\", \"1\"]", "[\"x\", \"1\", \"1\"]");
         },
         "error: Config/ShopConfig.json:3:5: freejewel pack 1: itemNums \"x\" must be a whole number from 1 "
         "to "
         "1000000000"},
        {"shop amounts short",
         [](ValidatorTest& t) {
             // The two lists are matched by position, so three types with a single amount leave
             // two types without one. The amount that remains is valid, which makes the count the
             // only fault.
             t.edit("ShopConfig.json", "\"id\": 1,", "[\"1\", \"1\", \"1\"]", "[\"1\"]");
         },
         "freejewel pack 1: 3 itemTypes but 1 itemNums"},
        {"too many boxes per layer",
         [](ValidatorTest& t) {
             // A template that is present gets its boxCount compared with the table, which would
             // add a second complaint. Without the file there is only a warning about the
             // template, so the result of 1 comes from the range check on the table.
             fs::remove(t.root / "Prefabs/Cabinet/Cabinet_3.json");
             t.edit("CabinetConfig.json", "\"id\": 2,", "\"boxesPerLayer\": 3", "\"boxesPerLayer\": 5000");
         },
         "error: Config/CabinetConfig.json:4:5: cabinet 2: 5000 boxes per layer; 1 to 12 fit around a "
         "cabinet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest runs SetUp and TearDown once per test and not per table row. Renewing the
        // copy by hand keeps the damage of one row from showing up in the next; the last copy is
        // removed by the regular TearDown.
        TearDown();
        SetUp();
        c.breakIt(*this);
        auto [rc, out] = run();
        EXPECT_EQ(rc, 1);
        // Looks for the expected text anywhere in the output, since one fault may cause further
        // lines and some rows give only part of a line. EXPECT lets the remaining rows run after a
        // failure.
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
    }
}

// Tables that read but that the game cannot play: the start-up refuses them with the validator's line.
TEST_F(ValidatorTest, StartUpRefusesWhatTheValidatorRejects) {
    struct Case {
        const char* name;
        std::function<void(ValidatorTest&)> breakIt;
    };
    const Case cases[] = {
        {"negative board count",  // crashed the level build
         [](ValidatorTest& t) {
             t.edit("LevelConfig.json", "\"level\": 2,", "\"boardNum\": 2", "\"boardNum\": -1");
         }},
        {"100,000 layers",  // stalled the level build for minutes
         [](ValidatorTest& t) {
             t.edit("CabinetConfig.json", "\"id\": 2,", "\"layerNum\": 2", "\"layerNum\": 100000");
         }},
        {"number that would wrap",  // read as -1
         [](ValidatorTest& t) {
             t.edit("LevelConfig.json", "\"level\": 2,", "\"levelTime\": 180",
                    "\"levelTime\": 18446744073709551615");
         }},
        {"tutorial step off the level",
         [](ValidatorTest& t) {
             t.edit("NewbieConfig.json", "\"id\": 2,", "\"boardID_2\": 0", "\"boardID_2\": 5");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.breakIt(*this);
        auto [rc, out] = run();
        // The next statement cuts text out of an error line, so there has to be one; hence ASSERT.
        ASSERT_EQ(rc, 1);
        // Takes the first error line without its prefix: "error: " is 7 characters long, so the
        // cut starts 7 behind its position and ends before the line feed. Warnings printed earlier
        // are passed over.
        const std::string first = out.substr(out.find("error: ") + 7,
                                             out.find('\n', out.find("error: ")) - out.find("error: ") - 7);
        // UI_Config takes no folder and loads from the resource root, so the root has to point at
        // the damaged copy before OnStartup runs.
        eng::Resources::set_root(root);
        auto config = std::make_shared<UI_Config>();  // shared: the start-up makes it the instance
        EXPECT_FALSE(config->OnStartup());
        EXPECT_FALSE(config->IsLoadedDone());
        ASSERT_TRUE(config->StartupError().has_value());
        // The texts must match exactly: the start-up stops with the same first finding, file and
        // position included, that the validator prints.
        EXPECT_EQ(config->StartupError()->text(), first);
        // Done before the next round deletes the copy, so that the root does not point at a folder
        // that is gone.
        eng::Resources::set_root(test_support::ShippedAssets());
    }
    auto shipped = std::make_shared<UI_Config>();
    // After the refusals a sound start must still succeed. The message behind << is evaluated only
    // when the check fails, so the empty StartupError of a good start is not dereferenced.
    EXPECT_TRUE(shipped->OnStartup()) << shipped->StartupError()->text();
}

TEST_F(ValidatorTest, MissingTemplateIsAWarningUnlessSwitchedToError) {
    // Template paths in the tables carry no ".json". Model 1 is the first entry, hence position
    // 3:5 in the expected line.
    edit("ModelConfig.json", "\"id\": 1,", "Prefabs/Models/Apple", "Prefabs/Models/NoSuchThing");
    const std::string line =
        "Config/ModelConfig.json:3:5: model 1: template \"Prefabs/Models/NoSuchThing\" not found";
    auto [rc, out] = run();
    EXPECT_NE(out.find("warning: " + line), std::string::npos) << out;
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;
    EXPECT_EQ(rc, 0);
    // The same files again with the option switched on: the wording and position stay, while the
    // prefix turns to "error: " and the result from 0 to 1.
    auto [rc2, out2] = run(ValidateOptions{.missingTemplateIsError = true});
    EXPECT_NE(out2.find("error: " + line), std::string::npos) << out2;
    EXPECT_EQ(rc2, 1);
}

TEST_F(ValidatorTest, LayerTemplateBoxCountMustMatchTheTable) {
    // The number of boxes per layer is stated twice, in the cabinet table and in the template's
    // TM_BoxManager component. The template now says 4 where the table says 3 for cabinet 1, and
    // neither value is out of range by itself.
    write(
        root / "Prefabs/Cabinet/Cabinet_3.json",
        R"({"name": "Cabinet_3", "components": [{"type": "TM_BoxManager", "boxCount": 4}], "children": []})");
    auto [rc, out] = run();
    EXPECT_EQ(rc, 1);
    EXPECT_NE(
        out.find("cabinet 1: boxesPerLayer 3 but template \"Prefabs/Cabinet/Cabinet_3\" has boxCount 4"),
        std::string::npos)
        << out;
}

TEST_F(ValidatorTest, LanguageFilesNeedEveryKeyAndKeyValueLines) {
    writeLanguages([](const std::string& lang) {
        std::string text = "txt_ok=OK=Yes\ntxt_level=Level-Complete\n";
        if (lang == "German") text = "txt_ok=Ja\n";                // lacks txt_level
        if (lang == "French") text += "just some words\n";         // no "="
        if (lang == "Italian") text += "txt_extra=only here\r\n";  // extra key, a CRLF line end (harmless)
        if (lang == "Spanish") text += "txt_bad=caf\xc3\n";        // not UTF-8
        return text;
    });
    fs::remove(root / "Language/Turkish.txt");
    auto [rc, out] = run();
    EXPECT_EQ(rc, 1);
    // A key is expected in all languages as soon as one has it, and the message names a file that
    // does. txt_extra exists only in Italian, so English has to report it. In the Spanish line
    // "txt_bad=" fills columns 1 to 8 and "caf" 9 to 11, which puts the broken byte at column 12.
    for (const char* want : {
             "error: Language/German.txt: key \"txt_level\" missing (present in Language/Arabic.txt)",
             "error: Language/French.txt:3:1: line has no \"=\" (lines are key=value)",
             "error: Language/Spanish.txt:3:12: a byte that is not UTF-8 text, or a control character",
             "error: Language/English.txt: key \"txt_extra\" missing (present in Language/Italian.txt)",
             "error: Language/Turkish.txt: language file not found",
         })
        EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
    EXPECT_EQ(out.find("English.txt: key \"txt_ok\""), std::string::npos) << out;
    EXPECT_EQ(out.find("Italian.txt:3"), std::string::npos) << out;
}

}  // namespace

// The difficulty check on a small table: a timer too short for the deal fails (naming the level and
// its figures), two levels in a row dealing the same puzzle warn, a change of boards does not.
TEST_F(ValidatorTest, DifficultyBoundAndRepeatedPuzzles) {
    // Writes one level in the layout of the shipped table, four spaces in front, so that errors
    // are reported at column 5. Only the values that bear on the difficulty and repetition checks
    // vary.
    auto level = [](int n, int time, const char* ids, int boards) {
        return std::string(R"(    {"mode": 1, "level": )") + std::to_string(n) +
               R"(, "type": 0, "levelTime": )" + std::to_string(time) +
               R"(, "triesNum": 0, "modelScale": 1, "cabinetID": 2, "modelIDs": ")" + ids +
               R"(", "boardNum": )" + std::to_string(boards) +
               R"(, "scene": "Scene_1", "passAwardType": 0, "passAwardNum": "0"})";
    };
    // Level 1 keeps a complete tutorial layout, because the tutorial steps in NewbieConfig are
    // checked against its boxes and boards and would otherwise add errors of their own.
    const std::string first =
        R"(    {"mode": 1, "level": 1, "type": 1, "levelTime": 300, "triesNum": 0, "modelScale": 1, "cabinetID": 1, "modelIDs": "1/1/7/-1/-1/-1/7/7/1", "boardNum": 2, "scene": "Scene_1", "passAwardType": 0, "passAwardNum": "0"})";
    // Level 2 has six models and 20 seconds, too little; level 3 has five and 200. Levels 3 and 4
    // use different ids but equally many, on the same cabinet with the same boards, and count as
    // the same puzzle: which models are dealt makes no difference. Level 5 repeats the ids of
    // level 4 with 3 boards in place of 2, which is enough to set it apart.
    write(root / "Config" / "LevelConfig.json",
          "{\n  \"levels\": [\n" + first + ",\n" + level(2, 20, "1/2/3/4/5/6", 2) + ",\n" +
              level(3, 200, "7/8/9/10/11", 2) + ",\n" + level(4, 200, "13/14/15/16/17", 2) + ",\n" +
              level(5, 200, "13/14/15/16/17", 3) + "\n  ]\n}\n");
    ValidateOptions opt;
    opt.checkDifficulty = difficulty::MeasureForValidator;
    auto [rc, out] = run(opt);
    EXPECT_EQ(rc, 1) << out;
    EXPECT_NE(out.find("error: Config/LevelConfig.json:4:5: level 2: time pressure "), std::string::npos)
        << out;
    EXPECT_NE(out.find("s timer) exceeds 0.80"), std::string::npos) << out;
    EXPECT_EQ(out.find("level 3: time pressure"), std::string::npos) << out;
    EXPECT_EQ(out.find("level 3: deals the same"), std::string::npos) << out;
    EXPECT_NE(
        out.find("warning: Config/LevelConfig.json:6:5: level 4: deals the same puzzle as the level before"),
        std::string::npos)
        << out;
    EXPECT_EQ(out.find("level 5: deals the same"), std::string::npos) << out;
    // With no function set the check is left out. The files are unchanged, so the time pressure
    // line can only have come from that function.
    opt.checkDifficulty = nullptr;
    EXPECT_EQ(run(opt).second.find("time pressure"), std::string::npos);
}

// Every shipped file the game reads, broken in each of the ways a file breaks: each is refused naming
// the file, or, where the change is harmless (a byte order mark, CRLF line ends), accepted. The game's
// start-up runs the same checks (CheckTables), so none of these gives a blank game any more.
TEST_F(ValidatorTest, TheStartUpCheckLeavesWhatItParsedForLoading) {
    fs::copy(test_support::ShippedAssets() / "Sprites", root / "Sprites", fs::copy_options::recursive);
    // Both caches outlive a test. They are emptied so that a template or sprite loaded earlier
    // cannot answer in place of what the check has kept.
    auto forget = [] {
        eng::Templates::clear_cache();
        eng::clear_sprite_cache();
    };
    forget();
    // Checking the game's own folder: loading takes the checked documents (the files are not read again).
    eng::Resources::set_root(root);
    EXPECT_TRUE(CheckTables(root).empty());
    // With the files deleted after the check, the lookups below can succeed only from the
    // documents the check has already parsed.
    fs::remove(root / "Prefabs/UI/UI_Main.json");
    fs::remove(root / "Sprites/Coin.json");
    EXPECT_NO_THROW(EXPECT_EQ(eng::Templates::get("Prefabs/UI/UI_Main").value("name", ""), "UI_Main"));
    EXPECT_NE(eng::find_sprite("Sprites/Coin"), nullptr);
    // The short name leads to the same sprite, which still carries its full path as its name.
    EXPECT_EQ(eng::find_sprite("Coin")->name, "Sprites/Coin");
    // Checking another folder keeps nothing.
    forget();
    eng::Resources::set_root(test_support::ShippedAssets());
    // A marker: if documents from a folder other than the resource root were kept, the lookup
    // below would return "Elsewhere" in place of the shipped name.
    write(root / "Prefabs/UI/UI_Main.json", R"({"name": "Elsewhere"})");
    CheckTables(root);
    EXPECT_EQ(eng::Templates::get("Prefabs/UI/UI_Main").value("name", ""), "UI_Main");
    // Leaves the caches empty, so that later tests load their own files.
    forget();
}

TEST(AssetMutations, EachIsRefusedOrHarmless) {
    const fs::path root = make_temp_dir("mutations");
    fs::copy(test_support::ShippedAssets(), root, fs::copy_options::recursive);
    const char* files[] = {
        "Prefabs/UI/UI_Main.json",
        "Prefabs/UI/UI_AddPower.json",
        "Prefabs/UI/UI_Shop.json",
        "Prefabs/Cabinet/Box.json",
        "Prefabs/Cabinet/Cabinet_3.json",
        "Prefabs/Models/Apple.json",
        "Prefabs/Game/Board.json",
        "Prefabs/Game/Game.json",
        "Sprites/ButtonBlue.json",
        "Sprites/Coin.json",
        "Audio/PickUp.json",
        "Audio/Bgm1.json",
        "Settings/settings.json",
        "Language/English.txt",
        "Language/Arabic.txt",
        "Config/LevelConfig.json",
        "Config/ModelConfig.json",
        "Config/ShopConfig.json",
        "Config/SignInConfig.json",
        "Config/NameConfig.json",
        "Config/HandConfig.json",
        "Config/NewbieConfig.json",
        "Config/CabinetConfig.json",
    };
    // The first JSON number in the text, as [start, end).
    auto first_number = [](const std::string& t) {
        // Steps through the ": " separators and returns the digits and dots behind the first one
        // that has any. In {"a": "x", "b": 12.5} the first is followed by a quote, giving b == e,
        // and the second yields 12.5. Negative numbers are passed over, since "-" is not a digit.
        for (size_t at = t.find(": "); at != std::string::npos; at = t.find(": ", at + 1)) {
            size_t b = at + 2, e = b;
            while (e < t.size() && (std::isdigit(static_cast<unsigned char>(t[e])) || t[e] == '.')) ++e;
            if (e > b) return std::pair<size_t, size_t>{b, e};
        }
        return std::pair<size_t, size_t>{std::string::npos, std::string::npos};
    };
    struct Kind {
        const char* name;
        std::function<std::string(const std::string&)> mutate;  // empty result of nullopt: not for this file
        bool harmless;
        bool forText;  // applies to a language file
    };
    const Kind kinds[] = {
        {"empty", [](const std::string&) { return std::string(); }, false, true},
        {"blank", [](const std::string&) { return std::string(" \n\t\n"); }, false, true},
        {"truncated", [](const std::string& t) { return t.substr(0, t.size() / 2); }, false, true},
        {"[]", [](const std::string&) { return std::string("[]"); }, false, true},
        {"{}", [](const std::string&) { return std::string("{}"); }, false, true},
        {"wrong type", [](const std::string&) { return std::string("42"); }, false, true},
        {"bad UTF-8",
         [](const std::string& t) {
             std::string s = t;
             // Puts the bytes inside text and not between tokens: behind the first quote of a JSON
             // file, which is within its first key, or behind the first "=" of a language file.
             // 0xff and 0xfe do not occur in UTF-8 at all.
             s.insert(s.find(t[0] == '{' ? '"' : '=') + 1, "\xff\xfe");
             return s;
         },
         false, true},
        {"NUL byte",
         [](const std::string& t) {
             std::string s = t;
             // The length is given explicitly, because a "\0" literal would be taken as an empty C
             // string and insert nothing.
             s.insert(s.find(t[0] == '{' ? '"' : '=') + 1, std::string(1, '\0'));
             return s;
         },
         false, true},
        {"huge number",
         [&](const std::string& t) {
             const auto [b, e] = first_number(t);
             // 1e999 is correct JSON but beyond the range of a double, which ends near 1.8e308. A
             // file with no number to replace becomes empty, and that has to be refused just as
             // well.
             return b == std::string::npos ? std::string() : t.substr(0, b) + "1e999" + t.substr(e);
         },
         false, false},
        {"deep nesting",
         [&](const std::string& t) {
             const auto [b, e] = first_number(t);
             return b == std::string::npos ? std::string()
                                           : t.substr(0, b) + std::string(100, '[') + t.substr(b, e - b) +
                                                 std::string(100, ']') + t.substr(e);
         },
         false, false},
        {"trailing garbage", [](const std::string& t) { return t + "}x"; }, false, true},
        {"BOM", [](const std::string& t) { return "\xef\xbb\xbf" + t; }, true, true},
        {"CRLF",
         [](const std::string& t) {
             std::string s;
             for (char c : t) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return s;
         },
         true, true},
    };
    int refused = 0, accepted = 0, wrong = 0;
    for (const char* file : files) {
        const fs::path path = root / file;
        const std::string original = read(path);
        // Guards the mutations as well: some look at t[0], and a misspelt path would read as empty
        // text.
        ASSERT_FALSE(original.empty()) << file;
        const bool text = path.extension() == ".txt";
        for (const Kind& k : kinds) {
            if (text && !k.forText) continue;
            SCOPED_TRACE(std::string(file) + ", " + k.name);
            write(path, k.mutate(original));
            // Only the group of checks the file belongs to, to keep the test short; the start-up runs them
            // all (CheckTables), as validate does.
            const std::string folder = fs::path(file).begin()->string();
            std::ostringstream out;
            const int rc =
                ValidateData(out, root,
                             ValidateOptions{.checkTables = folder == "Config",
                                             .checkAssets = folder != "Config" && folder != "Language",
                                             .checkLanguages = folder == "Language"});
            if (k.harmless) {
                EXPECT_EQ(rc, 0) << out.str();
            } else {
                EXPECT_EQ(rc, 1) << "accepted";
                EXPECT_NE(out.str().find("error: " + std::string(file)), std::string::npos) << out.str();
                // Catches a message that puts the path in front of a text which already starts
                // with it.
                EXPECT_EQ(out.str().find(std::string(file) + ": " + file), std::string::npos)
                    << "the file named twice:\n"
                    << out.str();
            }
            (rc == 1 ? refused : accepted) += 1;
            // Counts a disagreement either way: a harmless change that was refused (true == true)
            // or a harmful one that was accepted (false == false).
            wrong += (rc == 1) == k.harmless;
        }
        // The tables refer to one another, so the file is restored before the next one is damaged;
        // otherwise its errors would mix with those of the next.
        write(path, original);
    }
    std::cout << "mutations: " << refused << " refused, " << accepted << " accepted, " << wrong
              << " not as they should be\n";
    fs::remove_all(root);
}
