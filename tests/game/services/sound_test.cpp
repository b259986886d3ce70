/*
 * Plays sounds, music and haptics without a device and checks what started, how loud it is and
 * when it ends. Clips are generated, and the headless mixer moves on with the frames a test runs,
 * so a clip ends after enough frames and not after real waiting. Reading the list of started clips
 * or played patterns also empties it, so each check covers what happened since the last read. The
 * sound and shake switches are kept in the user data, and tests flip them between frames to see
 * when the change takes effect.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/core/random.h"
#include "game/services/cm_music.h"
#include "services_fixture.h"

namespace {

// The length comes from the number of samples: 0.25 seconds gives a quarter of kSampleRate, with
// any fraction cut off. The name is what take_started reports later.
eng::ClipPtr clip(const std::string& name, double seconds) {
    std::vector<float> samples(static_cast<size_t>(seconds * eng::AudioClip::kSampleRate), 0.1f);
    return eng::AudioClip::from_float(name, 1, samples);
}

class SoundTest : public ServicesTest {
protected:
    eng::AudioDevice& mixer() { return *eng::audio_device(); }
};

TEST_F(SoundTest, PlaySoundStartsAOneShotThatRemovesItself) {
    makeConfig();
    auto* obj = eng::GameObject::create("Sounds");
    UI_Config::PlaySound(clip("PickUp", 0.25), obj, 0.5f);
    auto* source = obj->get_component<eng::AudioSource>();
    // Fatal, because the source is used right after.
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->is_playing());
    EXPECT_FLOAT_EQ(source->volume(), 0.5f);
    EXPECT_FALSE(source->loop());
    EXPECT_EQ(mixer().take_started(), std::vector<std::string>{"PickUp"});
    // 24 frames, well past the end of the 0.25 second clip. The component must then be gone, while
    // the object that carried it stays.
    seconds(0.4);
    EXPECT_EQ(obj->get_component<eng::AudioSource>(), nullptr);
}

TEST_F(SoundTest, NothingStartsWhileSoundIsOffOrPaused) {
    makeConfig();
    auto* obj = eng::GameObject::create("Sounds");
    for (bool pausedFlag : {false, true}) {
        SCOPED_TRACE(pausedFlag ? "isPauseSound" : "sound switch off");
        if (pausedFlag) {
            // The first pass left the switch off, so it is turned on again to make the pause flag
            // the one thing that can hold the sound back.
            UserData::OpenSound();
            config->isPauseSound = true;
        } else {
            UserData::CloseSound();
        }
        UI_Config::PlaySound(clip("PickUp", 1), obj, 1);
        EXPECT_EQ(UI_Config::PlayMusic(clip("Bgm1", 1), obj, true, 1), nullptr);
        // Nothing is left on the object either: a silent source would count as a failure.
        EXPECT_EQ(obj->get_component<eng::AudioSource>(), nullptr);
        EXPECT_TRUE(mixer().take_started().empty());
    }
}

TEST_F(SoundTest, AdvertPauseSilencesAndStopsTimeAndResumeFollowsTheSwitch) {
    makeConfig();
    UI_Config::IsPauseSound_True();
    EXPECT_EQ(mixer().listener_volume(), 0.0f);
    EXPECT_EQ(eng::time().time_scale, 0.0f);

    // The switch changes during the pause, so resuming has to read it afresh and not bring back
    // the old volume. Time runs again in either case.
    UserData::CloseSound();
    UI_Config::IsPauseSound_False();
    EXPECT_EQ(mixer().listener_volume(), 0.0f);  // sound off: stays silent
    EXPECT_EQ(eng::time().time_scale, 1.0f);

    UserData::OpenSound();
    UI_Config::IsPauseSound_True();
    UI_Config::IsPauseSound_False();
    EXPECT_EQ(mixer().listener_volume(), 1.0f);
}

TEST_F(SoundTest, ApplicationPauseStopsTheMixer) {
    auto* obj = eng::GameObject::create("Music");
    auto* source = obj->add_component<eng::AudioSource>();
    source->set_clip(clip("Bgm1", 1));
    source->play();
    eng::app().set_paused(true);
    EXPECT_TRUE(mixer().paused());
    // The clip lasts one second and two seconds of frames pass, so it can still be playing
    // afterwards only if the mixer stood still.
    seconds(2);  // time stands still for the mixer
    eng::app().set_paused(false);
    EXPECT_FALSE(mixer().paused());
    EXPECT_TRUE(source->is_playing());
}

// ---- Music ----

class MusicTest : public SoundTest {
protected:
    CM_Music* music = nullptr;

    // Builds the music object with one-second tracks named "Bgm0", "Bgm1" and so on; nextTrack
    // reads the number back from the name. Tracks and wait are set after the component is added,
    // so this relies on the component not using them before its first frame.
    CM_Music* makeMusic(int tracks, float wait = 0.5f) {
        makeConfig();
        auto* obj = eng::GameObject::create("CM_Music");
        music = obj->add_component<CM_Music>();
        for (int i = 0; i < tracks; ++i) music->PlayBgms.push_back(clip("Bgm" + std::to_string(i), 1));
        music->waitTime = wait;
        return music;
    }
    // Runs frames until the next track starts; its index.
    int nextTrack() {
        // 600 frames are 10 seconds, far more than a track and its pause, so music that never
        // starts ends in a failure and not in an endless loop.
        for (int i = 0; i < 600; ++i) {
            frames(1);
            auto started = mixer().take_started();
            // Cuts off "Bgm", so "Bgm1" gives 1. A clip with another kind of name would make stoi
            // throw.
            if (!started.empty()) return std::stoi(started.back().substr(3));
        }
        ADD_FAILURE() << "no track started";
        return -1;
    }
};

TEST_F(MusicTest, OneTrackLoopsAndFollowsTheSwitch) {
    makeMusic(1);
    // The first frame decides between looping and random play.
    frames(1);
    ASSERT_EQ(music->musicState, MusicState::Loop);
    ASSERT_NE(music->bgm, nullptr);
    EXPECT_TRUE(music->bgm->loop());
    // Three times the clip's length, so still playing means it looped.
    seconds(3);
    EXPECT_TRUE(music->bgm->is_playing());
    UserData::CloseSound();
    // The music applies the switch during a frame, so one has to run after each flip.
    frames(1);
    EXPECT_EQ(music->bgm->volume(), 0.0f);
    UserData::OpenSound();
    frames(1);
    EXPECT_EQ(music->bgm->volume(), 1.0f);
}

TEST_F(MusicTest, OneTrackWithSoundOffAtStartNeverPlays) {
    UserData::CloseSound();
    makeMusic(1);
    frames(1);
    EXPECT_EQ(music->bgm, nullptr);
    // Too late: a single track is started or skipped on the first frame, and that choice is not
    // made again.
    UserData::OpenSound();
    seconds(2);
    EXPECT_TRUE(mixer().take_started().empty());
}

TEST_F(MusicTest, TwoTracksAlternateStrictlyStartingWithTheSecond) {
    eng::random().seed(7);
    makeMusic(2);
    std::vector<int> order;
    // The current track counts as 0 at the start and a repeat is not allowed. With two tracks that
    // leaves only the other one, so the order is 1, 0, 1, 0 for any seed.
    for (int i = 0; i < 8; ++i) order.push_back(nextTrack());
    EXPECT_EQ(order, (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(music->musicState, MusicState::Random);
    // A looping track would never end, and the next would never be drawn.
    EXPECT_FALSE(music->bgm->loop());
}

TEST_F(MusicTest, ThreeTracksNeverRepeatAndRedrawUpwards) {
    eng::random().seed(12345);
    // A short pause keeps the 900 picks below from taking many more frames.
    makeMusic(3, 0.05f);
    std::map<int, std::map<int, int>> after;  // previous -> next -> count
    int prev = 0;                             // curID starts at 0
    for (int i = 0; i < 900; ++i) {
        const int next = nextTrack();
        ASSERT_NE(next, prev) << "pick " << i;
        ++after[prev][next];
        prev = next;
    }
    // After track 2 a repeat is redrawn from 0 and 1; after track 0 from 1 and 2: even odds either way.
    // After track 1 a repeat goes up to 2 only, so 2 follows 1 about twice as often as 0 does.
    EXPECT_GT(after[2][0], 0);
    EXPECT_GT(after[2][1], 0);
    EXPECT_GT(after[0][1], 0);
    EXPECT_GT(after[0][2], 0);
    // From track 1 a draw gives 0, 1 or 2 with equal odds, and the repeat becomes 2, so 2 has two
    // chances in three against one for 0. Of about 300 visits that is some 200 to 100, a ratio of
    // 2. An even redraw would give about 1, below the lower bound.
    const double ratio = double(after[1][2]) / after[1][0];
    EXPECT_GT(ratio, 1.4);
    EXPECT_LT(ratio, 2.9);
}

TEST_F(MusicTest, SoundOffMutesTheTrackUntilItEndsAndHoldsTheNext) {
    eng::random().seed(3);
    makeMusic(2, 0.5f);
    EXPECT_EQ(nextTrack(), 1);
    UserData::CloseSound();
    frames(1);
    EXPECT_EQ(music->bgm->volume(), 0.0f);
    EXPECT_TRUE(music->bgm->is_playing());  // plays on, muted
    // Enough for the rest of the track and the 0.5 second pause, so a countdown running while the
    // sound is off would have started the next track by now.
    seconds(3);
    EXPECT_FALSE(music->bgm->is_playing());
    EXPECT_TRUE(mixer().take_started().empty());  // no countdown while off
    UserData::OpenSound();
    frames(1);
    EXPECT_TRUE(mixer().take_started().empty());  // the pause comes first
    EXPECT_EQ(nextTrack(), 0);
    // The mute belonged to the old track; the new one starts at full volume.
    EXPECT_EQ(music->bgm->volume(), 1.0f);
}

TEST_F(MusicTest, StillMutedAfterSoundReturnsMidTrack) {
    eng::random().seed(3);
    makeMusic(2, 0.5f);
    nextTrack();
    UserData::CloseSound();
    frames(1);
    UserData::OpenSound();
    frames(1);
    EXPECT_TRUE(music->bgm->is_playing());
    // In random play a muted track stays muted until it ends, unlike the single looping track,
    // which gets its volume back on the next frame.
    EXPECT_EQ(music->bgm->volume(), 0.0f);
}

TEST_F(MusicTest, GameSoundsPlayOnTheSoundObject) {
    makeMusic(1);
    auto* carrier = eng::GameObject::create("PlaySound");
    music->m_PlaySound_Obj = carrier;
    music->m_PickUp_Sound = clip("PickUp", 0.2);
    music->m_Game_Win_Sound = clip("GameWin", 0.2);
    frames(1);
    // Throws away the start of the background track, which would otherwise come first in the list
    // below.
    mixer().take_started();
    music->OnPlay_Game_GetModel(1);
    music->OnPlay_Game_Win(1);
    EXPECT_EQ(mixer().take_started(), (std::vector<std::string>{"PickUp", "GameWin"}));
    // One source for each sound, so the second does not cut off the first. No frame has run since,
    // so neither has had time to end.
    EXPECT_EQ(carrier->get_components<eng::AudioSource>().size(), 2u);
}

// ---- Haptics ----

class HapticsTest : public ServicesTest {};

TEST_F(HapticsTest, TypesPlayTheirPatternsAndOthersNothing) {
    UserData::CloseSound();  // haptics do not depend on the sound switch
    struct Case {
        int type;
        std::vector<eng::HapticPattern> played;
    };
    using P = eng::HapticPattern;
    // 0 to 8 each have a pattern of their own, and 0 is a vibration too, not "none". Numbers on
    // either side of that range are ignored.
    const Case cases[] = {
        {0, {P::DeviceVibrate}},
        {1, {P::Vibrate}},
        {2, {P::Selection}},
        {3, {P::Success}},
        {4, {P::Warning}},
        {5, {P::Failure}},
        {6, {P::LightImpact}},
        {7, {P::MediumImpact}},
        {8, {P::HeavyImpact}},
        {9, {}},
        {-1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        UI_Config::PlayShakeType(c.type);
        EXPECT_EQ(eng::haptics().take_played(), c.played);
    }
}

TEST_F(HapticsTest, SwitchOffPlaysNothing) {
    UserData::CloseShake();
    for (int type = 0; type <= 8; ++type) UI_Config::PlayShakeType(type);
    // Called directly as well, since the switch has to hold for this call and not just for the
    // choice by type.
    UI_Config::PlayShake_HeavyImpact();
    EXPECT_TRUE(eng::haptics().take_played().empty());
    // With nothing played the line is still written, with an empty list.
    EXPECT_EQ(TakeHapticsLine(), R"({"haptics":[]})");
    UserData::OpenShake();
    UI_Config::PlayShakeType(6);
    EXPECT_EQ(TakeHapticsLine(), R"({"haptics":["light_impact"]})");
}

}  // namespace
