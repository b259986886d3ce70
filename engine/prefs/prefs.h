#pragma once
// Key-value preferences store (int, float, text under case-sensitive keys).
//
// Reads are served from an in-memory table; every write is visible at once. The writes of a frame are
// handed to one writer thread at end_frame() and committed to SQLite (WAL mode) as one transaction, so a
// crash or kill loses at most the last frame or two. Checkpoints and syncs run only on the writer thread
// or in flush(), never inside a frame on the main thread. flush() is called on pause and on quit.
// A corrupted or unreadable file is reported, renamed aside (never deleted) and the store starts empty.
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
    void flush();  // blocks until everything written so far is committed and checkpointed

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
