#pragma once
// The store's file layer: the platform's SQLite file system with the hooks of prefs_faults.h in front.
namespace eng {

// Name to pass to sqlite3_open_v2; registered on first use (thread-safe).
const char* prefs_vfs_name();

}  // namespace eng
