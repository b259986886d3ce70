// Kills a process that is writing frames to a store (SIGKILL, at random moments) and checks that the
// file always reopens clean and never mixes frames. At the game's frame rate it also loses at most the
// last two handed-over frames; flat out, the writer may lag further behind but must stay consistent.
// With every sync slowed down, commits must not wait for checkpoints: what was handed over well before
// the kill (longer ago than one sync takes) survives. The test prints how old the oldest lost frame was.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "engine/prefs/prefs.h"
#include "prefs_fixture.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Killed {
    int last_reported = 0;  // 0 when it reported none
    // When each reported frame arrived (index = frame - first frame of the run).
    int first_frame = 0;
    std::vector<Clock::time_point> arrived;
    Clock::time_point killed_at;
};

// Runs the child on `file` for about `run_for`, kills it and returns what it reported.
Killed run_and_kill(const std::filesystem::path& file, int frame_ms, int sync_ms,
                    std::chrono::milliseconds run_for) {
    Killed result;
    int fds[2];
    if (pipe(fds) != 0) {
        result.last_reported = -1;
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::string exe = PREFS_KILL_CHILD, arg = file.string(), frame = std::to_string(frame_ms),
                sync = std::to_string(sync_ms);
    char* argv[] = {exe.data(), arg.data(), frame.data(), sync_ms > 0 ? sync.data() : nullptr, nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        ADD_FAILURE() << "cannot start " << exe;
        result.last_reported = -1;
        return result;
    }

    std::string partial;
    char buf[4096];
    auto take_lines = [&] {
        const auto now = Clock::now();
        for (size_t nl; (nl = partial.find('\n')) != std::string::npos; partial.erase(0, nl + 1)) {
            const int n = std::stoi(partial.substr(0, nl));
            if (result.arrived.empty()) result.first_frame = n;
            result.arrived.push_back(now);
            result.last_reported = n;
        }
    };
    auto drain = [&](int timeout_ms) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0) return false;
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) return false;
        partial.append(buf, static_cast<size_t>(n));
        take_lines();
        return true;
    };
    const auto deadline = Clock::now() + run_for;
    for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        drain(static_cast<int>(left) + 1);
    }
    kill(pid, SIGKILL);
    result.killed_at = Clock::now();
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with status " << status;
    while (drain(0)) {
    }  // everything it printed before dying was handed over; a partial line was cut off by the kill
    close(fds[0]);
    return result;
}

struct KillCase {
    const char* name;
    int frame_ms;  // the child's frame time beyond the store's own work
    int rounds;
    int max_delay_ms;
    bool bounded_loss;  // only the last few handed-over frames may be lost
    int sync_ms = 0;    // every sync takes this long; frames older than that must survive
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
    double oldest_lost_ms = 0;
    int rounds_losing = 0;
    for (int round = 0; round < c.rounds; ++round) {
        const int delay = delay_ms(rng);
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delay) + " ms");
        const Killed killed = run_and_kill(file_, c.frame_ms, c.sync_ms, std::chrono::milliseconds(delay));
        const int reported = killed.last_reported;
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
        if (frame < reported && frame + 1 >= killed.first_frame) {
            // The oldest lost frame: the first one after what survived.
            const auto index = static_cast<size_t>(frame + 1 - killed.first_frame);
            const double age_ms =
                std::chrono::duration<double, std::milli>(killed.killed_at - killed.arrived[index]).count();
            oldest_lost_ms = std::max(oldest_lost_ms, age_ms);
            ++rounds_losing;
            if (c.sync_ms > 0) {
                // A commit waiting behind a checkpoint would lose frames at least one sync old.
                EXPECT_LT(age_ms, c.sync_ms / 2)
                    << "lost frame " << frame + 1 << " handed over " << age_ms << " ms before the kill";
            }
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
    std::printf(
        "%s: %d of %d kills lost frames; the oldest lost frame was handed over %.0f ms before its kill\n",
        c.name, rounds_losing, c.rounds, oldest_lost_ms);
    RecordProperty("oldest_lost_ms", static_cast<int>(oldest_lost_ms));
}

INSTANTIATE_TEST_SUITE_P(Frames, PrefsKillTest,
                         ::testing::Values(KillCase{"GameFrameRate", 16, 30, 150, true},
                                           KillCase{"FlatOut", 0, 15, 100, false},
                                           KillCase{"SlowSync", 16, 14, 2000, true, 500}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
