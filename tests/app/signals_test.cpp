// Nothing lost when the game is ended from outside: a headless game waiting for its next script line
// has saved what the lines before changed (no later frame is needed), so a kill -9 loses nothing; a
// SIGTERM, SIGINT or SIGHUP saves, says so and exits 128 + the signal; a reader of the output that goes
// away gives a clear error after saving, not a silent death by SIGPIPE.
//
// Each case runs CS_SIGNAL_CYCLES times (default 2; the loop of a hundred or more is the same test with
// the variable set).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "../common/fresh_folder.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kKeys = 51;

std::string game_exe() {
    const char* env = std::getenv("CS_GAME");  // another build of the game, to compare
    return env && *env ? env : CS_GAME_EXE;
}

int cycles() {
    const char* env = std::getenv("CS_SIGNAL_CYCLES");
    return env && *env ? std::max(1, std::atoi(env)) : 2;
}

std::string read_file(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The rows "sig0".."sig50" in the store at FILE holding VALUE, read as another process would.
int rows_saved(const fs::path& file, int value) {
    sqlite3* db = nullptr;
    int n = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        const std::string sql =
            "SELECT count(*) FROM prefs WHERE key LIKE 'sig%' AND value = " + std::to_string(value);
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        else
            n = 0;  // no table yet
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

// A game reading its script from a pipe, its output on another pipe (or a file), its stderr in a file.
struct Game {
    pid_t pid = -1;
    int in = -1, out = -1;
    int status = 0;

    explicit Game(const fs::path& dir) {
        int in_pipe[2], out_pipe[2];
        EXPECT_EQ(pipe(in_pipe), 0);
        EXPECT_EQ(pipe(out_pipe), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (dir / "err.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]})
            posix_spawn_file_actions_addclose(&actions, fd);
        std::string exe = game_exe(), data = (dir / "data").string();
        std::string a1 = "--headless", a2 = "--data-dir", a3 = "--seed", a4 = "1", a5 = "--script", a6 = "-";
        char* argv[] = {exe.data(), a1.data(), a2.data(), data.data(), a3.data(),
                        a4.data(),  a5.data(), a6.data(), nullptr};
        // The game is started with SIGPIPE at its default, as a shell starts it.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
        EXPECT_EQ(posix_spawn(&pid, exe.c_str(), &actions, &attr, argv, environ), 0);
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
        close(in_pipe[0]);
        close(out_pipe[1]);
        in = in_pipe[1];
        out = out_pipe[0];
    }
    ~Game() {
        if (in >= 0) close(in);
        if (out >= 0) close(out);
        if (pid > 0 && status == 0 && waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    bool send(const std::string& text) const {
        return write(in, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    // Reads the output until it has LINES lines (or 20 s pass).
    bool answered(int lines) const {
        std::string got;
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < end) {
            char buf[4096];
            const ssize_t n = read(out, buf, sizeof buf);
            if (n <= 0) return false;
            got.append(buf, static_cast<size_t>(n));
            int seen = 0;
            for (char c : got) seen += c == '\n';
            if (seen >= lines) return true;
        }
        return false;
    }
    // Waits for the exit; the exit code, or 1000 + the signal that killed it.
    int wait() {
        if (in >= 0) close(in);
        in = -1;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }
};

std::string writes(int value) {
    std::string s;
    for (int i = 0; i < kKeys; ++i)
        s += "pref-set sig" + std::to_string(i) + " int " + std::to_string(value) + "\n";
    return s + "state\n";  // answered once every line before it has run
}

class Signals : public ::testing::Test {
protected:
    fs::path dir = test_support::FreshFolder("cs_signals");
    fs::path store() const { return dir / "data" / "prefs.db"; }
};

// Killed with no chance to save: what the commands changed reaches the file while the game waits for
// input, and the file opens clean with it afterwards.
TEST_F(Signals, AKillWhileWaitingForInputLosesNothing) {
    for (int cycle = 0; cycle < cycles(); ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        Game game(dir);
        ASSERT_TRUE(game.send(writes(cycle + 1)));
        ASSERT_TRUE(game.answered(1)) << read_file(dir / "err.txt");
        int saved = 0;
        const auto end = Clock::now() + std::chrono::seconds(3);
        while ((saved = rows_saved(store(), cycle + 1)) < kKeys && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        kill(game.pid, SIGKILL);
        EXPECT_EQ(game.wait(), 1000 + SIGKILL);
        EXPECT_EQ(saved, kKeys) << "of " << kKeys << " changes, on disk 3 s after the game answered";
        EXPECT_EQ(rows_saved(store(), cycle + 1), kKeys) << "after the kill";
        if (HasFailure()) return;
    }
}

TEST_F(Signals, AStopSignalSavesSaysSoAndExits128PlusTheSignal) {
    const struct {
        int signal;
        const char* name;
    } cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
    int value = 100;
    for (int cycle = 0; cycle < cycles(); ++cycle)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", cycle " + std::to_string(cycle));
            Game game(dir);
            ASSERT_TRUE(game.send(writes(++value)));
            ASSERT_TRUE(game.answered(1)) << read_file(dir / "err.txt");
            kill(game.pid, c.signal);  // at once: waiting for input, the writer may not have run yet
            EXPECT_EQ(game.wait(), 128 + c.signal);
            EXPECT_EQ(rows_saved(store(), value), kKeys);
            const std::string err = read_file(dir / "err.txt");
            EXPECT_NE(err.find(std::string("cabinet-sort: ") + c.name + ": progress saved"),
                      std::string::npos)
                << err;
            if (HasFailure()) return;
        }
}

// The reader of the output goes away: the next answer cannot be written, and the game says so, saves
// and exits 1.
TEST_F(Signals, AClosedOutputIsAnErrorAfterSaving) {
    for (int cycle = 0; cycle < cycles(); ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        Game game(dir);
        ASSERT_TRUE(game.send(writes(500 + cycle)));
        ASSERT_TRUE(game.answered(1)) << read_file(dir / "err.txt");
        close(game.out);
        game.out = -1;
        ASSERT_TRUE(game.send("pref-set after int " + std::to_string(cycle) + "\nstate\n"));
        EXPECT_EQ(game.wait(), 1);
        EXPECT_EQ(rows_saved(store(), 500 + cycle), kKeys);
        const std::string err = read_file(dir / "err.txt");
        EXPECT_NE(err.find("cannot write the output (it was closed)"), std::string::npos) << err;
        if (HasFailure()) return;
    }
}

}  // namespace
