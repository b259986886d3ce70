#pragma once
// WAV files: writing clips as 16-bit PCM (the render tool) and reading 16-bit or 32-bit float PCM back
// (checking what the OpenAL wave recorder wrote). Any sample rate is read as is; the clip keeps the
// samples and the caller decides what the rate means.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/audio/audio_clip.h"

namespace eng {

bool write_wav(const std::filesystem::path& file, const AudioClip& clip, std::string* error = nullptr);

struct WavData {
    int channels = 0;
    int sample_rate = 0;
    std::vector<float> samples;  // interleaved, [-1, 1]
};
// nullopt (and ERROR filled) when the file is missing, truncated or in a format other than the two above.
std::optional<WavData> read_wav(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace eng
