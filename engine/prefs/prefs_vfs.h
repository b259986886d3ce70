#pragma once
// The store's file layer: the platform's SQLite file system with the hooks of prefs_faults.h in front.
#include <cstddef>

namespace eng {

// Name to pass to sqlite3_open_v2; registered on first use (thread-safe).
const char* prefs_vfs_name();
// The longest full path of a file the store's database library opens (its own limit, below the system's).
size_t prefs_vfs_max_path();
// The system error of the last failed write on this thread (0: none), cleared by the call. SQLite keeps
// only its own code for a failed write; this tells a full disk from a file-size limit.
int prefs_vfs_take_write_errno();

}  // namespace eng
