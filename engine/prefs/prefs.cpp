// Preferences store: an in-memory table in front of a SQLite file, written by one background thread.
//
// Main thread: reads and writes go to `values_`; every write is also recorded in `frame_`, coalesced by
// key (delete_all drops the frame's earlier writes and sets a marker). end_frame() moves `frame_` into the
// shared queue under a short mutex and wakes the writer; it never touches the file.
//
// Writer thread: takes everything queued, merges it into one batch and commits it as one transaction, so
// each frame's writes land together or not at all. When the WAL has grown past kCheckpointPages it asks
// the checkpointer thread, which copies the WAL into the file on a connection of its own (the only syncs
// in normal running), so commits never queue behind a sync. flush() and close() wait for the
// checkpointer, then run a TRUNCATE checkpoint on the writer and wait for it.
//
// A failed commit keeps its writes: the writer empties the WAL (a TRUNCATE checkpoint frees the disk
// space a full disk needs) and retries at once, then every kRetryInterval and at every flush. Saving counts
// as working again only when such a retry commits the held writes; a file that refused the test write at
// open, with nothing written since, stays failing until the first write gets through. The status
// (failing or not, why, which keys wait) goes to the main thread with the log lines, which the main
// thread writes (the log is not shared with the writer).
//
// Without a writer thread (PrefsOptions::writer_thread false) end_frame() does the writer's work itself
// and checkpoints on the caller too; there is no checkpointer.
#include "engine/prefs/prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "engine/core/log.h"
#include "engine/prefs/prefs_file.h"

namespace eng {
namespace {

constexpr int kCheckpointPages = 64;  // about 256 KB of WAL at the default page size
constexpr auto kRetryInterval = std::chrono::milliseconds(500);
using SteadyClock = std::chrono::steady_clock;

bool same_value(const PrefValue& a, const PrefValue& b) {
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&a))
        return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
    return a == b;
}

// Failures a checkpoint can cure: a full disk or a file-size limit (the WAL is what grows).
bool is_space_error(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_IOERR;
}

std::vector<std::string> keys_of(const PrefsBatch& batch) {
    std::vector<std::string> keys;
    keys.reserve(batch.writes.size());
    for (const auto& [key, value] : batch.writes) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    if (batch.clear_all) keys.insert(keys.begin(), "(erase of every key)");
    return keys;
}

std::string list_keys(const std::vector<std::string>& keys) {
    std::string out;
    for (const std::string& k : keys) out += (out.empty() ? "" : ", ") + k;
    return out;
}

struct LogLine {
    LogLevel level;
    std::string text;
};

}  // namespace

struct PrefsStore::Impl {
    // Main thread only.
    std::unordered_map<std::string, PrefValue> values;  // what reads see
    PrefsBatch frame;                                   // this frame's writes, not yet handed over
    bool open = false;
    std::filesystem::path path;
    PrefsOptions options;
    PrefsOpenNotes notes;
    SaveStatus status;  // as of the last end_frame()/flush()

    // Shared with the writer, under `mutex`.
    std::mutex mutex;
    std::condition_variable wake;  // writer waits for work
    std::condition_variable done;  // flush() waits for the writer
    std::vector<PrefsBatch> queue;
    uint64_t flush_requested = 0;
    uint64_t flush_done = 0;
    bool stop = false;
    std::vector<LogLine> news;  // lines for the main thread to log
    SaveStatus shared_status;   // the writer's view, copied by the main thread

    // The committing side: the writer thread while it runs, else the main thread.
    PrefsFile file;
    PrefsBatch pending;  // merged writes not yet committed (kept across a failed commit)
    bool failing = false;
    bool checkpoint_failing = false;
    SteadyClock::time_point next_retry{};
    std::thread writer;

    // The checkpointer thread and its connection (with a writer thread only).
    PrefsCheckpointer checkpointer;
    std::thread checkpoint_thread;
    std::mutex checkpoint_mutex;
    std::condition_variable checkpoint_wake;
    bool checkpoint_requested = false;
    bool checkpoint_busy = false;
    bool checkpoint_stop = false;

    void set(const std::string& key, PrefValue value);
    void run_writer();
    void run_checkpointer();
    void request_checkpoint();
    void wait_for_checkpointer();
    // Commits `pending` (retrying once after a TRUNCATE checkpoint when the disk is full), then
    // checkpoints when flushing or when the WAL has grown. Lines to log go to *lines.
    void commit(bool flushing, std::vector<LogLine>* lines);
    SaveStatus committer_status() const {
        SaveStatus out;
        out.failing = failing;
        if (failing) {
            out.error = last_error;
            out.unsaved_keys = keys_of(pending);
        }
        return out;
    }
    std::string last_error;

    // Moves the frame's writes to the queue; call with `mutex` held.
    void hand_over_locked() {
        if (!frame.empty()) queue.push_back(std::move(frame));
        frame = PrefsBatch{};
    }
    // Main thread: takes the writer's news (call with `mutex` held) and logs it after.
    void take_news_locked(std::vector<LogLine>* lines) {
        for (LogLine& l : news) lines->push_back(std::move(l));
        news.clear();
        status = shared_status;
    }
    static void write_log(const std::vector<LogLine>& lines) {
        for (const LogLine& l : lines) log(l.level, l.text);
    }
};

void PrefsStore::Impl::set(const std::string& key, PrefValue value) {
    auto it = values.find(key);
    if (it != values.end()) {
        if (same_value(it->second, value)) return;
        it->second = value;
    } else {
        values.emplace(key, value);
    }
    frame.writes.insert_or_assign(key, std::move(value));
}

void PrefsStore::Impl::commit(bool flushing, std::vector<LogLine>* lines) {
    // Failing with nothing waiting (a file that refused the test write at open): there is nothing to
    // retry, and succeeding at nothing says nothing about the file. The first write is the next try.
    if (failing && pending.empty()) return;
    std::string error;
    int rc = SQLITE_OK;
    bool changed = false;
    if (!pending.empty()) {
        rc = file.write(pending, &error);
        if (rc != SQLITE_OK && is_space_error(rc)) {
            // The WAL is what grew into the limit: empty it into the file and try again.
            wait_for_checkpointer();
            std::string ignored;
            if (file.checkpoint(true, &ignored)) rc = file.write(pending, &error);
        }
        if (rc == SQLITE_OK) {
            pending = PrefsBatch{};
            changed = true;
        }
    }
    const bool ok = rc == SQLITE_OK;
    if (ok && (flushing || file.wal_pages() >= kCheckpointPages)) {
        if (!flushing && checkpoint_thread.joinable()) {
            request_checkpoint();
        } else {
            if (flushing) wait_for_checkpointer();
            const bool had_pages = file.wal_pages() > 0;
            std::string ckpt_error;
            const bool done_ok = file.checkpoint(flushing, &ckpt_error);
            changed = changed || (done_ok && had_pages);
            // What was committed is saved in the WAL; a checkpoint that fails only delays the copy.
            if (!done_ok && !checkpoint_failing)
                lines->push_back(
                    {LogLevel::Warning, "prefs: cannot checkpoint " + path.string() + ": " + ckpt_error});
            checkpoint_failing = !done_ok;
        }
    }
    if (changed && options.on_commit) options.on_commit();
    if (!ok) {
        next_retry = SteadyClock::now() + kRetryInterval;
        if (!failing) {
            const size_t n = keys_of(pending).size();
            lines->push_back({LogLevel::Error, "prefs: cannot save to " + path.string() + ": " + error +
                                                   "; keeping " + std::to_string(n) + " unsaved change" +
                                                   (n == 1 ? "" : "s") + " in memory and retrying"});
        }
        failing = true;
        last_error = error;
    } else if (failing) {
        failing = false;
        last_error.clear();
        lines->push_back(
            {LogLevel::Info, "prefs: saving to " + path.string() + " works again; every change is saved"});
    }
}

void PrefsStore::Impl::run_writer() {
    std::vector<PrefsBatch> taken;
    for (;;) {
        uint64_t flush_to = 0;
        bool stopping = false;
        {
            std::unique_lock lock(mutex);
            auto has_work = [&] { return stop || !queue.empty() || flush_requested != flush_done; };
            if (failing && !pending.empty())
                wake.wait_until(lock, next_retry, has_work);  // retry when due even without news
            else
                wake.wait(lock, has_work);
            std::swap(taken, queue);
            flush_to = flush_requested;
            stopping = stop;
        }
        const bool flushing = stopping || flush_to != flush_done;  // flush_done is only written here
        for (PrefsBatch& batch : taken) pending.merge(std::move(batch));
        taken.clear();
        std::vector<LogLine> lines;
        // While failing, new frames only join the waiting writes until the next retry is due.
        if (!failing || flushing || SteadyClock::now() >= next_retry) commit(flushing, &lines);
        {
            std::lock_guard lock(mutex);
            for (LogLine& l : lines) news.push_back(std::move(l));
            shared_status = committer_status();
            flush_done = flush_to;
        }
        done.notify_all();
        if (stopping) return;
    }
}

void PrefsStore::Impl::run_checkpointer() {
    std::unique_lock lock(checkpoint_mutex);
    for (;;) {
        checkpoint_wake.wait(lock, [&] { return checkpoint_stop || checkpoint_requested; });
        if (checkpoint_stop) return;
        checkpoint_requested = false;
        checkpoint_busy = true;
        lock.unlock();
        std::string error;
        checkpointer.checkpoint(&error);  // a failure leaves the WAL to the next one or to flush()
        lock.lock();
        checkpoint_busy = false;
        checkpoint_wake.notify_all();
    }
}

void PrefsStore::Impl::request_checkpoint() {
    {
        std::lock_guard lock(checkpoint_mutex);
        if (checkpoint_busy) return;
        checkpoint_requested = true;
    }
    checkpoint_wake.notify_all();
}

void PrefsStore::Impl::wait_for_checkpointer() {
    if (!checkpoint_thread.joinable()) return;
    std::unique_lock lock(checkpoint_mutex);
    checkpoint_requested = false;
    checkpoint_wake.wait(lock, [&] { return !checkpoint_busy; });
}

PrefsStore::PrefsStore() : impl_(std::make_unique<Impl>()) {}

PrefsStore::~PrefsStore() {
    close();
}

bool PrefsStore::open(const std::filesystem::path& file, std::string* report, const PrefsOptions& options) {
    close();
    Impl& s = *impl_;
    s.options = options;
    std::vector<std::pair<std::string, PrefValue>> rows;
    std::string what;
    const bool ok = s.file.open(file, &rows, &what, &s.notes, !options.writer_thread);
    if (report) *report = what;
    s.status = SaveStatus{};
    if (!ok) return false;
    s.path = file;
    s.values.clear();
    for (auto& [key, value] : rows) s.values.insert_or_assign(std::move(key), std::move(value));
    s.frame = PrefsBatch{};
    s.pending = PrefsBatch{};
    // Rows salvaged from a damaged file are saved into the fresh one like any other writes.
    if (s.notes.salvaged > 0)
        for (const auto& [key, value] : s.values) s.frame.writes.insert_or_assign(key, value);
    s.failing = !s.notes.cannot_save.empty();
    s.last_error = s.notes.cannot_save;
    s.checkpoint_failing = false;
    s.next_retry = SteadyClock::now() + kRetryInterval;
    s.status = s.committer_status();
    s.shared_status = s.status;
    s.news.clear();
    s.stop = false;
    s.flush_requested = s.flush_done = 0;
    if (options.writer_thread) {
        std::string error;
        if (!s.failing && s.checkpointer.open(file, &error)) {
            s.file.set_commit_sync(false);
            s.checkpoint_stop = s.checkpoint_requested = s.checkpoint_busy = false;
            s.checkpoint_thread = std::thread([&s] { s.run_checkpointer(); });
        }
        s.writer = std::thread([&s] { s.run_writer(); });
    }
    s.open = true;
    end_frame();
    return true;
}

void PrefsStore::close() {
    Impl& s = *impl_;
    if (!s.open) return;
    std::vector<LogLine> lines;
    if (s.writer.joinable()) {
        {
            std::lock_guard lock(s.mutex);
            s.hand_over_locked();
            s.stop = true;
        }
        s.wake.notify_one();
        s.writer.join();
        std::lock_guard lock(s.mutex);
        s.take_news_locked(&lines);
    } else {
        s.pending.merge(std::exchange(s.frame, {}));
        s.commit(true, &lines);
        s.status = s.committer_status();
    }
    if (s.checkpoint_thread.joinable()) {
        {
            std::lock_guard lock(s.checkpoint_mutex);
            s.checkpoint_stop = true;
        }
        s.checkpoint_wake.notify_all();
        s.checkpoint_thread.join();
    }
    s.checkpointer.close();
    if (s.status.failing && !s.status.unsaved_keys.empty()) {
        const size_t n = s.status.unsaved_keys.size();
        lines.push_back({LogLevel::Error, "prefs: " + std::to_string(n) + " change" + (n == 1 ? "" : "s") +
                                              " could not be saved to " + s.path.string() +
                                              " and are lost: " + list_keys(s.status.unsaved_keys)});
    }
    Impl::write_log(lines);
    s.file.close();
    s.queue.clear();
    s.pending = PrefsBatch{};
    s.values.clear();
    s.open = false;
}

bool PrefsStore::is_open() const {
    return impl_->open;
}

int PrefsStore::get_int(const std::string& key, int def) const {
    auto it = impl_->values.find(key);
    const int* v = it == impl_->values.end() ? nullptr : std::get_if<int>(&it->second);
    return v ? *v : def;
}

float PrefsStore::get_float(const std::string& key, float def) const {
    auto it = impl_->values.find(key);
    const float* v = it == impl_->values.end() ? nullptr : std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string PrefsStore::get_string(const std::string& key, const std::string& def) const {
    auto it = impl_->values.find(key);
    const std::string* v = it == impl_->values.end() ? nullptr : std::get_if<std::string>(&it->second);
    return v ? *v : def;
}

bool PrefsStore::has_key(const std::string& key) const {
    return impl_->values.contains(key);
}

void PrefsStore::set_int(const std::string& key, int value) {
    impl_->set(key, value);
}
void PrefsStore::set_float(const std::string& key, float value) {
    impl_->set(key, value);
}
void PrefsStore::set_string(const std::string& key, const std::string& value) {
    impl_->set(key, value);
}

void PrefsStore::delete_key(const std::string& key) {
    impl_->values.erase(key);
    impl_->frame.writes.insert_or_assign(key, std::nullopt);
}

void PrefsStore::delete_all() {
    impl_->values.clear();
    impl_->frame.writes.clear();
    impl_->frame.clear_all = true;
}

std::vector<std::pair<std::string, PrefValue>> PrefsStore::entries() const {
    std::vector<std::pair<std::string, PrefValue>> out(impl_->values.begin(), impl_->values.end());
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

void PrefsStore::end_frame() {
    Impl& s = *impl_;
    if (!s.open) {
        s.frame = PrefsBatch{};  // nowhere to save; memory keeps the values
        return;
    }
    std::vector<LogLine> lines;
    if (!s.writer.joinable()) {
        s.pending.merge(std::exchange(s.frame, {}));
        const bool due = !s.failing || SteadyClock::now() >= s.next_retry;
        if (!s.pending.empty() && due) s.commit(false, &lines);
        s.status = s.committer_status();
        Impl::write_log(lines);
        return;
    }
    const bool handed = !s.frame.empty();
    {
        std::lock_guard lock(s.mutex);
        s.hand_over_locked();
        s.take_news_locked(&lines);
    }
    if (handed) s.wake.notify_one();
    Impl::write_log(lines);
}

void PrefsStore::flush() {
    Impl& s = *impl_;
    if (!s.open) return;
    std::vector<LogLine> lines;
    if (!s.writer.joinable()) {
        s.pending.merge(std::exchange(s.frame, {}));
        s.commit(true, &lines);
        s.status = s.committer_status();
        Impl::write_log(lines);
        return;
    }
    {
        std::unique_lock lock(s.mutex);
        s.hand_over_locked();
        const uint64_t ticket = ++s.flush_requested;
        s.wake.notify_one();
        s.done.wait(lock, [&] { return s.flush_done >= ticket; });
        s.take_news_locked(&lines);
    }
    Impl::write_log(lines);
}

const SaveStatus& PrefsStore::save_status() const {
    return impl_->status;
}

const PrefsOpenNotes& PrefsStore::open_notes() const {
    return impl_->notes;
}

}  // namespace eng
