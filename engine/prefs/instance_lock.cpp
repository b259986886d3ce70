/*
 * Claims a data folder by taking an exclusive flock on a file inside it and keeping the descriptor
 * in fd_, where -1 means no lock is held.
 */
#include "engine/prefs/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <system_error>

namespace eng {
namespace fs = std::filesystem;

InstanceLock::~InstanceLock() {
    release();
}

bool InstanceLock::acquire(const fs::path& folder, std::string* error) {
    // A second descriptor on the same file would conflict even with this object's own lock, so
    // that one goes first.
    release();
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path file = folder / "instance.lock";
    // No O_TRUNC here: the file may still hold the id of a running holder. O_CLOEXEC keeps an
    // exec'd child from inheriting the lock.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // True is returned with fd_ still -1, so success does not prove that a lock is held.
    if (fd < 0) return true;  // nothing to lock in; opening the store will say why
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        std::string pid;
        // An empty file leaves pid empty, and the message says "process unknown"; "412" leads to
        // /proc/412/comm for the name.
        std::ifstream(file) >> pid;
        std::string name;
        if (!pid.empty()) std::getline(std::ifstream("/proc/" + pid + "/comm"), name);
        *error = "the data folder " + folder.string() + " is in use by another running game (" +
                 (pid.empty() ? std::string("process unknown")
                              : "process " + pid + (name.empty() ? "" : ", " + name)) +
                 "); quit that one first or use another --data-dir";
        return false;
    }
    // Written only after the lock is won, so a refused instance never overwrites the holder's id.
    const std::string text = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, text.data(), text.size(), 0) < 0) {
        // A read-only lock file still locks; only the holder's name is missing.
    }
    fd_ = fd;
    return true;
}

void InstanceLock::release() {
    if (fd_ < 0) return;
    ::close(fd_);  // drops the lock
    // Makes a repeated release() do nothing instead of closing a reused descriptor number.
    fd_ = -1;
}

}  // namespace eng
