#pragma once
// A decoded sound: interleaved PCM samples at 44100 Hz, one or two channels. Samples are kept as floats in
// [-1, 1]; 16-bit input is converted on the way in. Clips are shared read-only between sources.
//
// A clip may arrive before its samples: the loader hands out a clip that a worker thread is still
// synthesising (ready() false: no samples, no length yet; the mixer plays it as silence). The worker fills
// it and then publishes ready(), so whoever sees ready() sees the samples. Once the output holds its own
// copy the samples are released (frames() and length() stay), which halves a running game's audio memory.
#include <atomic>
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
    std::vector<float> samples;  // frames() * channels values in [-1, 1]; empty once released

    size_t frames() const {
        if (released_frames_) return released_frames_;
        return channels > 0 ? samples.size() / channels : 0;
    }
    double length() const { return double(frames()) / kSampleRate; }  // seconds

    // False while a worker is still making the samples (see above).
    bool ready() const { return ready_.load(std::memory_order_acquire); }
    void set_ready(bool ready) { ready_.store(ready, std::memory_order_release); }
    // Frees the samples, keeping frames() and length(); for when the output holds its own copy.
    void release_samples();
    bool samples_released() const { return released_frames_ != 0; }

    static std::shared_ptr<const AudioClip> from_float(std::string name, int channels,
                                                       std::span<const float> interleaved);
    static std::shared_ptr<const AudioClip> from_pcm16(std::string name, int channels,
                                                       std::span<const int16_t> interleaved);

private:
    std::atomic<bool> ready_{true};
    size_t released_frames_ = 0;  // frames() after release_samples; 0 = not released
};

using ClipPtr = std::shared_ptr<const AudioClip>;

// Float sample to 16-bit with clamping (what the device and WAV files get).
int16_t to_pcm16(float v);

}  // namespace eng
