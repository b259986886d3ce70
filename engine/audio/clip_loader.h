#pragma once
// Clips by resource path: "Audio/PickUp" -> assets/Audio/PickUp.json, synthesised on first load and kept.
// Rendered clips are also kept on disk as 16-bit samples ($CS_CACHE_DIR, else $XDG_CACHE_HOME/cabinet-sort,
// else ~/.cache/cabinet-sort), keyed by the description text, so later starts skip the synthesiser.
//
// In the background mode (what the game uses) a clip missing from the disk cache is synthesised by one
// worker thread, so a first start does not wait for the music: load_clip checks the description at once
// (errors are reported as before) and returns a clip that is not ready() yet. Sounds are made before
// music (looping clips last), so the short ones a player hears first are there within a few frames.
// Where there are no threads (the browser) the stepped mode queues the same way and make_clips_for()
// synthesises in slices of a few thousand samples for as long as it is given, which the page's loop
// runs after each frame: no frame waits for a whole clip, and a clip not made yet plays as silence.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace eng {

enum class ClipLoading {
    Now,         // synthesise inside load_clip (tools, tests)
    Background,  // synthesise on the worker thread
    Stepped,     // queue as Background, synthesise in make_clips_for() on the caller's thread
};
void set_clip_loading(ClipLoading mode);

// The clip, or nullptr when the resource is missing or malformed; the reason (naming the file and the
// position in it) goes to the log and to ERROR when given. Failures are not cached, so a fixed file loads.
ClipPtr load_clip(std::string_view path, std::string* error = nullptr);
// Forget every loaded clip (tests, or when the assets folder changes); waits for the worker's current clip
// and drops the ones not started.
void clear_clip_cache();
// Blocks until the worker has made every clip asked for so far (stepped: makes them all now).
void wait_for_clips();
// Stepped mode: synthesises the waiting clips, slice by slice and in order, for about SECONDS (at least one
// slice); false once none is left.
bool make_clips_for(double seconds);
// Clips asked for and not made yet (waiting or being made).
size_t clips_pending();
// Clips whose samples arrived since the last call (read from disk or synthesised), for the output to take
// its copy of before the samples are released (AudioDevice::update does both).
std::vector<std::shared_ptr<AudioClip>> take_loaded_clips();

}  // namespace eng
