#include "engine/audio/clip_loader.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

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

// Synthesising the music takes most of a cold start, so rendered clips are kept on disk, keyed by a hash of
// the description text: the same text always gives the same samples. The cache is a plain float dump;
// anything unreadable or mismatched is ignored and the clip is synthesised again.
constexpr uint32_t kCacheMagic = 0x43534131;  // "CSA1"; bump when the synthesiser's output changes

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
    std::snprintf(name, sizeof name, "%016llx.clip", static_cast<unsigned long long>(fnv1a(text)));
    return dir / "audio" / name;
}

ClipPtr read_cached(const std::filesystem::path& file, std::string name) {
    std::ifstream in(file, std::ios::binary);
    uint32_t magic = 0, channels = 0;
    uint64_t count = 0;
    if (!in.read(reinterpret_cast<char*>(&magic), 4) || magic != kCacheMagic) return nullptr;
    if (!in.read(reinterpret_cast<char*>(&channels), 4) || (channels != 1 && channels != 2)) return nullptr;
    if (!in.read(reinterpret_cast<char*>(&count), 8) || count > (1ull << 31)) return nullptr;
    std::vector<float> samples(count);
    if (!in.read(reinterpret_cast<char*>(samples.data()),
                 static_cast<std::streamsize>(count * sizeof(float))))
        return nullptr;
    return AudioClip::from_float(std::move(name), static_cast<int>(channels), samples);
}

void write_cached(const std::filesystem::path& file, const AudioClip& clip) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return;
    // Write aside and rename, so a reader never sees half a file.
    const std::filesystem::path tmp = file.string() + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary);
        const uint32_t channels = static_cast<uint32_t>(clip.channels);
        const uint64_t count = clip.samples.size();
        out.write(reinterpret_cast<const char*>(&kCacheMagic), 4);
        out.write(reinterpret_cast<const char*>(&channels), 4);
        out.write(reinterpret_cast<const char*>(&count), 8);
        out.write(reinterpret_cast<const char*>(clip.samples.data()),
                  static_cast<std::streamsize>(count * sizeof(float)));
        if (!out) {
            std::filesystem::remove(tmp, ec);
            return;
        }
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) std::filesystem::remove(tmp, ec);
}

}  // namespace

ClipPtr load_clip(std::string_view path, std::string* error) {
    if (auto it = cache().find(path); it != cache().end()) return it->second;
    std::string why;
    ClipPtr clip;
    if (auto text = Resources::load_text(path)) {
        const std::filesystem::path cached = cache_file(text->text);
        if (!cached.empty()) clip = read_cached(cached, std::string(path));
        if (!clip) {
            SynthResult r = synthesise(text->text, text->file.string(), std::string(path));
            clip = std::move(r.clip);
            why = std::move(r.error);
            if (clip && !cached.empty()) write_cached(cached, *clip);
        }
    } else {
        why = "no audio resource \"" + std::string(path) + "\" under " + Resources::root().string();
    }
    if (!clip) {
        log_error("audio: " + why);
        if (error) *error = why;
        return nullptr;
    }
    cache().emplace(std::string(path), clip);
    return clip;
}

void clear_clip_cache() {
    cache().clear();
}

}  // namespace eng
