#pragma once
// The SQLite side of the preferences store: one table `prefs(key, type, value)` in a WAL-mode file.
// Internal to engine/prefs; PrefsStore owns one PrefsFile and hands it to its writer thread.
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
    // check or whose table cannot be read is renamed aside, logged and reported, and a fresh file is
    // made in its place. False when no usable file could be opened (*report says why).
    // `exclusive`: hold the file lock from the first read and keep the WAL index in memory instead of a
    // shared -shm file (for a single connection where shared memory is not available).
    bool open(const std::filesystem::path& file, std::vector<std::pair<std::string, PrefValue>>* rows,
              std::string* report, bool exclusive = false);
    void close();
    bool is_open() const { return db_ != nullptr; }

    // Commits the batch as one transaction; on failure rolls back and returns false with *error set.
    bool write(const PrefsBatch& batch, std::string* error);
    // Pages in the WAL after the last commit (what decides when to checkpoint).
    int wal_pages() const { return wal_pages_; }
    // PASSIVE copies what it can without waiting; TRUNCATE also empties the WAL file (flush, close).
    bool checkpoint(bool truncate, std::string* error);

private:
    enum class Check { Ok, Corrupt, Failed };
    Check open_and_load(std::vector<std::pair<std::string, PrefValue>>* rows, std::string* why);
    Check load(std::vector<std::pair<std::string, PrefValue>>* rows, std::string* why);
    bool set_aside(std::string* report);
    bool prepare_statements(std::string* why);
    void finalize_statements();

    std::filesystem::path path_;
    bool exclusive_ = false;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;  // INSERT OR REPLACE one row
    sqlite3_stmt* erase_ = nullptr;   // DELETE one key
    int wal_pages_ = 0;               // set by the WAL hook after each commit
};

}  // namespace eng
