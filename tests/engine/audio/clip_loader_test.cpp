// Clips by resource path: the game's own sounds, and what a broken file does.
#include "engine/audio/clip_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/assets/resources.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/synth.h"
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
        // Bounds on the length in seconds, both inclusive.
        double min_seconds, max_seconds;
    } effects[] =
        {
            {"Audio/PickUp", 0.05, 0.4},        {"Audio/PutDown", 0.03, 0.3},
            {"Audio/PutDownSuccess", 0.3, 1.2}, {"Audio/PutDownFail", 0.15, 0.6},
            {"Audio/GameWin", 1.5, 2.5},        {"Audio/GameFail", 1.5, 2.0},
        },
      music[] = {{"Audio/Bgm1", 30, 60}, {"Audio/Bgm2", 30, 60}};
    // Starting points for a running minimum and maximum: 0 dB is full scale, above the peaks
    // allowed for effects, and -100 dB is far below that of audible music.
    double quietest_effect = 0, loudest_music = -100;
    for (const Case& c : effects) {
        ClipPtr clip = load_clip(c.path);
        ASSERT_TRUE(clip) << c.path;
        EXPECT_EQ(clip->name, c.path);
        EXPECT_GE(clip->length(), c.min_seconds) << c.path;
        EXPECT_LE(clip->length(), c.max_seconds) << c.path;
        // -0.5 dB is a peak of about 0.944 of full scale.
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
    // Compared after both loops, so the loudest piece of music has to peak below even the quietest
    // effect.
    EXPECT_LT(loudest_music, quietest_effect) << "music sits under the game sounds";
    // This compares pointers, not samples: both calls must return the same clip object.
    EXPECT_EQ(load_clip("Audio/PickUp"), load_clip("Audio/PickUp")) << "loaded once, then shared";
}

TEST(ClipLoader, BrokenOrMissingFileGivesNoClipAndSaysWhy) {
    // The process id keeps test processes running at the same time out of each other's folders.
    const auto root = std::filesystem::temp_directory_path() / ("cs_audio_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Audio");
    std::ofstream(root / "Audio" / "Broken.json") << "{ \"tempo\": 90,\n  \"tracks\": [ }\n";
    // The resource root and the log sink are shared by the whole process. Both are put back at the
    // end, or later tests would look for the game's sounds in a deleted folder.
    const auto saved_root = Resources::root();
    Resources::set_root(root);
    std::vector<std::string> logged;
    // The sink refers to the local vector `logged`, so it must be replaced before this test
    // returns.
    auto saved_sink = set_log_sink([&](LogLevel, std::string_view line) { logged.emplace_back(line); });

    std::string error;
    EXPECT_FALSE(load_clip("Audio/Broken", &error));
    EXPECT_NE(error.find((root / "Audio" / "Broken.json").string() + ": line 2"), std::string::npos) << error;
    // One failure writes exactly one log line, and that line contains the same text the caller got
    // in `error`.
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
    // "Audio/Broken" has loaded by now and would otherwise stay in the memory cache after its file
    // is gone.
    clear_clip_cache();
    std::filesystem::remove_all(root);
}

// The game's mode: a missing clip is synthesised on the worker, a bad one is refused at once, and the
// disk cache then gives the same sound (to 16-bit precision) without the synthesiser.
TEST(ClipLoader, BackgroundSynthesisRefusesBadFilesAtOnceAndFillsTheDiskCache) {
    const auto root = std::filesystem::temp_directory_path() / ("cs_audio_bg_" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left. An old disk cache there would
    // let clips load without being synthesised.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Audio");
    const std::string tune = R"({ "tempo": 120, "length": 4, "loop": true, "instruments": { "x": {} },
                                  "tracks": [ { "instrument": "x", "notes": "C4 E4 G4 C5" } ] })";
    const std::string blip =
        R"({ "instruments": { "x": { "decay": 0.1 } }, "tracks": [ { "instrument": "x", "notes": "A5:0.25" } ] })";
    std::ofstream(root / "Audio" / "Tune.json") << tune;
    std::ofstream(root / "Audio" / "Blip.json") << blip;
    // This is well-formed JSON; the fault is a track naming an instrument that is not defined.
    // Refusing it at once therefore takes more than parsing the file.
    std::ofstream(root / "Audio" / "Broken.json")
        << R"({ "tracks": [ { "instrument": "nobody", "notes": "C4" } ] })";
    const auto saved_root = Resources::root();
    Resources::set_root(root);
    ::setenv("CS_CACHE_DIR", (root / "cache").c_str(), 1);
    // Swallows the log output, as the broken file is expected to be reported.
    auto saved_sink = set_log_sink([](LogLevel, std::string_view) {});
    set_clip_loading(ClipLoading::Background);
    // Empties the list of loaded clips, so that the count of two further down covers this test
    // alone.
    take_loaded_clips();

    std::string error;
    EXPECT_FALSE(load_clip("Audio/Broken", &error)) << "checked before it is queued";
    EXPECT_NE(error.find("Broken.json"), std::string::npos) << error;
    const ClipPtr music = load_clip("Audio/Tune"), sound = load_clip("Audio/Blip");
    ASSERT_TRUE(music && sound);
    // load_clip can return a clip whose samples are still being made, so ready(), length and
    // samples are checked only after this wait.
    wait_for_clips();
    ASSERT_TRUE(music->ready() && sound->ready());
    EXPECT_DOUBLE_EQ(music->length(), 2.0) << "4 beats at 120 per minute";
    const SynthResult direct = synthesise(blip, "Blip.json", "Audio/Blip");
    ASSERT_TRUE(direct.clip) << direct.error;
    // The floats are compared exactly, so the synthesiser has to give identical samples each time
    // for the same text.
    EXPECT_EQ(sound->samples, direct.clip->samples) << "the worker makes what the synthesiser makes";
    EXPECT_EQ(take_loaded_clips().size(), 2u) << "both handed to the output";

    // Forgets the clips in memory but leaves the files on disk, so the next load has to come from
    // the disk cache.
    clear_clip_cache();
    const ClipPtr again = load_clip("Audio/Blip");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->ready()) << "read from the disk cache at once";
    ASSERT_EQ(again->samples.size(), direct.clip->samples.size());
    float worst = 0;
    for (size_t i = 0; i < again->samples.size(); ++i)
        worst = std::max(worst, std::abs(again->samples[i] - direct.clip->samples[i]));
    // One step of a 16-bit sample is 1/32767, about 0.00003, so a sample may come back changed by
    // at most one step.
    EXPECT_LE(worst, 1.0f / 32767) << "16-bit samples on disk";

    set_clip_loading(ClipLoading::Now);
    clear_clip_cache();
    set_log_sink(saved_sink);
    ::unsetenv("CS_CACHE_DIR");
    Resources::set_root(saved_root);
    std::filesystem::remove_all(root);
}

// Without threads (the browser): clips wait, sounds before music, until make_clips_for makes them slice by
// slice on the caller's thread, a clip spread over many calls and the same samples as in one go;
// wait_for_clips makes the rest instead of waiting for a worker.
TEST(ClipLoader, SteppedModeMakesClipsInSlicesSoundsFirst) {
    // The same arrangement as in the background test: a folder per process, emptied first so that
    // no old disk cache makes a clip ready too early.
    const auto root =
        std::filesystem::temp_directory_path() / ("cs_audio_step_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Audio");
    // Echo, unison voices and a chord: every stage of the synthesiser has to stop and go on.
    const std::string tune = R"({ "tempo": 120, "length": 8, "loop": true,
        "instruments": { "x": { "voices": 3, "detune": 8, "filter": { "cutoff": 900, "cutoff_end": 300 } } },
        "tracks": [ { "instrument": "x", "notes": "C4 E4 G4+B4 C5:4", "echo": { "time": 0.5 } },
                    { "instrument": "x", "notes": "C3:8", "transpose": 12 } ] })";
    // 8 beats at 120 per minute make a clip of 4 s, long enough to need many slices.
    std::ofstream(root / "Audio" / "Tune.json") << tune;
    std::ofstream(root / "Audio" / "Blip.json")
        << R"({ "instruments": { "x": { "decay": 0.1 } }, "tracks": [ { "instrument": "x", "notes": "A5:0.25" } ] })";
    std::ofstream(root / "Audio" / "Blop.json")
        << R"({ "instruments": { "x": { "decay": 0.1 } }, "tracks": [ { "instrument": "x", "notes": "C5:0.25" } ] })";
    const auto saved_root = Resources::root();
    Resources::set_root(root);
    ::setenv("CS_CACHE_DIR", (root / "cache").c_str(), 1);
    set_clip_loading(ClipLoading::Stepped);
    take_loaded_clips();

    // The music is asked for first on purpose: it has to finish last because sounds go ahead, not
    // because of the order of the requests.
    const ClipPtr music = load_clip("Audio/Tune"), sound = load_clip("Audio/Blip"),
                  other = load_clip("Audio/Blop");
    ASSERT_TRUE(music && sound && other);
    EXPECT_FALSE(music->ready() || sound->ready() || other->ready()) << "nothing made inside load_clip";
    // In the loops below a budget of 0 still has to move the work on, or they would never end.
    // Each call must return true there because at least the music remains to be made.
    EXPECT_EQ(clips_pending(), 3u);
    while (!sound->ready()) ASSERT_TRUE(make_clips_for(0));
    EXPECT_FALSE(music->ready()) << "music waits for every sound, though asked for before them";
    // Only "Audio/Blip" is finished at this point. Taking it here leaves the other two for the
    // check further down.
    EXPECT_EQ(take_loaded_clips().size(), 1u);
    while (!other->ready()) ASSERT_TRUE(make_clips_for(0));
    // Only the music is left, so this counts the calls spent on it that returned true; the one
    // that returns false and ends the loop is not counted.
    int calls = 0;
    while (make_clips_for(0)) ++calls;
    EXPECT_TRUE(music->ready());
    EXPECT_GT(calls, 20) << "a clip of 4 s is made over many short calls, not in one";
    EXPECT_EQ(clips_pending(), 0u);
    EXPECT_FALSE(make_clips_for(1)) << "nothing left";
    const SynthResult direct = synthesise(tune, "Tune.json", "Audio/Tune");
    ASSERT_TRUE(direct.clip) << direct.error;
    // Clips are listed in the order they were finished, "Audio/Blop" and then "Audio/Tune", so
    // index 1 is the music.
    const auto loaded = take_loaded_clips();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[1]->samples, direct.clip->samples) << "made in slices, the same samples as in one go";

    clear_clip_cache();
    const ClipPtr cached = load_clip("Audio/Tune");
    ASSERT_TRUE(cached);
    EXPECT_TRUE(cached->ready()) << "the slices wrote the disk cache";
    // Only the number of samples is compared, since the disk cache keeps them at 16 bits and their
    // values may differ slightly from the direct result.
    EXPECT_EQ(cached->samples.size(), direct.clip->samples.size());

    // A clip asked for afterwards waits for wait_for_clips as well.
    clear_clip_cache();
    // With the memory cache cleared as well, the clip has to be made again; a file left on disk
    // would make it ready at once and leave nothing to wait for.
    std::filesystem::remove_all(root / "cache");
    const ClipPtr late = load_clip("Audio/Blop");
    ASSERT_TRUE(late);
    EXPECT_FALSE(late->ready());
    wait_for_clips();
    EXPECT_TRUE(late->ready());

    // The loading mode is shared by the whole process, so it goes back to Now for the tests that
    // expect load_clip to return finished clips.
    set_clip_loading(ClipLoading::Now);
    clear_clip_cache();
    ::unsetenv("CS_CACHE_DIR");
    Resources::set_root(saved_root);
    std::filesystem::remove_all(root);
}

// Once the output has its copy, the clip's own samples go and its length stays.
TEST(ClipLoader, TheMixerReleasesLoadedSamplesAndKeepsTheLength) {
    // An earlier test may have left this clip in the cache; loading it anew gives one that still
    // has its samples to release.
    clear_clip_cache();
    const ClipPtr clip = load_clip("Audio/PickUp");
    ASSERT_TRUE(clip);
    const double length = clip->length();
    AudioDevice device(make_null_backend());
    // The release happens inside update and needs no source: none has been created yet.
    device.update(0.01);
    EXPECT_TRUE(clip->samples.empty());
    EXPECT_DOUBLE_EQ(clip->length(), length);
    const SourceId s = device.create_source();
    device.set_clip(s, clip);
    device.play(s);
    EXPECT_TRUE(device.is_playing(s)) << "still plays its length";
    // Drops the emptied clip from the cache, so that a later load of the same path gets its
    // samples again, as a check of peak levels needs.
    clear_clip_cache();
}

}  // namespace
}  // namespace eng
