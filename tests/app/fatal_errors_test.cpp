// The game refusing to start: exit 1 and the reason said once, not once by the log and again on exit.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/common/shipped_assets.h"

namespace fs = std::filesystem;

namespace {

// Counts how often WHAT starts in TEXT. The search resumes one character after each hit, so
// overlapping hits count too: "aa" is found twice in "aaa". The test below needs the number, since
// a plain find could not tell a reason said once from one said twice.
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(FatalErrors, AreSaidOnceAndExitOne) {
    struct Case {
        const char* name;
        // Gets the case's own copy of the assets, so it may delete or overwrite files freely.
        std::function<void(const fs::path& assets)> breakIt;
        const char* said;  // the reason, expected exactly once in the output
    };
    const Case cases[] = {
        {"no tables", [](const fs::path& a) { fs::remove_all(a / "Config"); },
         "Config/LevelConfig: file not found"},
        {"a table the validator rejects",
         [](const fs::path& a) {
             // The whole table is in memory before the output stream opens the same path, because
             // opening it empties the file.
             std::ifstream in(a / "Config/LevelConfig.json");
             std::string text(std::istreambuf_iterator<char>(in), {});
             // 13 is the length of the text being replaced. Only the first match changes, the one
             // the expected message places in level 1; without a match, replace throws
             // out_of_range and the test fails instead of running on an intact table.
             text.replace(text.find("\"boardNum\": 2"), 13, "\"boardNum\": -1");
             std::ofstream(a / "Config/LevelConfig.json") << text;
         },
         "level 1: boardNum must be 0 to 8"},
        {"a broken scene template",
         [](const fs::path& a) { std::ofstream(a / "Prefabs/Game/Game.json") << "{"; },
         "Prefabs/Game/Game.json:1:2: syntax error"},
        // These gave a blank or unwinnable game with exit 0.
        {"a sprite that is []",
         [](const fs::path& a) { std::ofstream(a / "Sprites/ButtonBlue.json") << "[]"; },
         "Sprites/ButtonBlue.json:1:1: a sprite must be a JSON object"},
        {"an empty panel", [](const fs::path& a) { std::ofstream(a / "Prefabs/UI/UI_AddPower.json"); },
         "Prefabs/UI/UI_AddPower.json:1:1: the file is empty"},
        {"an empty language file", [](const fs::path& a) { std::ofstream(a / "Language/English.txt"); },
         "Language/English.txt: key \"txt_"},
        {"settings with a syntax error",
         [](const fs::path& a) { std::ofstream(a / "Settings/settings.json") << "{\"ads\": }"; },
         "settings.json:1:9: syntax error"},
        {"a rate out of its range",
         [](const fs::path& a) {
             std::ifstream in(a / "Settings/settings.json");
             std::string text(std::istreambuf_iterator<char>(in), {});
             // Starts at fill_rate so that a "banner" key elsewhere in the settings cannot match
             // first.
             const std::string from = "\"fill_rate\": { \"banner\": 1.0";
             text.replace(text.find(from), from.size(), "\"fill_rate\": { \"banner\": 7.0");
             std::ofstream(a / "Settings/settings.json") << text;
         },
         "ads.simulation.fill_rate.banner must be a number from 0 to 1, got 7.0"},
    };
    const fs::path dir = fs::temp_directory_path() / ("cs_fatal_" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one case's damage, and its saved data, out of the next.
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(test_support::ShippedAssets(), dir / "assets", fs::copy_options::recursive);
        c.breakIt(dir / "assets");
        std::ofstream(dir / "script.txt") << "state\n";
        // Both streams go to one file, so a reason printed on each of them counts as two.
        const std::string cmd = std::string(CS_GAME_EXE) + " --headless --data-dir " +
                                (dir / "data").string() + " --assets-dir " + (dir / "assets").string() +
                                " --script " + (dir / "script.txt").string() + " >" +
                                (dir / "out.txt").string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        std::ifstream in(dir / "out.txt");
        const std::string out(std::istreambuf_iterator<char>(in), {});
        // A run ended by a signal becomes -1, so a crash does not pass for a refusal.
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << out;
        EXPECT_EQ(count(out, c.said), 1u) << out;
    }
    fs::remove_all(dir);
}

}  // namespace
