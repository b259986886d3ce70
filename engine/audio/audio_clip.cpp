/*
 * Builds clips from float or 16-bit samples, frees a clip's samples while keeping its length, and
 * converts floats back to 16-bit.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

namespace eng {

ClipPtr AudioClip::from_float(std::string name, int channels, std::span<const float> interleaved) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = channels;
    clip->samples.assign(interleaved.begin(), interleaved.end());
    return clip;
}

ClipPtr AudioClip::from_pcm16(std::string name, int channels, std::span<const int16_t> interleaved) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = channels;
    clip->samples.reserve(interleaved.size());
    for (int16_t s : interleaved) clip->samples.push_back(float(s) / 32768.0f);
    return clip;
}

void AudioClip::release_samples() {
    if (!ready() || samples.empty()) return;
    released_frames_ = frames();
    // Swapping with an empty temporary returns the memory; clear() would keep the capacity.
    std::vector<float>().swap(samples);
}

int16_t to_pcm16(float v) {
    // Clamping first keeps the cast in range: 1.5 becomes 1.0 and then 32767.
    const float scaled = std::round(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
    return int16_t(scaled);
}

}  // namespace eng
