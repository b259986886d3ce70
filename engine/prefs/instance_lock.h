#pragma once
// One game per data folder: an advisory lock on "<folder>/instance.lock", held until release() or the
// end of the process (the system drops it when the process dies, however it dies). The file holds the
// holder's process id so that a second instance can name it; the lock is opened never through a symbolic
// link.
#include <filesystem>
#include <string>

namespace eng {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when the lock cannot be taken: another game holds the folder (*error names the folder and
    // that game's process), another program holds the lock file (named when the system says which; a
    // process id left in the file is named only when that process is a game), or the file cannot be
    // opened or made (a symbolic link, another user's file, a read-only folder: *error says which).
    bool acquire(const std::filesystem::path& folder, std::string* error);
    void release();

private:
    int fd_ = -1;
};

}  // namespace eng
