#pragma once
// One game per data folder: an advisory lock on "<folder>/instance.lock", held until release() or the
// end of the process (the system drops it when the process dies, however it dies). The file holds the
// holder's process id so that a second instance can name it.
#include <filesystem>
#include <string>

namespace eng {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another process holds the folder: *error names the folder and that process. A folder
    // where no lock file can be made (read-only) is not refused here: the store reports it.
    bool acquire(const std::filesystem::path& folder, std::string* error);
    void release();

private:
    int fd_ = -1;
};

}  // namespace eng
