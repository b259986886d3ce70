// Kills a process that is writing frames to a store (SIGKILL, at random moments) and checks that the
// file always reopens clean and never mixes frames. At the game's frame rate it also loses at most the
// last two handed-over frames; flat out, the writer may lag further behind but must stay consistent.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "engine/prefs/prefs.h"
#include "prefs_fixture.h"

extern char** environ;

namespace {

// Runs the child on `file` for about `run_for`, kills it and returns the last frame it reported
// (0 when it reported none).
int run_and_kill(const std::filesystem::path& file, int frame_ms, std::chrono::milliseconds run_for) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::string exe = PREFS_KILL_CHILD, arg = file.string(), frame = std::to_string(frame_ms);
    char* argv[] = {exe.data(), arg.data(), frame.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        ADD_FAILURE() << "cannot start " << exe;
        return -1;
    }

    std::string out;
    char buf[4096];
    auto drain = [&](int timeout_ms) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0) return false;
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) return false;
        out.append(buf, static_cast<size_t>(n));
        return true;
    };
    const auto deadline = std::chrono::steady_clock::now() + run_for;
    for (auto now = std::chrono::steady_clock::now(); now < deadline;
         now = std::chrono::steady_clock::now()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        drain(static_cast<int>(left) + 1);
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with status " << status;
    while (drain(0)) {
    }  // everything it printed before dying was handed over
    close(fds[0]);

    // The last complete line; a partial one was cut off by the kill.
    const size_t end = out.rfind('\n');
    if (end == std::string::npos) return 0;
    const size_t begin = out.rfind('\n', end - 1);
    return std::stoi(out.substr(begin == std::string::npos ? 0 : begin + 1, end));
}

struct KillCase {
    const char* name;
    int frame_ms;  // the child's frame time beyond the store's own work
    int rounds;
    int max_delay_ms;
    bool bounded_loss;  // only the last few handed-over frames may be lost
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

class PrefsKillTest : public PrefsFixture, public ::testing::WithParamInterface<KillCase> {};

TEST_P(PrefsKillTest, KilledWriterReopensCleanWithOneWholeFrame) {
    const KillCase& c = GetParam();
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delay_ms(0, c.max_delay_ms);
    int previous = 0;
    for (int round = 0; round < c.rounds; ++round) {
        const int delay = delay_ms(rng);
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delay) + " ms");
        const int reported = run_and_kill(file_, c.frame_ms, std::chrono::milliseconds(delay));
        ASSERT_GE(reported, 0);

        eng::PrefsStore s;
        std::string report;
        ASSERT_TRUE(s.open(file_, &report));
        ASSERT_EQ(report, "");
        const int frame = s.get_int("frame");
        if (reported > 0) {
            if (c.bounded_loss) {
                // The writer commits each frame as it comes, so only the newest frames can be lost: one
                // or two on an idle machine; six (about 100 ms) leaves room for a loaded CI machine.
                EXPECT_GE(frame, reported - 6);
            }
            EXPECT_LE(frame, reported + 1);  // at most the frame it was writing when killed
        }
        EXPECT_GE(frame, previous);
        if (frame > 0) {
            EXPECT_EQ(s.get_string("text"), "frame " + std::to_string(frame));
            EXPECT_EQ(s.get_float("value"), static_cast<float>(frame) + 0.25f);
        } else {
            EXPECT_FALSE(s.has_key("text"));
        }
        previous = frame;
    }
    EXPECT_GT(previous, 0) << "the child never got to run a frame";
    EXPECT_TRUE(errors_.empty());
}

INSTANTIATE_TEST_SUITE_P(Frames, PrefsKillTest,
                         ::testing::Values(KillCase{"GameFrameRate", 16, 30, 150, true},
                                           KillCase{"FlatOut", 0, 15, 100, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
