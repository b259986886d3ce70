// The run's random seed: --seed is taken exactly, and without it every launch draws its own from the
// clock and the process, so two fresh installs do not deal the same "random" levels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "game/app/options.h"

namespace fs = std::filesystem;

namespace {

// Checks command-line parsing by direct calls and the launch seed by starting the real game. Parse
// puts a program name ahead of the arguments and hands parse_options pointers into its own copy of
// the strings, which lives until the call returns. The seed function is fed fixed clock and
// process numbers, while LaunchSeed runs the game through popen and compares the level 4 boxes it
// prints.
std::optional<cs::Options> Parse(std::vector<std::string> args, std::string* error) {
    args.insert(args.begin(), "cabinet-sort");
    std::vector<char*> argv;
    // Pointers are taken after the insert, which may move the strings, and by reference, since a
    // loop copy would be gone after its turn.
    for (std::string& a : args) argv.push_back(a.data());
    return cs::parse_options(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(RunSeed, SeedOptionIsExact) {
    struct Case {
        std::vector<std::string> args;
        unsigned long long seed;
    } cases[] = {{{"--seed", "42"}, 42},
                 {{"--seed", "0"}, 0},
                 {{"--headless", "--seed", "18446744073709551615"}, ~0ull}};
    for (const Case& c : cases) {
        std::string error;
        const auto o = Parse(c.args, &error);
        ASSERT_TRUE(o) << error;
        // seed is empty when the option is absent, so "--seed 0" must give a held zero and not
        // count as no seed.
        EXPECT_EQ(o->seed, c.seed);
        EXPECT_EQ(o->run_seed, c.seed);
    }
    // A minus or a value past the largest seed is refused, not wrapped round to another seed.
    for (const char* bad : {"7x", "", " 7", "-1", "18446744073709551616"}) {
        std::string error;
        EXPECT_FALSE(Parse({"--seed", bad}, &error)) << "'" << bad << "'";
        EXPECT_NE(error.find(std::string("'") + bad + "'"), std::string::npos) << error;
    }
}

TEST(ScreenOption, WidthAndHeightAreWholeNumbersInRange) {
    std::string error;
    const auto o = Parse({"--screen", "540x960"}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->screen_width, 540);
    EXPECT_EQ(o->screen_height, 960);
    for (const char* bad : {"15x960", "540x16385", "540x960x2", "540 x960", " 540x960", "540x", "x960", "540",
                            "99999999999x960", "540.5x960"}) {
        // error is shared by all turns, but the quoted value differs each time, so a message left
        // from the turn before cannot satisfy the check below.
        EXPECT_FALSE(Parse({"--screen", bad}, &error)) << "'" << bad << "'";
        EXPECT_NE(error.find(std::string("'") + bad + "'"), std::string::npos) << error;
    }
}

TEST(RunSeed, ClockAndProcessBothChangeTheSeed) {
    std::set<unsigned long long> seeds;
    const std::pair<long long, long long> inputs[] = {
        {1'000'000'000, 100}, {1'000'000'001, 100}, {1'000'000'000, 101}, {2'000'000'000, 100}, {0, 0}};
    // A set drops duplicates, so its size matches the number of inputs only if no two seeds
    // collide, even for inputs one nanosecond or one process number apart.
    for (const auto& [ns, pid] : inputs) seeds.insert(cs::SeedFromClockAndProcess(ns, pid));
    EXPECT_EQ(seeds.size(), std::size(inputs)) << "every clock reading and process gives its own seed";

    std::string error;
    const auto o = Parse({"--headless"}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_FALSE(o->seed.has_value());
}

// Two launches as a player starts them: the random level 4 differs; with the same --seed it repeats.
class LaunchSeed : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("cs_seed_" + std::to_string(::getpid()));
    int runs = 0;
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // The boxes of level 4 as the state line prints them.
    std::string Level4(const std::string& options) {
        const fs::path script = dir / "script.txt";
        std::ofstream(script) << "build-level 4\nstate\nquit\n";
        // Each launch gets an unused data folder, so nothing saved by an earlier run can make two
        // levels agree or differ.
        const fs::path data = dir / ("data" + std::to_string(++runs));
        const std::string cmd = std::string(CS_GAME_EXE) + " --headless --data-dir " + data.string() + " " +
                                options + " --script " + script.string() + " 2>/dev/null";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return "";
        std::string out;
        std::array<char, 4096> buf;
        while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
        EXPECT_EQ(pclose(p), 0) << cmd;
        const size_t at = out.find("\"boxes\":");
        EXPECT_NE(at, std::string::npos) << out;
        // The cut ends just before the first "]}]" after the key: [{"a":[1]},{"a":[2]}] is kept up
        // to the 2, because "]},{" does not match. Without that ending the rest of the output is
        // returned.
        return at == std::string::npos ? "" : out.substr(at, out.find(']', out.find("]}]", at)) - at);
    }
};

TEST_F(LaunchSeed, EveryLaunchDealsItsOwnGameUnlessSeeded) {
    const std::string first = Level4(""), second = Level4("");
    // Level4 returns an empty string on failure, which would differ from a good second result and
    // let the next check pass.
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second) << "two plain launches dealt the same level 4";
    EXPECT_EQ(Level4("--seed 5"), Level4("--seed 5"));
}

}  // namespace
