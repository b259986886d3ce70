#include "engine/audio/clip_loader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <unistd.h>

#include "engine/assets/resources.h"
#include "engine/audio/synth.h"
#include "engine/core/log.h"

namespace eng {
namespace {

std::map<std::string, ClipPtr, std::less<>>& cache() {
    static std::map<std::string, ClipPtr, std::less<>> clips;
    return clips;
}

ClipLoading g_mode = ClipLoading::Now;

// Synthesising the music takes most of a cold start, so rendered clips are kept on disk, keyed by a hash of
// the description text: the same text always gives the same samples. The cache holds 16-bit samples (what
// the output plays); anything unreadable or mismatched is ignored and the clip is synthesised again.
constexpr uint32_t kCacheMagic = 0x32415343;  // "CSA2"; bump when the synthesiser's output changes

std::filesystem::path cache_dir() {
    if (const char* d = std::getenv("CS_CACHE_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x)
        return std::filesystem::path(x) / "cabinet-sort";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".cache/cabinet-sort";
    return {};
}

uint64_t fnv1a(std::string_view text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::filesystem::path cache_file(std::string_view text) {
    const std::filesystem::path dir = cache_dir();
    if (dir.empty()) return {};
    char name[40];
    std::snprintf(name, sizeof name, "%016llx.pcm16", static_cast<unsigned long long>(fnv1a(text)));
    return dir / "audio16" / name;  // its own folder: builds with the older float format share the cache
}

// The files are read and written with one call each: the browser's in-memory files copy on every call,
// and grow (copying all they hold) on every write past their end, which a stream's small pieces made
// into a frame of 40 ms for a piece of music.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool read_cached(const std::filesystem::path& file, AudioClip* clip) {
    File in(std::fopen(file.c_str(), "rb"));
    if (!in) return false;
    uint32_t magic = 0, channels = 0;
    uint64_t count = 0;
    if (std::fread(&magic, 4, 1, in.get()) != 1 || magic != kCacheMagic) return false;
    if (std::fread(&channels, 4, 1, in.get()) != 1 || (channels != 1 && channels != 2)) return false;
    if (std::fread(&count, 8, 1, in.get()) != 1 || count > (1ull << 31)) return false;
    std::vector<int16_t> pcm(count);
    if (count && std::fread(pcm.data(), sizeof(int16_t) * count, 1, in.get()) != 1) return false;
    clip->channels = static_cast<int>(channels);
    clip->samples.resize(count);
    for (size_t i = 0; i < count; ++i) clip->samples[i] = float(pcm[i]) / 32767.0f;  // as to_pcm16 wrote it
    return true;
}

// The cache file's bytes: a header, then the samples as 16 bits, filled from FROM to TO (in pieces, so
// a caller without threads can spread a long clip over frames).
std::vector<char> cache_bytes(const AudioClip& clip) {
    const uint32_t channels = static_cast<uint32_t>(clip.channels);
    const uint64_t count = clip.samples.size();
    std::vector<char> bytes(16 + count * sizeof(int16_t));
    std::memcpy(bytes.data(), &kCacheMagic, 4);
    std::memcpy(bytes.data() + 4, &channels, 4);
    std::memcpy(bytes.data() + 8, &count, 8);
    return bytes;
}

void fill_cache_bytes(const AudioClip& clip, size_t from, size_t to, std::vector<char>& bytes) {
    for (size_t i = from; i < to; ++i) {
        const int16_t v = to_pcm16(clip.samples[i]);
        std::memcpy(bytes.data() + 16 + i * sizeof(int16_t), &v, sizeof v);
    }
}

void write_cache_file(const std::filesystem::path& file, const std::vector<char>& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return;
    // Written aside and renamed, so a reader never sees half a file.
    const std::filesystem::path tmp = file.string() + ".tmp" + std::to_string(::getpid());
    {
        File out(std::fopen(tmp.c_str(), "wb"));
        if (!out) return;
        // Unbuffered: the one write goes straight to the file.
        std::setvbuf(out.get(), nullptr, _IONBF, 0);
        const bool written = std::fwrite(bytes.data(), bytes.size(), 1, out.get()) == 1;
        if (std::fclose(out.release()) != 0 || !written) {
            std::filesystem::remove(tmp, ec);
            return;
        }
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) std::filesystem::remove(tmp, ec);
}

void write_cached(const std::filesystem::path& file, const AudioClip& clip) {
    std::vector<char> bytes = cache_bytes(clip);
    fill_cache_bytes(clip, 0, clip.samples.size(), bytes);
    write_cache_file(file, bytes);
}

// One clip to synthesise: the description and where its samples go.
struct Job {
    std::shared_ptr<AudioClip> clip;
    std::string text, file;
    std::filesystem::path cached;
    bool loop = false;  // music: after every sound
};

// The synthesis worker: one thread, started on the first job. Jobs wait in order (sounds before music);
// a finished clip is published with set_ready and listed for take_loaded_clips.
class Worker {
public:
    ~Worker() { stop(); }

    void add(Job job) {
        {
            std::lock_guard lock(mutex_);
            auto at = job.loop
                          ? jobs_.end()
                          : std::find_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return j.loop; });
            jobs_.insert(at, std::move(job));
            if (g_mode != ClipLoading::Stepped && !thread_.joinable())
                thread_ = std::thread([this] { run(); });
        }
        wake_.notify_all();
    }
    void wait_idle() {
        if (!thread_.joinable()) {  // stepped: nobody else will make them
            make_until(std::chrono::steady_clock::time_point::max());
            return;
        }
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }
    void drop_queued() {
        steps_.reset();
        cache_bytes_ = {};
        std::unique_lock lock(mutex_);
        stepping_.reset();
        jobs_.clear();
        idle_.wait(lock, [this] { return !busy_; });
    }
    void loaded(std::shared_ptr<AudioClip> clip) {
        std::lock_guard lock(mutex_);
        loaded_.push_back(std::move(clip));
    }
    std::vector<std::shared_ptr<AudioClip>> take_loaded() {
        std::lock_guard lock(mutex_);
        std::vector<std::shared_ptr<AudioClip>> out;
        out.swap(loaded_);
        return out;
    }
    void forget_loaded() {
        std::lock_guard lock(mutex_);
        loaded_.clear();
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            lock.unlock();
            const bool made = make(job);
            lock.lock();
            if (made) loaded_.push_back(job.clip);
            busy_ = false;
            idle_.notify_all();
        }
    }
    // Synthesises one clip (and keeps it on disk); false when the synthesiser failed or the process is
    // ending (see stop).
    bool make(const Job& job) {
        const std::string error = synthesise_into(job.text, job.file, job.clip.get(), &cancel_);
        if (cancel_) {
            return false;  // ending: nothing more to make or report
        } else if (!error.empty()) {
            log_error("audio: " + error);  // checked at load, so only a fault of the synthesiser
        } else if (!job.cached.empty()) {
            write_cached(job.cached, *job.clip);
        }
        job.clip->set_ready(true);
        return error.empty();
    }

public:
    // The stepped mode's worker: slices of the waiting clips on the calling thread, the clip begun first
    // carried on first, until DEADLINE (at least one slice). True while clips are left to make.
    bool make_until(std::chrono::steady_clock::time_point deadline) {
        do {
            if (!stepping_) {
                std::lock_guard lock(mutex_);
                if (jobs_.empty()) return false;
                stepping_ = std::move(jobs_.front());
                jobs_.pop_front();
                steps_ =
                    std::make_unique<SynthSteps>(stepping_->text, stepping_->file, stepping_->clip->name);
            }
            step_stepped();
        } while (std::chrono::steady_clock::now() < deadline);
        return pending() > 0;
    }
    size_t pending() {
        std::lock_guard lock(mutex_);
        return jobs_.size() + (stepping_ || busy_ ? 1 : 0);
    }

private:
    // One slice of the stepped clip: synthesis, then its cache file's samples in pieces, then the file and
    // the clip's publication (its samples are released once the output has them, so not before).
    void step_stepped() {
        constexpr size_t kPiece = 1 << 16;  // samples converted for the cache file per slice
        Job& job = *stepping_;
        if (!steps_->done()) {
            if (!steps_->step()) return;
            if (steps_->error().empty()) {
                steps_->take_into(job.clip.get());
                if (!job.cached.empty()) cache_bytes_ = cache_bytes(*job.clip);
                converted_ = 0;
                return;
            }
        }
        if (steps_->error().empty() && !job.cached.empty()) {
            const size_t count = job.clip->samples.size();
            if (converted_ < count) {
                const size_t to = std::min(count, converted_ + kPiece);
                fill_cache_bytes(*job.clip, converted_, to, cache_bytes_);
                converted_ = to;
                return;
            }
            write_cache_file(job.cached, cache_bytes_);
            cache_bytes_ = {};
        }
        const std::string error = steps_->error();
        if (!error.empty())
            log_error("audio: " + error);  // checked at load, so only a fault of the synthesiser
        job.clip->set_ready(true);
        if (error.empty()) loaded(job.clip);
        steps_.reset();
        stepping_.reset();
    }

private:
    // At exit: the clip being made is abandoned (between two notes), so quitting never waits for music.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            cancel_ = true;
            jobs_.clear();
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;                            // waiting, sounds first
    std::vector<std::shared_ptr<AudioClip>> loaded_;  // made since the last take_loaded
    bool busy_ = false, stopping_ = false;
    std::atomic<bool> cancel_{false};  // read by the synthesiser without the lock
    std::thread thread_;
    std::optional<Job> stepping_;        // stepped mode: the clip being made, slice by slice
    std::unique_ptr<SynthSteps> steps_;  // and its synthesis so far
    std::vector<char> cache_bytes_;      // and its cache file, CONVERTED_ samples of it filled
    size_t converted_ = 0;
};

Worker& worker() {
    static Worker w;
    return w;
}

}  // namespace

void set_clip_loading(ClipLoading mode) {
    g_mode = mode;
}

ClipPtr load_clip(std::string_view path, std::string* error) {
    if (auto it = cache().find(path); it != cache().end()) return it->second;
    std::string why;
    std::shared_ptr<AudioClip> clip;
    if (auto text = Resources::load_text(path)) {
        const std::filesystem::path cached = cache_file(text->text);
        auto made = std::make_shared<AudioClip>();
        made->name = std::string(path);
        if (!cached.empty() && read_cached(cached, made.get())) {
            clip = std::move(made);
        } else if (g_mode != ClipLoading::Now) {
            const SynthCheck check = check_synthesis(text->text, text->file.string());
            why = check.error;
            if (why.empty()) {
                made->set_ready(false);
                worker().add({made, text->text, text->file.string(), cached, check.loop});
                clip = std::move(made);
                cache().emplace(std::string(path), clip);
                return clip;
            }
        } else {
            why = synthesise_into(text->text, text->file.string(), made.get());
            if (why.empty()) {
                clip = std::move(made);
                if (!cached.empty()) write_cached(cached, *clip);
            }
        }
    } else {
        why = "no audio resource \"" + std::string(path) + "\" under " + Resources::root().string();
    }
    if (!clip) {
        log_error("audio: " + why);
        if (error) *error = why;
        return nullptr;
    }
    worker().loaded(clip);
    cache().emplace(std::string(path), clip);
    return clip;
}

void clear_clip_cache() {
    worker().drop_queued();
    worker().forget_loaded();
    cache().clear();
}

void wait_for_clips() {
    worker().wait_idle();
}

bool make_clips_for(double seconds) {
    const auto now = std::chrono::steady_clock::now();
    return worker().make_until(now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                         std::chrono::duration<double>(std::max(seconds, 0.0))));
}

size_t clips_pending() {
    return worker().pending();
}

std::vector<std::shared_ptr<AudioClip>> take_loaded_clips() {
    return worker().take_loaded();
}

}  // namespace eng
