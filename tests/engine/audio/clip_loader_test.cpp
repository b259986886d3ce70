// Clips by resource path: the game's own sounds, and what a broken file does.
#include "engine/audio/clip_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/assets/resources.h"
#include "engine/core/log.h"

namespace eng {
namespace {

double peak_db(const AudioClip& c) {
    float p = 0;
    for (float s : c.samples) p = std::max(p, std::abs(s));
    return 20 * std::log10(p);
}

TEST(ClipLoader, GameSoundsLoadWithSensibleLengthsAndLevels) {
    struct Case {
        const char* path;
        double min_seconds, max_seconds;
    } effects[] =
        {
            {"Audio/PickUp", 0.05, 0.4},        {"Audio/PutDown", 0.03, 0.3},
            {"Audio/PutDownSuccess", 0.3, 1.2}, {"Audio/PutDownFail", 0.15, 0.6},
            {"Audio/GameWin", 1.5, 2.5},        {"Audio/GameFail", 1.5, 2.0},
        },
      music[] = {{"Audio/Bgm1", 30, 60}, {"Audio/Bgm2", 30, 60}};
    double quietest_effect = 0, loudest_music = -100;
    for (const Case& c : effects) {
        ClipPtr clip = load_clip(c.path);
        ASSERT_TRUE(clip) << c.path;
        EXPECT_EQ(clip->name, c.path);
        EXPECT_GE(clip->length(), c.min_seconds) << c.path;
        EXPECT_LE(clip->length(), c.max_seconds) << c.path;
        EXPECT_LT(peak_db(*clip), -0.5) << c.path << " is too close to clipping";
        quietest_effect = std::min(quietest_effect, peak_db(*clip));
    }
    for (const Case& c : music) {
        ClipPtr clip = load_clip(c.path);
        ASSERT_TRUE(clip) << c.path;
        EXPECT_GE(clip->length(), c.min_seconds) << c.path;
        EXPECT_LE(clip->length(), c.max_seconds) << c.path;
        loudest_music = std::max(loudest_music, peak_db(*clip));
    }
    EXPECT_LT(loudest_music, quietest_effect) << "music sits under the game sounds";
    EXPECT_EQ(load_clip("Audio/PickUp"), load_clip("Audio/PickUp")) << "loaded once, then shared";
}

TEST(ClipLoader, BrokenOrMissingFileGivesNoClipAndSaysWhy) {
    const auto root = std::filesystem::temp_directory_path() / ("cs_audio_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Audio");
    std::ofstream(root / "Audio" / "Broken.json") << "{ \"tempo\": 90,\n  \"tracks\": [ }\n";
    const auto saved_root = Resources::root();
    Resources::set_root(root);
    std::vector<std::string> logged;
    auto saved_sink = set_log_sink([&](LogLevel, std::string_view line) { logged.emplace_back(line); });

    std::string error;
    EXPECT_FALSE(load_clip("Audio/Broken", &error));
    EXPECT_NE(error.find((root / "Audio" / "Broken.json").string() + ": line 2"), std::string::npos) << error;
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(error), std::string::npos);

    EXPECT_FALSE(load_clip("Audio/Nowhere", &error));
    EXPECT_NE(error.find("Audio/Nowhere"), std::string::npos) << error;

    // A failure is not remembered: once the file is fixed it loads.
    std::ofstream(root / "Audio" / "Broken.json")
        << R"({ "instruments": { "x": {} }, "tracks": [ { "instrument": "x", "notes": "C4" } ] })";
    EXPECT_TRUE(load_clip("Audio/Broken", &error)) << error;

    set_log_sink(saved_sink);
    Resources::set_root(saved_root);
    clear_clip_cache();
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace eng
