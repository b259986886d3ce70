#pragma once
// The SQLite side of the preferences store: one table `prefs(key, type, value)` in a WAL-mode file.
// Internal to engine/prefs; PrefsStore owns one PrefsFile for commits (on its writer thread) and may open
// a second connection with PrefsCheckpointer to copy the WAL into the file off the commit path.
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/prefs/prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

// The writes of one or more frames, coalesced by key. `clear_all` means "empty the table first".
struct PrefsBatch {
    bool clear_all = false;
    std::unordered_map<std::string, std::optional<PrefValue>> writes;  // nullopt = delete the key

    bool empty() const { return !clear_all && writes.empty(); }
    void merge(PrefsBatch&& later);  // `later` happened after this batch
};

class PrefsFile {
public:
    PrefsFile() = default;
    ~PrefsFile();
    PrefsFile(const PrefsFile&) = delete;
    PrefsFile& operator=(const PrefsFile&) = delete;

    // Opens the file and reads every row into *rows. A file that is not a database, fails the integrity
    // check, whose table cannot be read or that is shorter than a database header is renamed aside and
    // reported; the rows that still read are copied into a fresh file made in its place (*notes lists
    // what was lost). A file that reads but cannot be written opens with *notes->cannot_save saying why.
    // False when no usable file could be opened (*report says why, naming the file or folder).
    // `exclusive`: hold the file lock from the first read and keep the WAL index in memory instead of a
    // shared -shm file (for a single connection where shared memory is not available).
    bool open(const std::filesystem::path& file, std::vector<std::pair<std::string, PrefValue>>* rows,
              std::string* report, PrefsOpenNotes* notes, bool exclusive = false);
    void close();
    bool is_open() const { return db_ != nullptr; }

    // Commits the batch as one transaction; on failure rolls back and returns the SQLite result code with
    // *error set (SQLITE_OK on success).
    int write(const PrefsBatch& batch, std::string* error);
    // Pages in the WAL after the last commit (what decides when to checkpoint).
    int wal_pages() const { return wal_pages_; }
    // PASSIVE copies what it can without waiting; TRUNCATE also empties the WAL file (flush, close, and
    // to free disk space after a failed commit). Syncs even when commits do not (see set_commit_sync).
    bool checkpoint(bool truncate, std::string* error);
    // Whether commits sync the WAL header when the WAL starts over. Off when another connection
    // (PrefsCheckpointer) runs the checkpoints: it syncs the WAL before it copies anything.
    void set_commit_sync(bool on);
    // Explains a failure of the file with result code rc: locked, read-only file or folder, not a
    // folder, a folder in place of the file, or SQLite's message with the system error.
    std::string explain(int rc) const;

private:
    enum class Check { Ok, Corrupt, Failed };
    Check open_and_load(std::vector<std::pair<std::string, PrefValue>>* rows, std::string* why);
    Check load(std::vector<std::pair<std::string, PrefValue>>* rows, std::string* why);
    void salvage(std::vector<std::pair<std::string, PrefValue>>* rows, PrefsOpenNotes* notes);
    bool set_aside(std::string* report);
    bool create_fresh(std::string* error);
    bool prepare_statements(std::string* why);
    void finalize_statements();
    bool exec(const char* sql) const;

    std::filesystem::path path_;
    bool exclusive_ = false;
    bool commit_sync_ = true;
    bool read_only_ = false;  // open the file as it is, ignoring side files (a read-only folder)
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;  // INSERT OR REPLACE one row
    sqlite3_stmt* erase_ = nullptr;   // DELETE one key
    int wal_pages_ = 0;               // set by the WAL hook after each commit
    std::string notes_cannot_save_;   // set by open_and_load when the file reads but refuses writes
    mutable int last_errno_ = 0;      // the system error of write()'s failure, taken by explain()
};

// A second connection to the same file that only runs PASSIVE checkpoints, so that the syncs they make
// never hold up a commit on the first connection.
class PrefsCheckpointer {
public:
    ~PrefsCheckpointer();
    bool open(const std::filesystem::path& file, std::string* error);
    void close();
    bool checkpoint(std::string* error);

private:
    sqlite3* db_ = nullptr;
};

}  // namespace eng
