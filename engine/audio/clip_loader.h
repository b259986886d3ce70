#pragma once
// Clips by resource path: "Audio/PickUp" -> assets/Audio/PickUp.json, synthesised on first load and kept.
// Rendered clips are also kept on disk ($CS_CACHE_DIR, else $XDG_CACHE_HOME/cabinet-sort, else
// ~/.cache/cabinet-sort), keyed by the description text, so later starts skip the synthesiser.
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"

namespace eng {

// The clip, or nullptr when the resource is missing or malformed; the reason (naming the file and the
// position in it) goes to the log and to ERROR when given. Failures are not cached, so a fixed file loads.
ClipPtr load_clip(std::string_view path, std::string* error = nullptr);
// Forget every loaded clip (tests, or when the assets folder changes).
void clear_clip_cache();

}  // namespace eng
