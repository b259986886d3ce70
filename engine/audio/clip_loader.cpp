#include "engine/audio/clip_loader.h"

#include <map>

#include "engine/assets/resources.h"
#include "engine/audio/synth.h"
#include "engine/core/log.h"

namespace eng {
namespace {

std::map<std::string, ClipPtr, std::less<>>& cache() {
    static std::map<std::string, ClipPtr, std::less<>> clips;
    return clips;
}

}  // namespace

ClipPtr load_clip(std::string_view path, std::string* error) {
    if (auto it = cache().find(path); it != cache().end()) return it->second;
    std::string why;
    ClipPtr clip;
    if (auto text = Resources::load_text(path)) {
        SynthResult r = synthesise(text->text, text->file.string(), std::string(path));
        clip = std::move(r.clip);
        why = std::move(r.error);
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
