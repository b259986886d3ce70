#include "engine/prefs/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace eng {
namespace fs = std::filesystem;
namespace {

std::string program_name(pid_t pid) {
    std::string name;
    std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), name);
    return name;
}

// The process holding the flock on the open file FD, from the system's table of locks; 0 when the table
// cannot be read or does not list it.
pid_t lock_holder(int fd) {
    struct stat st = {};
    if (::fstat(fd, &st) != 0) return 0;
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        // "1: FLOCK  ADVISORY  WRITE 2263 fe:00:10953297 0 EOF"; waiters have "->" after the number.
        std::istringstream in(line);
        std::string id, kind, mode, access, where;
        long pid = 0;
        if (!(in >> id >> kind >> mode >> access >> pid >> where) || kind != "FLOCK") continue;
        unsigned dev_major = 0, dev_minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(where.c_str(), "%x:%x:%llu", &dev_major, &dev_minor, &inode) != 3) continue;
        if (inode == st.st_ino && dev_major == major(st.st_dev) && dev_minor == minor(st.st_dev))
            return static_cast<pid_t>(pid);
    }
    return 0;
}

}  // namespace

InstanceLock::~InstanceLock() {
    release();
}

bool InstanceLock::acquire(const fs::path& folder, std::string* error) {
    release();
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path file = folder / "instance.lock";
    // Never through a symbolic link: the file is truncated and written, and a link could point anywhere.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    const int create_error = errno;
    // A lock file that may not be written still locks (flock needs only an open file).
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        const int e = errno == ENOENT ? create_error : errno;  // no file, and it may not be made
        std::error_code is_link;
        const std::string why = e == ELOOP || fs::is_symlink(file, is_link) ? "it is a symbolic link"
                                                                            : std::string(std::strerror(e));
        *error = "cannot lock the data folder " + folder.string() + " (one game per folder): cannot open " +
                 file.string() + ": " + why + "; fix or remove it, or use another --data-dir";
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        if (e != EWOULDBLOCK) {
            ::close(fd);
            *error = "cannot lock the data folder " + folder.string() + ": " + file.string() + ": " +
                     std::strerror(e);
            return false;
        }
        // Name the holder only when it is known to be a game: the id in the file may be a stale one,
        // left by a game that died, of a process that has nothing to do with this folder.
        const std::string self = program_name(::getpid());
        pid_t holder = lock_holder(fd);
        if (holder == 0) {
            long written = 0;
            if (std::ifstream(file) >> written && written > 0 &&
                program_name(static_cast<pid_t>(written)) == self)
                holder = static_cast<pid_t>(written);
        }
        ::close(fd);
        const std::string name = holder > 0 ? program_name(holder) : std::string();
        if (holder > 0 && !name.empty() && name == self)
            *error = "the data folder " + folder.string() + " is in use by another running game (process " +
                     std::to_string(holder) + ", " + name +
                     "); quit that one first or use another --data-dir";
        else
            *error = "the data folder " + folder.string() + " is locked by another program" +
                     (holder > 0 && !name.empty() ? " (process " + std::to_string(holder) + ", " + name + ")"
                                                  : std::string()) +
                     "; end it first or use another --data-dir";
        return false;
    }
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
