#pragma once
// Key-value preferences store (int, float, text under case-sensitive keys).
//
// Reads are served from an in-memory table; every write is visible at once. The writes of a frame are
// handed to one writer thread at end_frame() and committed to SQLite (WAL mode) as one transaction, so a
// crash or kill loses at most the last frame or two. Checkpoints run on a second thread with its own
// connection, so a slow sync never holds up a commit; flush() and close() also checkpoint, never a frame.
// flush() is called on pause and on quit.
// A damaged file is reported and renamed aside (never deleted); the rows that still read are copied into
// a fresh file and the store starts with them.
//
// Where there are no threads (browsers), open with `writer_thread = false`: end_frame() then commits the
// frame's writes as one transaction on the calling thread.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace eng {

using PrefValue = std::variant<int, float, std::string>;

// What open() found besides the rows, for one notice to the player.
struct PrefsOpenNotes {
    bool damaged = false;                // the file was damaged (or empty) and was set aside
    size_t salvaged = 0;                 // rows copied from the damaged file into the fresh one
    std::vector<std::string> lost_keys;  // keys whose rows were found but could not be read back
    std::string lost_range;              // non-empty: rows in this key range could not be read at all
    std::string cannot_save;             // non-empty: the file reads but cannot be written, and why
};

// Whether saving works, as the main thread last saw it.
struct SaveStatus {
    bool failing = false;                   // writes are held in memory because the file refuses them
    std::string error;                      // why, while failing
    std::vector<std::string> unsaved_keys;  // the keys held in memory, sorted, while failing
};

struct PrefsOptions {
    // False: no writer thread; end_frame(), flush() and close() commit on the calling thread.
    bool writer_thread = true;
    // Called after each successful commit or checkpoint (the file changed), on the thread that made it:
    // the writer thread, or the caller of end_frame()/flush()/close() without one.
    std::function<void()> on_commit;
};

class PrefsStore {
public:
    PrefsStore();
    ~PrefsStore();  // flushes and closes
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Opens (creating folders and the file as needed). Returns false only when no store can be used at
    // all; a corrupted file that was set aside still returns true with *report saying what happened.
    bool open(const std::filesystem::path& file, std::string* report = nullptr,
              const PrefsOptions& options = {});
    void close();
    bool is_open() const;

    int get_int(const std::string& key, int def = 0) const;        // wrong type -> def
    float get_float(const std::string& key, float def = 0) const;  // wrong type -> def
    std::string get_string(const std::string& key, const std::string& def = "") const;
    bool has_key(const std::string& key) const;
    void set_int(const std::string& key, int value);
    void set_float(const std::string& key, float value);
    void set_string(const std::string& key, const std::string& value);
    void delete_key(const std::string& key);
    void delete_all();

    // All keys, sorted, with their values (for the automation driver).
    std::vector<std::pair<std::string, PrefValue>> entries() const;

    // Hands this frame's writes to the writer as one transaction and never blocks on I/O; without a
    // writer thread commits them here.
    void end_frame();
    // Blocks until everything written so far is committed and checkpointed, or has failed once more.
    void flush();

    // As of the last end_frame() or flush() (the writer's news arrives there); kept after close(). A
    // failed commit keeps its writes in memory and is retried (after emptying the WAL, to free disk
    // space) until it succeeds; the change into and out of failing is logged once each. Out of failing
    // means a commit of the held writes went through: with nothing to write there is nothing to prove it.
    const SaveStatus& save_status() const;
    // What the last open() found: a damaged file salvaged, or a file that reads but cannot be written.
    const PrefsOpenNotes& open_notes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
