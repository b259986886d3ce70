#include "engine/prefs/instance_lock.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>

#include "prefs_fixture.h"

namespace {

using InstanceLockTest = PrefsFixture;

// The lock is per open file, so a second lock in this process stands in for a second game; a child
// process shows it is also held against other processes and dropped when its holder dies.
TEST_F(InstanceLockTest, ASecondHolderIsRefusedNamingTheFolderAndTheProcess) {
    const std::filesystem::path folder = dir_ / "data";
    eng::InstanceLock first;
    std::string error;
    ASSERT_TRUE(first.acquire(folder, &error)) << error;

    eng::InstanceLock second;
    EXPECT_FALSE(second.acquire(folder, &error));
    EXPECT_NE(error.find("the data folder " + folder.string() + " is in use"), std::string::npos) << error;
    EXPECT_NE(error.find("process " + std::to_string(getpid()) + ", test_prefs"), std::string::npos) << error;

    const pid_t child = fork();
    if (child == 0) {
        eng::InstanceLock other;
        std::string e;
        _exit(other.acquire(folder, &e) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 1) << "another process took the folder";

    first.release();
    EXPECT_TRUE(second.acquire(folder, &error)) << error;
    // A holder that dies without releasing leaves the folder free.
    second.release();
    const pid_t holder = fork();
    if (holder == 0) {
        eng::InstanceLock lock;
        std::string e;
        lock.acquire(folder, &e);
        _exit(0);
    }
    waitpid(holder, &status, 0);
    EXPECT_TRUE(first.acquire(folder, &error)) << error;
}

// A lock that cannot be taken refuses the folder, naming it and why; before, each of these returned
// success with no lock, so two games could run on one folder. Each case tries from a child process that,
// when the tests run as root (who may open anything), runs as an ordinary user.
TEST_F(InstanceLockTest, ALockFileThatCannotBeOpenedRefusesTheFolder) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder)> make;
        const char* why;
    };
    const passwd* nobody = getpwnam("nobody");
    const bool root = geteuid() == 0;
    if (root && !nobody) GTEST_SKIP() << "running as root with no ordinary user to test as";
    const Case cases[] = {
        {"dangling symbolic link",
         [](const fs::path& f) { fs::create_symlink(f / "gone" / "x", f / "instance.lock"); },
         "it is a symbolic link"},
        {"link to another file (which would be truncated)",
         [](const fs::path& f) {
             std::ofstream(f / "other.txt") << "keep me\n";
             fs::permissions(f / "other.txt", fs::perms::all);
             fs::create_symlink(f / "other.txt", f / "instance.lock");
         },
         "it is a symbolic link"},
        {"another user's lock file, mode 0600",
         [root](const fs::path& f) {
             // Not the tester's own: as root the child is another user; otherwise no one may open it.
             std::ofstream(f / "instance.lock") << "1\n";
             fs::permissions(f / "instance.lock",
                             root ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);
         },
         std::strerror(EACCES)},
        {"read-only folder with no lock file",
         [](const fs::path& f) {
             fs::permissions(f, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
         },
         std::strerror(EACCES)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir_ / (std::string("case") + std::to_string(&c - cases));
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::all);
        fs::permissions(dir_, fs::perms::all);
        c.make(folder);
        int pipe_fds[2];
        ASSERT_EQ(pipe(pipe_fds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(pipe_fds[0]);
            if (root && (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)) _exit(3);
            eng::InstanceLock lock;
            std::string error;
            const bool got = lock.acquire(folder, &error);
            [[maybe_unused]] const ssize_t n = write(pipe_fds[1], error.data(), error.size());
            _exit(got ? 0 : 1);
        }
        close(pipe_fds[1]);
        std::string error;
        char buf[512];
        for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;)
            error.append(buf, static_cast<size_t>(n));
        close(pipe_fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), 1) << "the lock was not refused";
        EXPECT_NE(error.find("cannot lock the data folder " + folder.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        if (fs::exists(folder / "other.txt")) {
            EXPECT_EQ(read_bytes(folder / "other.txt"), "keep me\n");
        }
        fs::permissions(folder, fs::perms::all);
    }
}

// The lock is held by a program that is not a game while the file still holds the id a game wrote
// long ago: the message names the holder the system reports, never that stale id.
TEST_F(InstanceLockTest, AHolderThatIsNotAGameIsNotNamedByAStaleId) {
    const std::filesystem::path folder = dir_ / "data";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "instance.lock") << "1\n";  // init: alive, and not a game
    const pid_t holder = fork();
    if (holder == 0) {
        execlp("flock", "flock", (folder / "instance.lock").c_str(), "sleep", "30", nullptr);
        _exit(127);
    }
    eng::InstanceLock lock;
    std::string error;
    bool got = true;
    for (int tries = 0; tries < 200 && got; ++tries) {
        got = lock.acquire(folder, &error);
        if (got) {
            lock.release();
            usleep(10000);
        }
    }
    kill(holder, SIGKILL);
    int status = 0;
    waitpid(holder, &status, 0);
    ASSERT_FALSE(got) << "flock(1) never took the lock";
    EXPECT_NE(error.find("the data folder " + folder.string() + " is locked by another program"),
              std::string::npos)
        << error;
    EXPECT_EQ(error.find("process 1,"), std::string::npos) << error;
    EXPECT_EQ(error.find("running game"), std::string::npos) << error;
}

}  // namespace
