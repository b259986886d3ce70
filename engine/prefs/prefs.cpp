// Preferences store: an in-memory table in front of a SQLite file, written by one background thread.
//
// Main thread: reads and writes go to `values_`; every write is also recorded in `frame_`, coalesced by
// key (delete_all drops the frame's earlier writes and sets a marker). end_frame() moves `frame_` into the
// shared queue under a short mutex and wakes the writer; it never touches the file.
//
// Without a writer thread (PrefsOptions::writer_thread false) end_frame() does the writer's work itself.
//
// Writer thread: takes everything queued, merges it into one batch and commits it as one transaction, so
// each frame's writes land together or not at all. When the WAL has grown past kCheckpointPages it runs
// a PASSIVE checkpoint (the only sync in normal running); flush() and close() ask it for a TRUNCATE
// checkpoint and wait. A failed commit keeps its writes and retries them with the next batch; the error
// is handed back to the main thread, which logs it (the log is not shared with the writer).
#include "engine/prefs/prefs.h"

#include <algorithm>
#include <bit>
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

constexpr int kCheckpointPages = 256;  // about 1 MB of WAL at the default page size

bool same_value(const PrefValue& a, const PrefValue& b) {
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&a))
        return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
    return a == b;
}

}  // namespace

struct PrefsStore::Impl {
    // Main thread only.
    std::unordered_map<std::string, PrefValue> values;  // what reads see
    PrefsBatch frame;                                   // this frame's writes, not yet handed over
    bool open = false;
    std::filesystem::path path;
    PrefsOptions options;

    // Shared with the writer, under `mutex`.
    std::mutex mutex;
    std::condition_variable wake;  // writer waits for work
    std::condition_variable done;  // flush() waits for the writer
    std::vector<PrefsBatch> queue;
    uint64_t flush_requested = 0;
    uint64_t flush_done = 0;
    bool stop = false;
    std::string writer_error;  // set by the writer when saving starts failing; logged by the main thread

    // The committing side: the writer thread while it runs, else the main thread.
    PrefsFile file;
    PrefsBatch pending;  // merged writes not yet committed (kept across a failed commit)
    bool failing = false;
    std::thread writer;

    void set(const std::string& key, PrefValue value);
    void run_writer();
    // Commits `pending`, then checkpoints when flushing or when the WAL has grown. Returns the error when
    // saving starts failing (once until it recovers), else "".
    std::string commit(bool flushing);
    // Moves the frame's writes to the queue; call with `mutex` held.
    void hand_over_locked() {
        if (!frame.empty()) queue.push_back(std::move(frame));
        frame = PrefsBatch{};
    }
    void log_writer_error(std::string error) {
        if (!error.empty()) log_error("prefs: cannot save to " + path.string() + ": " + error);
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

std::string PrefsStore::Impl::commit(bool flushing) {
    std::string error;
    bool ok = true, changed = false;
    if (!pending.empty()) {
        ok = file.write(pending, &error);
        if (ok) pending = PrefsBatch{};
        changed = ok;
    }
    if (ok && (flushing || file.wal_pages() >= kCheckpointPages)) {
        const bool had_pages = file.wal_pages() > 0;
        ok = file.checkpoint(flushing, &error);
        changed = changed || (ok && had_pages);
    }
    if (changed && options.on_commit) options.on_commit();
    const bool report = !ok && !failing;
    failing = !ok;
    return report ? error : std::string();
}

void PrefsStore::Impl::run_writer() {
    std::vector<PrefsBatch> taken;
    for (;;) {
        uint64_t flush_to = 0;
        bool stopping = false;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return stop || !queue.empty() || flush_requested != flush_done; });
            std::swap(taken, queue);
            flush_to = flush_requested;
            stopping = stop;
        }
        const bool flushing = stopping || flush_to != flush_done;  // flush_done is only written here
        for (PrefsBatch& batch : taken) pending.merge(std::move(batch));
        taken.clear();
        std::string error = commit(flushing);
        {
            std::lock_guard lock(mutex);
            if (!error.empty()) writer_error = std::move(error);
            flush_done = flush_to;
        }
        done.notify_all();
        if (stopping) return;
    }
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
    const bool ok = s.file.open(file, &rows, &what, !options.writer_thread);
    if (report) *report = what;
    if (!ok) return false;
    s.path = file;
    s.values.clear();
    for (auto& [key, value] : rows) s.values.insert_or_assign(std::move(key), std::move(value));
    s.frame = PrefsBatch{};
    s.pending = PrefsBatch{};
    s.failing = false;
    s.stop = false;
    s.flush_requested = s.flush_done = 0;
    if (options.writer_thread) s.writer = std::thread([&s] { s.run_writer(); });
    s.open = true;
    return true;
}

void PrefsStore::close() {
    Impl& s = *impl_;
    if (!s.open) return;
    if (s.writer.joinable()) {
        {
            std::lock_guard lock(s.mutex);
            s.hand_over_locked();
            s.stop = true;
        }
        s.wake.notify_one();
        s.writer.join();
        s.log_writer_error(std::exchange(s.writer_error, {}));
    } else {
        s.pending.merge(std::exchange(s.frame, {}));
        s.log_writer_error(s.commit(true));
    }
    s.file.close();
    s.queue.clear();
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
    if (s.frame.empty()) return;
    if (!s.writer.joinable()) {
        s.pending.merge(std::exchange(s.frame, {}));
        s.log_writer_error(s.commit(false));
        return;
    }
    std::string error;
    {
        std::lock_guard lock(s.mutex);
        s.hand_over_locked();
        error.swap(s.writer_error);
    }
    s.wake.notify_one();
    s.log_writer_error(std::move(error));
}

void PrefsStore::flush() {
    Impl& s = *impl_;
    if (!s.open) return;
    if (!s.writer.joinable()) {
        s.pending.merge(std::exchange(s.frame, {}));
        s.log_writer_error(s.commit(true));
        return;
    }
    std::string error;
    {
        std::unique_lock lock(s.mutex);
        s.hand_over_locked();
        const uint64_t ticket = ++s.flush_requested;
        s.wake.notify_one();
        s.done.wait(lock, [&] { return s.flush_done >= ticket; });
        error.swap(s.writer_error);
    }
    s.log_writer_error(std::move(error));
}

}  // namespace eng
