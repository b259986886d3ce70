// The mixer's observable state, driven only by update(dt), and what it asks of its backend.
#include "engine/audio/audio_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eng {
namespace {

// Records what the mixer asks to be made audible.
struct Calls {
    // Backend calls in the order they came, one text each. Tests compare the whole vector, so an
    // extra, missing or reordered call fails.
    std::vector<std::string> log;
};

// Only play, stop and release reach the log. Gain, loop and listener changes are dropped, so a
// test's expected log need not list them.
class RecordingBackend final : public AudioBackend {
public:
    // The log belongs to the test while the device owns this backend, so a test declares its Calls
    // before the device: it is then destroyed last, and the pointer stays valid.
    explicit RecordingBackend(Calls* calls) : calls_(calls) {}
    std::string_view name() const override { return "recording"; }
    // std::to_string prints the offset with six decimals, so 0.25 is logged as "0.250000". That
    // rounding also hides tiny errors in summed times, which lets the tests compare exact strings.
    void play(SourceId id, const ClipPtr& clip, float, bool loop, double offset) override {
        calls_->log.push_back("play " + std::to_string(id) + " " + clip->name + " at " +
                              std::to_string(offset) + (loop ? " loop" : ""));
    }
    void stop(SourceId id) override { calls_->log.push_back("stop " + std::to_string(id)); }
    void set_gain(SourceId, float) override {}
    void set_loop(SourceId, bool) override {}
    void release(SourceId id) override { calls_->log.push_back("release " + std::to_string(id)); }
    void set_listener_gain(float) override {}

private:
    Calls* calls_;
};

// A silent clip of SECONDS.
ClipPtr clip_of(const std::string& name, double seconds) {
    std::vector<float> s(size_t(seconds * AudioClip::kSampleRate), 0.0f);
    return AudioClip::from_float(name, 1, s);
}

// gtest builds a new fixture for each test, so source ids and the list of started clips never
// carry over from one to the next.
class AudioDeviceTest : public ::testing::Test {
protected:
    AudioDevice device{make_null_backend()};
    ClipPtr half = clip_of("Audio/Half", 0.5);
};

TEST_F(AudioDeviceTest, OneShotPlaysUntilItsLengthHasPassed) {
    const SourceId s = device.create_source();
    device.set_clip(s, half);
    device.play(s);
    EXPECT_TRUE(device.is_playing(s));
    device.update(0.3);
    EXPECT_TRUE(device.is_playing(s));
    EXPECT_DOUBLE_EQ(device.position(s), 0.3);
    device.update(0.19);
    EXPECT_TRUE(device.is_playing(s));
    device.update(0.02);
    EXPECT_FALSE(device.is_playing(s));
    EXPECT_DOUBLE_EQ(device.position(s), 0.0);

    device.play(s);  // replays from the start
    EXPECT_TRUE(device.is_playing(s));
    EXPECT_DOUBLE_EQ(device.position(s), 0.0);
}

TEST_F(AudioDeviceTest, LoopKeepsPlayingAndWraps) {
    const SourceId s = device.create_source();
    device.set_clip(s, half);
    device.set_loop(s, true);
    device.play(s);
    for (int i = 0; i < 7; ++i) device.update(0.25);  // 1.75 s = three and a half loops
    EXPECT_TRUE(device.is_playing(s));
    // 1.75 s less three whole loops of 0.5 s leaves 0.25. The tolerance allows for rounding as the
    // position wraps.
    EXPECT_NEAR(device.position(s), 0.25, 1e-9);
    device.stop(s);
    EXPECT_FALSE(device.is_playing(s));
    // A stopped loop has to stay stopped: time passing must not start it again.
    device.update(1.0);
    EXPECT_FALSE(device.is_playing(s));
}

TEST_F(AudioDeviceTest, NothingPlaysWithoutAClipOrOnADeadSource) {
    const SourceId empty = device.create_source();
    device.play(empty);
    EXPECT_FALSE(device.is_playing(empty));
    // A clip without samples counts as nothing to play, just like having no clip at all.
    device.set_clip(empty, AudioClip::from_float("Audio/Empty", 1, {}));
    device.play(empty);
    EXPECT_FALSE(device.is_playing(empty));

    const SourceId gone = device.create_source();
    device.set_clip(gone, half);
    device.play(gone);
    device.destroy_source(gone);
    EXPECT_FALSE(device.has_source(gone));
    EXPECT_FALSE(device.is_playing(gone));
    device.play(gone);  // harmless
    EXPECT_FALSE(device.is_playing(gone));
    EXPECT_NE(device.create_source(), gone) << "ids are never reused";
    // One name from four play calls: the two on the empty source and the one after destroy_source
    // started nothing. The name of a clip that did start outlives its source.
    EXPECT_TRUE(device.take_started() == std::vector<std::string>{"Audio/Half"});
}

TEST_F(AudioDeviceTest, SetClipStopsThePlayingSound) {
    const SourceId s = device.create_source();
    device.set_clip(s, half);
    device.play(s);
    // The new clip is longer than the old one, so the sound stops because of the swap and not
    // because its time ran out.
    device.set_clip(s, clip_of("Audio/Other", 1.0));
    EXPECT_FALSE(device.is_playing(s));
}

TEST_F(AudioDeviceTest, VolumesAreClamped) {
    const SourceId s = device.create_source();
    EXPECT_FLOAT_EQ(device.volume(s), 1.0f);
    device.set_volume(s, 1.7f);
    EXPECT_FLOAT_EQ(device.volume(s), 1.0f);
    // Volumes are held to 0..1: a value outside is moved to the nearer end, here from -0.5 to 0,
    // rather than ignored, which would have left 1.
    device.set_volume(s, -0.5f);
    EXPECT_FLOAT_EQ(device.volume(s), 0.0f);

    EXPECT_FLOAT_EQ(device.listener_volume(), 1.0f);
    device.set_listener_volume(0.0f);
    EXPECT_FLOAT_EQ(device.listener_volume(), 0.0f);
    // The listener is at 0 by now, so reading 1 afterwards shows that 3.0 was clamped and stored.
    device.set_listener_volume(3.0f);
    EXPECT_FLOAT_EQ(device.listener_volume(), 1.0f);
}

TEST_F(AudioDeviceTest, StartedClipsAreTakenOnce) {
    const SourceId a = device.create_source(), b = device.create_source();
    device.set_clip(a, half);
    device.set_clip(b, clip_of("Audio/Other", 1.0));
    device.play(b);
    device.play(a);
    // Playing a source that is already playing counts as a new start, so "Audio/Other" is listed
    // twice. The order is that of the play calls, not of the sources.
    device.play(b);
    EXPECT_EQ(device.take_started(), (std::vector<std::string>{"Audio/Other", "Audio/Half", "Audio/Other"}));
    EXPECT_TRUE(device.take_started().empty());
}

TEST(AudioDevicePause, TimeStandsStillAndOutputResumesWhereItWas) {
    Calls calls;
    AudioDevice device(std::make_unique<RecordingBackend>(&calls));
    const SourceId s = device.create_source();
    device.set_clip(s, clip_of("Audio/Half", 0.5));
    device.play(s);
    device.update(0.25);
    device.pause_all();
    // Ten times the clip's length, so if paused time counted at all the one-shot would be over.
    device.update(5.0);  // paused: no time passes
    EXPECT_TRUE(device.paused());
    EXPECT_TRUE(device.is_playing(s));
    EXPECT_DOUBLE_EQ(device.position(s), 0.25);
    device.resume_all();
    // 0.25 + 0.3 = 0.55 is past the 0.5 s length, so this update ends the clip and sends the
    // second-last entry of the log below, "stop 1".
    device.update(0.3);  // the clip ends in engine time
    EXPECT_FALSE(device.is_playing(s));
    device.destroy_source(s);
    // In order: set_clip stops the source, play starts it, pause_all stops the output, resume_all
    // plays again from the kept 0.25, the end of the clip stops it, and destroy_source releases
    // it.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"stop 1",  // set_clip
                                                   "play 1 Audio/Half at 0.000000", "stop 1",
                                                   "play 1 Audio/Half at 0.250000", "stop 1", "release 1"}));
}

TEST(AudioDevicePause, PlayWhilePausedStartsOnResume) {
    Calls calls;
    AudioDevice device(std::make_unique<RecordingBackend>(&calls));
    const SourceId s = device.create_source();
    device.set_clip(s, clip_of("Audio/Half", 0.5));
    device.set_loop(s, true);
    device.pause_all();
    // Drops what set_clip and pause_all sent, so that the log holds only what play and resume_all
    // cause.
    calls.log.clear();
    device.play(s);
    EXPECT_TRUE(device.is_playing(s));
    EXPECT_TRUE(calls.log.empty()) << "nothing is audible while paused";
    device.resume_all();
    EXPECT_EQ(calls.log, (std::vector<std::string>{"play 1 Audio/Half at 0.000000 loop"}));
}

// A clip still being made plays as silence, its time running; the output starts where the mixer is once
// the samples are there, and a one-shot that was over by then is never heard.
TEST(AudioDevicePending, SilentUntilReadyThenAudibleFromWhereItHasGot) {
    struct Case {
        const char* what;
        bool loop;
        // Seconds the mixer runs while the clip has no samples yet.
        double wait_before_ready;
        // Expected log from play onwards; the calls made during setup are cleared first.
        std::vector<std::string> calls;
        bool playing_after;
    };
    // The clip lasts 0.5 s. Ready in time: 0.1 + 0.1 starts the output at 0.2, and 0.35 more makes
    // 0.55, so it stops. Too late: 0.6 is already past the end, so there is a stop without a play.
    // Music: 0.6 + 0.1 = 0.7 wraps to 0.2, and it is still playing after the last update.
    const Case cases[] = {
        {"one-shot ready in time", false, 0.1, {"play 1 Audio/Pending at 0.200000", "stop 1"}, false},
        {"one-shot ready too late", false, 0.6, {"stop 1"}, false},
        {"music ready late wraps", true, 0.6, {"play 1 Audio/Pending at 0.200000 loop"}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Calls calls;
        // A new device for each case, so the source id is 1 every time, as the expected logs have
        // it.
        AudioDevice device(std::make_unique<RecordingBackend>(&calls));
        auto clip = std::make_shared<AudioClip>();
        clip->name = "Audio/Pending";
        clip->set_ready(false);
        const SourceId s = device.create_source();
        device.set_clip(s, clip);
        device.set_loop(s, k.loop);
        calls.log.clear();
        device.play(s);
        EXPECT_TRUE(device.is_playing(s)) << "playing, as silence";
        device.update(k.wait_before_ready);
        // Holds even for the 0.6 s wait, longer than the clip will be: the one-shot's "stop 1" is
        // sent only by an update after the samples are there.
        EXPECT_TRUE(calls.log.empty()) << "nothing audible before the samples";
        // The samples go in before set_ready(true), since the ready flag is what tells the mixer
        // it may use them.
        clip->samples.assign(size_t(0.5 * AudioClip::kSampleRate), 0.0f);
        clip->set_ready(true);
        device.update(0.1);   // the output starts here, 0.2 s in (or the one-shot is over)
        device.update(0.35);  // past the end of a one-shot heard from 0.2
        EXPECT_EQ(device.is_playing(s), k.playing_after);
        EXPECT_EQ(calls.log, k.calls);
    }
}

// The backend's name is how the test tells which one open() chose for its argument.
TEST(AudioDeviceOpen, HeadlessUsesTheNullBackend) {
    auto device = AudioDevice::open(AudioOutput::Headless);
    EXPECT_EQ(device->backend_name(), "null");
}

}  // namespace
// The names of the clips started are kept for the driver's `sounds`; one that never asks keeps the newest.
TEST_F(AudioDeviceTest, StartedClipsNeverReadStayBounded) {
    const SourceId s = device.create_source();
    device.set_clip(s, half);
    // Each call restarts the source and adds a name, and none are taken in between, so three times
    // the limit is offered. Only kMax names may remain, and taking them still empties the list.
    for (size_t i = 0; i < 3 * BoundedLog<int>::kMax; ++i) device.play(s);
    EXPECT_EQ(device.take_started().size(), BoundedLog<int>::kMax);
    EXPECT_TRUE(device.take_started().empty());
}

}  // namespace eng
