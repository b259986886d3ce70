#pragma once
// What an output backend does for the mixer (AudioDevice). The mixer owns all observable state (what is
// playing, positions, volumes) and tells the backend only what to make audible, so every backend reports
// the same state for the same calls. A backend never decides when a sound has ended.
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/audio/audio_clip.h"

namespace eng {

using SourceId = uint32_t;  // never reused within one device; 0 is never a valid source

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string_view name() const = 0;

    // Start CLIP on source ID from OFFSET seconds, replacing whatever that source was playing.
    virtual void play(SourceId id, const ClipPtr& clip, float gain, bool loop, double offset) = 0;
    virtual void stop(SourceId id) = 0;
    virtual void set_gain(SourceId id, float gain) = 0;
    virtual void set_loop(SourceId id, bool loop) = 0;
    virtual void release(SourceId id) = 0;  // the source is gone: free what it holds
    virtual void set_listener_gain(float gain) = 0;
    // Takes the output's own copy of a clip's samples ahead of its first play (the clip's own samples are
    // released after this).
    virtual void prepare(const ClipPtr& clip) {}
    virtual void update() {}  // once a frame, for housekeeping
};

// Plays nothing; used headless and when no device opens.
std::unique_ptr<AudioBackend> make_null_backend();
// The system's default output through OpenAL. nullptr (and ERROR filled) when no device or context opens.
std::unique_ptr<AudioBackend> make_openal_backend(std::string* error);

}  // namespace eng
