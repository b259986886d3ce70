#pragma once
// AudioSource: the scene component that plays a clip through the process's mixer (AudioDevice).
//
// The mixer is not owned here: the app opens one and installs it with attach_audio(), which also advances
// it every frame by unscaled time and stops its output while the application is paused. A source takes
// its mixer voice lazily on first use, and forgets it when the installed mixer changes (restart), so a
// component never talks to a mixer that has gone. Disabling a source stops it, as on every engine players
// know; destroying it frees its voice.
//
// Without an installed mixer every call is harmless: nothing plays and is_playing() is false.
#include <nlohmann/json.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/core/app.h"
#include "engine/core/component.h"

namespace eng {

class LoadContext;

// The installed mixer, or nullptr.
AudioDevice* audio_device();

struct AudioHooks {
    App::HookId update = 0;  // advances the mixer each frame
    App::HookId pause = 0;   // application pause listener
};
// Installs DEVICE as the mixer (not owned) and hooks it into APP's frame and pause. The listener volume
// set before (or on a previous mixer) carries over.
AudioHooks attach_audio(App& app, AudioDevice& device);
// Removes the hooks and uninstalls the mixer (call before destroying it).
void detach_audio(App& app, const AudioHooks& hooks);

// Global gain over every source, clamped to [0, 1]; kept even while no mixer is installed.
void set_listener_volume(float volume);
float listener_volume();

class AudioSource : public Component {
public:
    ~AudioSource() override;

    void set_clip(ClipPtr clip);  // stops the source
    const ClipPtr& clip() const { return clip_; }
    void set_volume(float volume);  // clamped to [0, 1]
    float volume() const { return volume_; }
    void set_loop(bool loop);
    bool loop() const { return loop_; }

    void play();  // from the start; without a clip plays nothing
    void stop();
    bool is_playing() const;
    double clip_length() const { return clip_ ? clip_->length() : 0.0; }  // seconds

    // Plays the clip once and removes this component when it has run its length (or when disabled).
    void play_then_remove();

    // Template fields: "clip" (resource path, "Audio/PickUp"), "volume", "loop", "play_on_awake".
    void load(const nlohmann::json& fields, LoadContext& ctx);

protected:
    void start() override;
    void on_disable() override;
    void on_destroy() override;

private:
    AudioDevice* voice_device();  // the mixer, after making sure our voice lives on it
    void remove_when_made();      // play_then_remove for a clip still being synthesised
    void release_voice();

    ClipPtr clip_;                   // what plays; may be null
    float volume_ = 1.0f;            // 0..1
    bool loop_ = false;              //
    bool play_on_awake_ = false;     // template setting: play when the component starts
    bool remove_when_done_ = false;  // set by play_then_remove()
    SourceId voice_ = 0;             // mixer voice, 0 while none
    unsigned voice_generation_ = 0;  // which installed mixer the voice belongs to
};

}  // namespace eng
