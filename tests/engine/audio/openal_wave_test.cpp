// A real OpenAL device that records to a WAV file instead of a sound card: a played clip must come out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/audio_device.h"
#include "engine/audio/wav.h"

namespace eng {
namespace {

TEST(OpenAlWave, PlayedClipReachesTheOutput) {
    const auto dir = std::filesystem::temp_directory_path() / ("cs_openal_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto out = dir / "out.wav";
    std::ofstream(dir / "alsoft.conf")
        << "[general]\nchannels = stereo\nsample-type = int16\n[wave]\nfile = " << out.string() << "\n";
    // Read by OpenAL when the first device opens; nothing else in this process opens one.
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);

    {
        auto device = AudioDevice::open(AudioOutput::Windowed);
        if (device->backend_name() != "openal") {
            std::filesystem::remove_all(dir);
            GTEST_SKIP() << "OpenAL could not open its wave recorder, so there is no real output to check";
        }
        std::vector<float> tone(size_t(0.3 * AudioClip::kSampleRate));
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.5f * float(std::sin(2 * M_PI * 440.0 * i / 44100.0));
        const SourceId s = device->create_source();
        device->set_clip(s, AudioClip::from_float("tone", 1, tone));
        device->play(s);
        // The recorder writes in real time: let the clip and a little more go by.
        for (int i = 0; i < 30 && device->is_playing(s); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            device->update(0.02);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }  // closing the device finishes the file

    std::string error;
    auto wav = read_wav(out, &error);
    ASSERT_TRUE(wav) << error;
    float peak = 0;
    for (float v : wav->samples) peak = std::max(peak, std::abs(v));
    EXPECT_GT(wav->samples.size(), size_t(wav->sample_rate * wav->channels) / 5);
    EXPECT_GT(peak, 0.1f) << "the recording is silent";
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace eng
