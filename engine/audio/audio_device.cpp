/*
 * Keeps the playback state of every source and tells the backend only what should be heard. Each
 * source carries two flags: playing is what callers see and what moves with time, audible records
 * that the backend was told to play it. They differ while the device is paused or the clip's
 * samples are still being made. play(), resume_all() and update() start output through
 * start_output(), which sets audible. Positions, ends of clips, late starts and the handover of
 * loaded clips all depend on update() being called regularly.
 */
#include "engine/audio/audio_device.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/clip_loader.h"
#include "engine/core/log.h"

namespace eng {

AudioDevice::AudioDevice(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    // The other methods use backend_ without a null check, so it must be set from here on.
    if (!backend_) backend_ = make_null_backend();
    backend_->set_listener_gain(listener_volume_);
}

AudioDevice::~AudioDevice() {
    for (auto& [id, s] : sources_) backend_->release(id);
}

std::unique_ptr<AudioDevice> AudioDevice::open(AudioOutput output) {
    if (output == AudioOutput::Headless) return std::make_unique<AudioDevice>(make_null_backend());
    std::string error;
    auto backend = make_openal_backend(&error);
    if (!backend) {
        log_warning("audio: no output device (" + error + "), sounds are silent");
        backend = make_null_backend();
    }
    return std::make_unique<AudioDevice>(std::move(backend));
}

AudioDevice::Source* AudioDevice::find(SourceId id) {
    auto it = sources_.find(id);
    return it == sources_.end() ? nullptr : &it->second;
}

const AudioDevice::Source* AudioDevice::find(SourceId id) const {
    auto it = sources_.find(id);
    return it == sources_.end() ? nullptr : &it->second;
}

SourceId AudioDevice::create_source() {
    const SourceId id = next_id_++;
    sources_.emplace(id, Source{});
    return id;
}

void AudioDevice::destroy_source(SourceId id) {
    if (!sources_.erase(id)) return;
    backend_->release(id);
}

void AudioDevice::set_clip(SourceId id, ClipPtr clip) {
    Source* s = find(id);
    if (!s) return;
    // Clearing playing before the swap keeps the rule that a playing source has a clip; update()
    // dereferences it unchecked.
    stop(id);
    s->clip = std::move(clip);
}

ClipPtr AudioDevice::clip(SourceId id) const {
    const Source* s = find(id);
    return s ? s->clip : nullptr;
}

void AudioDevice::set_volume(SourceId id, float volume) {
    Source* s = find(id);
    if (!s) return;
    s->volume = std::clamp(volume, 0.0f, 1.0f);
    backend_->set_gain(id, s->volume);
}

float AudioDevice::volume(SourceId id) const {
    const Source* s = find(id);
    return s ? s->volume : 0.0f;
}

void AudioDevice::set_loop(SourceId id, bool loop) {
    Source* s = find(id);
    if (!s) return;
    s->loop = loop;
    backend_->set_loop(id, loop);
}

bool AudioDevice::loop(SourceId id) const {
    const Source* s = find(id);
    return s && s->loop;
}

void AudioDevice::start_output(SourceId id, Source& s) {
    // When this is false the source stays playing, and resume_all() or update() tries again from
    // the position reached by then.
    s.audible = !paused_ && s.clip->ready();
    if (s.audible) backend_->play(id, s.clip, s.volume, s.loop, s.position);
}

void AudioDevice::play(SourceId id) {
    Source* s = find(id);
    if (!s) return;
    s->position = 0.0;
    // A clip still being made reports 0 frames, so the empty test counts only once it is ready.
    s->playing = s->clip && (!s->clip->ready() || s->clip->frames() > 0);
    if (!s->playing) {
        s->audible = false;
        backend_->stop(id);
        return;
    }
    started_.push(s->clip->name);
    start_output(id, *s);
}

void AudioDevice::stop(SourceId id) {
    Source* s = find(id);
    if (!s) return;
    s->playing = false;
    s->audible = false;
    s->position = 0.0;
    backend_->stop(id);
}

bool AudioDevice::is_playing(SourceId id) const {
    const Source* s = find(id);
    return s && s->playing;
}

double AudioDevice::position(SourceId id) const {
    const Source* s = find(id);
    return s ? s->position : 0.0;
}

void AudioDevice::set_listener_volume(float volume) {
    listener_volume_ = std::clamp(volume, 0.0f, 1.0f);
    backend_->set_listener_gain(listener_volume_);
}

void AudioDevice::pause_all() {
    if (paused_) return;
    paused_ = true;
    for (auto& [id, s] : sources_)
        if (s.playing) {
            backend_->stop(id);
            s.audible = false;
        }
}

void AudioDevice::resume_all() {
    if (!paused_) return;
    paused_ = false;
    for (auto& [id, s] : sources_)
        if (s.playing) start_output(id, s);
}

void AudioDevice::update(double dt) {
    // Done before the pause check, so clips are handed over while paused too; prepare() must come
    // first, as it needs the samples.
    for (const std::shared_ptr<AudioClip>& clip : take_loaded_clips()) {
        backend_->prepare(clip);
        clip->release_samples();
    }
    backend_->update();
    // Written as a negation so that a NaN step is refused along with zero and negative ones.
    if (paused_ || !(dt > 0.0)) return;
    for (auto& [id, s] : sources_) {
        if (!s.playing) continue;
        s.position += dt;
        if (!s.clip->ready()) continue;  // silent until its samples are there
        const double length = s.clip->length();
        // With a 2 s loop, 1.9 + 0.25 = 2.15 wraps to 0.15. A zero length skips fmod, which would
        // give NaN, and falls through to the stop below even when looping.
        if (s.position >= length && s.loop && length > 0) s.position = std::fmod(s.position, length);
        if (s.position < length) {
            if (!s.audible) start_output(id, s);
            continue;
        }
        s.playing = false;
        s.audible = false;
        s.position = 0.0;
        backend_->stop(id);
    }
}

std::vector<std::string> AudioDevice::take_started() {
    return started_.take();
}

}  // namespace eng
