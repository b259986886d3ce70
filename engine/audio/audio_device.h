#pragma once
// The mixer: sources that play clips, a listener volume and the application pause.
//
// Time is the engine's, not the sound card's: update(dt) advances every playing source, and a non-looping
// source stops being "playing" once its clip's length has passed in that time. So headless runs (null
// backend, fixed frames) and windowed runs (OpenAL) answer is_playing() and position() the same way, and
// tests step time by hand. While paused, time stands still and nothing is audible; resume restarts the
// output of every playing source at its current position.
//
// A clip still being made (not ready) plays as silence: the source is playing and its position moves, and
// the output starts at that position once the samples are there (a one-shot that was over by then is
// never heard). update() also hands newly loaded clips to the output and releases their samples.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/bounded_log.h"

namespace eng {

enum class AudioOutput {
    Headless,  // null backend, always
    Windowed,  // OpenAL's default device, else the null backend (logged once)
};

class AudioDevice {
public:
    explicit AudioDevice(std::unique_ptr<AudioBackend> backend);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    static std::unique_ptr<AudioDevice> open(AudioOutput output);
    std::string_view backend_name() const { return backend_->name(); }

    // Sources. Calls with an unknown or destroyed id do nothing (queries answer false / 0).
    SourceId create_source();
    void destroy_source(SourceId id);
    bool has_source(SourceId id) const { return sources_.count(id) != 0; }
    void set_clip(SourceId id, ClipPtr clip);  // stops the source
    ClipPtr clip(SourceId id) const;
    void set_volume(SourceId id, float volume);  // clamped to [0, 1]
    float volume(SourceId id) const;
    void set_loop(SourceId id, bool loop);
    bool loop(SourceId id) const;
    void play(SourceId id);  // from the start; no clip (or an empty one) plays nothing
    void stop(SourceId id);
    bool is_playing(SourceId id) const;
    double position(SourceId id) const;  // seconds into the clip

    // Global gain applied on top of every source, clamped to [0, 1].
    void set_listener_volume(float volume);
    float listener_volume() const { return listener_volume_; }

    // Application pause: output stops and time stands still until resume_all().
    void pause_all();
    void resume_all();
    bool paused() const { return paused_; }

    // Advance every playing source by DT seconds (the frame's unscaled time).
    void update(double dt);

    // Names of the clips started by play() since the last call, in order (the newest BoundedLog::kMax).
    std::vector<std::string> take_started();

private:
    struct Source {
        ClipPtr clip;           // what plays; may be null
        float volume = 1.0f;    // 0..1
        bool loop = false;      //
        bool playing = false;   // the observable state
        double position = 0.0;  // seconds into the clip
        bool audible = false;   // the backend was told to play it
    };
    void start_output(SourceId id, Source& s);
    Source* find(SourceId id);
    const Source* find(SourceId id) const;

    std::unique_ptr<AudioBackend> backend_;         // what makes the sources audible
    std::unordered_map<SourceId, Source> sources_;  // live sources by id
    SourceId next_id_ = 1;                          // ids are never reused
    float listener_volume_ = 1.0f;                  // 0..1
    bool paused_ = false;                           // application pause
    BoundedLog<std::string> started_;               // since the last take_started()
};

}  // namespace eng
