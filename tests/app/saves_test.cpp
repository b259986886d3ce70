// Saving as the player meets it in the headless game: a file-size limit the save outgrows, a second game
// on the same data folder, a damaged save, and a lock held by another process that goes away. Each is
// told on screen through the prompt panel and on stderr; a quit with unsaved changes exits 1.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

const std::string kPromptText = "text UI_Prompt/m_Prompt_Obj/m_Prompt_Info_Text\n";
// A first start shows the consent form over everything, notices included, until it is answered.
const std::string kAnswerConsent = "frames 30\nads consent accept\n";

class Saves : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // A game that ends early must fail the test with its stderr, not kill it on the next write.
        std::signal(SIGPIPE, SIG_IGN);
        dir = fs::temp_directory_path() / ("cs_saves_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string game(const std::string& args) const {
        return std::string(CS_GAME_EXE) + " --headless --data-dir " + (dir / "data").string() + " --seed 1 " +
               args;
    }
    // Runs the game with SCRIPT after the shell command BEFORE (e.g. a ulimit); returns the exit code.
    int run(const std::string& script, const std::string& before = "") {
        std::ofstream(dir / "in.txt") << script;
        const std::string cmd = "sh -c '" + before + game("--script " + (dir / "in.txt").string()) + " >" +
                                (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string() + "'";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string read(const char* name) const {
        std::ifstream in(dir / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static bool has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
};

// The rows the script writes outgrow a 64 KB file-size limit: the first failure is shown once, the game
// plays on, and the quit names what was not saved and exits 1 (not killed by SIGXFSZ, not exit 0).
TEST_F(Saves, AFileSizeLimitIsShownToThePlayerAndTheQuitFails) {
    std::string script = kAnswerConsent + "wait 3\n";
    for (int i = 0; i < 100; ++i)
        script +=
            "pref-set big" + std::to_string(i % 50) + " string " + std::string(1500, 'x') + "\nframes 1\n";
    script += "pause\nresume\n";  // a pause flushes: the writer has met the limit by now
    script += kPromptText + "wait 3\n" + kPromptText;
    EXPECT_EQ(run(script, "ulimit -f 64; "), 1) << read("err.txt");
    const std::string out = read("out.txt"), err = read("err.txt");
    // When the failure is seen depends on the writer thread, so the prompt may have come and gone by the
    // first look; either way it said so, and it is not shown again while saving keeps failing.
    const std::string said =
        R"("path":"UI_Prompt/m_Prompt_Obj/m_Prompt_Info_Text","text":"Progress cannot be saved")";
    const size_t first = out.find(said), last = out.rfind("{");
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_TRUE(has(out.substr(last), R"({"active":false,)" + said)) << "shown again, or never closed:\n"
                                                                     << out;
    EXPECT_TRUE(has(err, "cannot save to " + (dir / "data" / "prefs.db").string())) << err;
    EXPECT_TRUE(has(err, "could not be saved")) << err;
    EXPECT_TRUE(has(err, "big49")) << err;
    EXPECT_TRUE(has(err, "cabinet-sort: quit with ")) << err;
}

TEST_F(Saves, ASecondGameOnTheSameFolderRefusesToStart) {
    const fs::path first_out = dir / "first.txt";
    FILE* first = popen((game("--script -") + " >" + first_out.string() + " 2>&1").c_str(), "w");
    ASSERT_NE(first, nullptr);
    std::fputs("frames 1\nstate\n", first);
    std::fflush(first);
    // Once it answers, the first game holds the folder.
    for (int tries = 0; tries < 200 && read("first.txt").empty(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(has(read("first.txt"), "\"frame\":1")) << read("first.txt");
    EXPECT_EQ(run("frames 1\n"), 1);
    const std::string err = read("err.txt");
    EXPECT_TRUE(has(
        err, "the data folder " + (dir / "data").string() + " is in use by another running game (process "))
        << err;
    EXPECT_TRUE(has(err, ", cabinet-sort)")) << err;
    std::fputs("quit\n", first);
    EXPECT_EQ(pclose(first), 0);
    EXPECT_EQ(run("frames 1\n"), 0) << read("err.txt");  // free again
}

TEST_F(Saves, ADamagedSaveIsToldOnScreenOnce) {
    std::ofstream(dir / "data" / "prefs.db") << "x";
    EXPECT_EQ(run(kAnswerConsent + "wait 3\n" + kPromptText + "wait 3\n" + kPromptText), 0)
        << read("err.txt");
    const std::string out = read("out.txt"), err = read("err.txt");
    EXPECT_TRUE(has(
        out,
        R"("active":true,"path":"UI_Prompt/m_Prompt_Obj/m_Prompt_Info_Text","text":"Your saved progress was damaged; part of it could not be recovered")"))
        << out;
    EXPECT_TRUE(has(out, R"("active":false)")) << out;
    EXPECT_TRUE(has(err, "1 byte long, shorter than a database header")) << err;
}

// Another process holds the write lock when the game starts: the player is told that progress cannot
// be saved, then that it is saved again once the lock is gone, and what was played meanwhile is kept.
TEST_F(Saves, ALockHeldElsewhereIsToldAndSavingResumesWhenItGoes) {
    const fs::path file = dir / "data" / "prefs.db";
    ASSERT_EQ(run("pref-set level int 15\nframes 1\n"), 0) << read("err.txt");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; DELETE FROM prefs WHERE key = 'none'", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    FILE* game_in = popen(
        (game("--script -") + " >" + (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string()).c_str(),
        "w");
    ASSERT_NE(game_in, nullptr);
    // Sends COMMANDS and waits until the game has answered ANSWERS more lines (it answers each command
    // at once), so every look below is at the frame it was sent for. False once the game has ended.
    size_t answered = 0;
    auto send = [&](const std::string& commands, size_t answers) {
        if (std::fputs(commands.c_str(), game_in) < 0 || std::fflush(game_in) != 0) return false;
        answered += answers;
        for (int tries = 0; tries < 2000; ++tries) {
            const std::string out = read("out.txt");
            if (static_cast<size_t>(std::count(out.begin(), out.end(), '\n')) >= answered) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    // Six frames and a look, TRIES times or until the prompt has shown TEXT. The prompt panel is made
    // when the first notice opens it and reading it before would end the script, so until the state
    // lists it as open only the state is read. It stays up 1.5 s (90 frames), longer than a step.
    auto play_until = [&](const std::string& text, int tries = 200) {
        for (int i = 0; i < tries; ++i) {
            const std::string out = read("out.txt");
            if (!text.empty() && has(out, text)) return true;
            const bool made = has(out, R"("UI_Prompt")");
            if (!send("frames 6\nstate\n" + (made ? kPromptText : ""), made ? 2 : 1)) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return !text.empty() && has(read("out.txt"), text);
    };
    // The prompt's answers, for failure messages (the state lines are long).
    auto prompt_lines = [&] {
        std::istringstream in(read("out.txt"));
        std::string line, lines;
        while (std::getline(in, line))
            if (has(line, "UI_Prompt/")) lines += line + "\n";
        return lines + read("err.txt");
    };
    ASSERT_TRUE(send(kAnswerConsent, 0));
    EXPECT_TRUE(play_until(R"("text":"Progress cannot be saved")")) << prompt_lines();
    // While the lock is held nothing is saved, so nothing may say it is, past the store's retry time.
    play_until("", 20);
    EXPECT_FALSE(has(read("out.txt"), R"("text":"Progress is being saved again")")) << prompt_lines();
    EXPECT_FALSE(has(read("err.txt"), "works again")) << prompt_lines();
    ASSERT_TRUE(send("pref-set level int 16\nframes 1\n", 0));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(play_until(R"("text":"Progress is being saved again")"))
        << prompt_lines();  // the store retries
    std::fputs("quit\n", game_in);
    EXPECT_EQ(pclose(game_in), 0) << read("err.txt");
    const std::string err = read("err.txt");
    EXPECT_TRUE(has(err, file.string() + " is locked by another process")) << err;
    ASSERT_EQ(run("prefs\n"), 0);
    EXPECT_TRUE(has(read("out.txt"), R"("level":16)")) << read("out.txt");
}

}  // namespace
