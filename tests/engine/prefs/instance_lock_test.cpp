#include "engine/prefs/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace
