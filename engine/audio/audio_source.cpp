/*
 * Connects AudioSource components to the one AudioDevice installed for the process. Each component
 * keeps its own clip, volume and loop flag, and voice_device() builds a device source from them
 * when one is needed, so the settings carry over to another device. attach_audio() and
 * detach_audio() both change the generation, which makes voices created earlier stale. Between
 * those two calls, the app's hooks drive the device's clock and pause.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/assets/template.h"
#include "engine/audio/clip_loader.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace eng {

namespace {

struct Installed {
    AudioDevice* device = nullptr;
    unsigned generation = 1;  // bumped on every install and uninstall; 0 means "no voice"
    // Kept here as well as in the device, so a volume set while none is installed reaches the next
    // one attached.
    float listener = 1.0f;
};

Installed& installed() {
    static Installed s;
    return s;
}

}  // namespace

AudioDevice* audio_device() {
    return installed().device;
}

AudioHooks attach_audio(App& app, AudioDevice& device) {
    Installed& s = installed();
    s.device = &device;
    ++s.generation;
    device.set_listener_volume(s.listener);
    AudioHooks hooks;
    // The hooks look the device up on each call instead of capturing it, so they do nothing once
    // it is cleared.
    hooks.update = app.add_hook(Phase::LateUpdate, [] {
        if (AudioDevice* d = audio_device()) d->update(time().unscaled_delta);
    });
    hooks.pause = app.add_pause_listener([](bool paused) {
        AudioDevice* d = audio_device();
        if (!d) return;
        if (paused)
            d->pause_all();
        else
            d->resume_all();
    });
    return hooks;
}

void detach_audio(App& app, const AudioHooks& hooks) {
    app.remove_hook(hooks.update);
    app.remove_hook(hooks.pause);
    Installed& s = installed();
    s.device = nullptr;
    ++s.generation;
}

void set_listener_volume(float volume) {
    Installed& s = installed();
    s.listener = std::clamp(volume, 0.0f, 1.0f);
    if (s.device) s.device->set_listener_volume(s.listener);
}

float listener_volume() {
    return installed().listener;
}

// ---- AudioSource ----

AudioSource::~AudioSource() {
    release_voice();
}

AudioDevice* AudioSource::voice_device() {
    Installed& s = installed();
    if (!s.device) return nullptr;
    // The id alone is not enough: every device numbers its sources from 1, so an old id could name
    // another component's source on a new device.
    if (voice_ == 0 || voice_generation_ != s.generation || !s.device->has_source(voice_)) {
        voice_ = s.device->create_source();
        voice_generation_ = s.generation;
        s.device->set_clip(voice_, clip_);
        s.device->set_volume(voice_, volume_);
        s.device->set_loop(voice_, loop_);
    }
    return s.device;
}

void AudioSource::release_voice() {
    Installed& s = installed();
    // A voice from an earlier generation is only forgotten, since its number may now belong to
    // someone else.
    if (voice_ != 0 && s.device && voice_generation_ == s.generation) s.device->destroy_source(voice_);
    voice_ = 0;
}

void AudioSource::set_clip(ClipPtr clip) {
    clip_ = std::move(clip);
    if (AudioDevice* d = voice_device()) d->set_clip(voice_, clip_);
}

void AudioSource::set_volume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (AudioDevice* d = voice_device()) d->set_volume(voice_, volume_);
}

void AudioSource::set_loop(bool loop) {
    loop_ = loop;
    if (AudioDevice* d = voice_device()) d->set_loop(voice_, loop_);
}

void AudioSource::play() {
    if (AudioDevice* d = voice_device()) d->play(voice_);
}

void AudioSource::stop() {
    // Without this check, voice_device() would create a source just to stop it.
    if (voice_ == 0) return;
    if (AudioDevice* d = voice_device()) d->stop(voice_);
}

bool AudioSource::is_playing() const {
    // Checks the voice without creating one, so a voice left from an earlier device answers false.
    const Installed& s = installed();
    return voice_ != 0 && s.device && voice_generation_ == s.generation && s.device->is_playing(voice_);
}

void AudioSource::play_then_remove() {
    // on_disable() reads this flag too, so disabling the component midway removes it at once.
    remove_when_done_ = true;
    play();
    // An unready clip has length 0, so a timer based on it would cut the sound off.
    if (clip_ && !clip_->ready()) {
        remove_when_made();
        return;
    }
    // Real time, like the mixer: the sound has ended when its length has passed.
    if (invoke_realtime(clip_length(), [this] { GameObject::destroy(this); }) == 0) GameObject::destroy(this);
}

// The clip is still being made, so its length is unknown: look again shortly; once it is there, remove
// the component when the rest of its length has passed (at once when the mixer has already ended it).
void AudioSource::remove_when_made() {
    const auto look = [this] {
        AudioDevice* d = voice_device();
        // After a device change voice_device() returns a new source that is not playing, so the
        // component is removed here too. Otherwise, a ready 2 s clip at position 0.3 leaves 1.7 s
        // to wait.
        if (!clip_ || !d || !d->is_playing(voice_)) {
            GameObject::destroy(this);
        } else if (!clip_->ready()) {
            remove_when_made();
        } else if (invoke_realtime(std::max(0.0, clip_length() - d->position(voice_)),
                                   [this] { GameObject::destroy(this); }) == 0) {
            GameObject::destroy(this);
        }
    };
    // A result of 0 is taken to mean that nothing was scheduled, so the component goes now rather
    // than staying forever.
    if (invoke_realtime(0.05, look) == 0) GameObject::destroy(this);
}

void AudioSource::load(const nlohmann::json& fields, LoadContext& ctx) {
    std::string path;
    ctx.read(fields, "clip", path);
    if (!path.empty()) {
        std::string error;
        clip_ = load_clip(path, &error);
        if (!clip_) ctx.fail("clip \"" + path + "\": " + error);
    }
    ctx.read(fields, "volume", volume_);
    // The fields are written directly, without set_volume(), so the clamp is repeated here. The
    // device gets them when voice_device() makes the voice.
    volume_ = std::clamp(volume_, 0.0f, 1.0f);
    ctx.read(fields, "loop", loop_);
    ctx.read(fields, "play_on_awake", play_on_awake_);
}

void AudioSource::start() {
    if (play_on_awake_) play();
}

void AudioSource::on_disable() {
    stop();
    if (remove_when_done_) GameObject::destroy(this);
}

void AudioSource::on_destroy() {
    // The destructor calls this again, which is harmless because voice_ is 0 by then.
    release_voice();
}

}  // namespace eng
