#pragma once
// A decoded sound: interleaved PCM samples at 44100 Hz, one or two channels. Samples are kept as floats in
// [-1, 1]; 16-bit input is converted on the way in. Clips are shared read-only between sources.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace eng {

struct AudioClip {
    static constexpr int kSampleRate = 44100;

    std::string name;            // resource path or a test's label; what `sounds` reports
    int channels = 1;            // 1 mono, 2 stereo (interleaved left, right)
    std::vector<float> samples;  // frames() * channels values in [-1, 1]

    size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
    double length() const { return double(frames()) / kSampleRate; }  // seconds

    static std::shared_ptr<const AudioClip> from_float(std::string name, int channels,
                                                       std::span<const float> interleaved);
    static std::shared_ptr<const AudioClip> from_pcm16(std::string name, int channels,
                                                       std::span<const int16_t> interleaved);
};

using ClipPtr = std::shared_ptr<const AudioClip>;

// Float sample to 16-bit with clamping (what the device and WAV files get).
int16_t to_pcm16(float v);

}  // namespace eng
