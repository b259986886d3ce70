// The synthesiser's output (pitch, length, level, loop seam, determinism) and its error messages.
#include "engine/audio/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace eng {
namespace {

// One sine instrument held at full level; NOTES and the top-level EXTRA keys vary.
std::string song(const std::string& notes, const std::string& extra = "") {
    return R"({ "tempo": 120, )" + extra + R"(
      "instruments": { "tone": { "wave": "sine", "attack": 0.01, "sustain": 1, "release": 0.05 } },
      "tracks": [ { "instrument": "tone", "notes": ")" +
           notes + R"(" } ] })";
}

ClipPtr make(const std::string& text) {
    SynthResult r = synthesise(text, "test.json", "test");
    EXPECT_TRUE(r.clip) << r.error;
    return r.clip;
}

double peak(const AudioClip& c, size_t from = 0, size_t to = SIZE_MAX) {
    double p = 0;
    for (size_t i = from; i < std::min(to, c.samples.size()); ++i)
        p = std::max(p, double(std::abs(c.samples[i])));
    return p;
}

// Frequency from upward zero crossings over [from, to) frames.
double frequency(const AudioClip& c, size_t from, size_t to) {
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) crossings += c.samples[i - 1] < 0 && c.samples[i] >= 0;
    return crossings * double(AudioClip::kSampleRate) / double(to - from);
}

TEST(Synth, PitchNamesGiveTheirFrequency) {
    struct Case {
        const char* note;
        double hz;
    } cases[] = {{"A4", 440.0},   {"C5", 523.25}, {"F#4", 369.99},
                 {"Bb3", 233.08}, {"C2", 65.41},  {"Eb6", 1244.5}};
    for (const Case& c : cases) {
        ClipPtr clip = make(song(std::string(c.note) + ":4"));  // two seconds held
        ASSERT_TRUE(clip);
        EXPECT_NEAR(frequency(*clip, 2205, 2205 + 44100), c.hz, 1.5) << c.note;
    }
}

TEST(Synth, LengthFollowsTempoBeatsAndTheLengthKey) {
    // At 120 bpm a beat is half a second; durations carry over from one note to the next.
    ClipPtr natural = make(song("C4:1 D4:0.5 E4 r:1/2"));
    ASSERT_TRUE(natural);
    // 1 + 0.5 + 0.5 beats of notes, then the 0.05 s release (a trailing rest adds nothing).
    EXPECT_NEAR(natural->length(), 1.05, 0.01);

    ClipPtr fixed = make(song("C4:1", R"("length": 8,)"));
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->frames(), 4u * AudioClip::kSampleRate);
    EXPECT_EQ(peak(*fixed, 2 * 44100), 0.0) << "silence after the note is kept up to the length";
}

TEST(Synth, LoopingClipWrapsItsTailToTheStart) {
    // A note in the last beat of a four-beat loop, with a release that runs past the end.
    const std::string notes = "r:3 A4:1";
    std::string looped = R"({ "tempo": 120, "length": 4, "loop": true,
      "instruments": { "tone": { "wave": "sine", "sustain": 1, "release": 0.4 } },
      "tracks": [ { "instrument": "tone", "notes": ")" +
                         notes + R"(" } ] })";
    std::string cut = looped;
    cut.replace(cut.find(R"("loop": true,)"), 13, "");
    ClipPtr a = make(looped), b = make(cut);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->frames(), b->frames());
    EXPECT_GT(peak(*a, 0, 2205), 0.1) << "the release sounds at the start of the loop";
    EXPECT_EQ(peak(*b, 0, 2205), 0.0);
    EXPECT_LT(std::abs(b->samples.back()), 1e-3) << "a cut clip fades out instead of clicking";
}

TEST(Synth, PeakIsNormalisedAndNothingClips) {
    ClipPtr soft = make(song("C4+E4+G4:2", R"("peak_db": -3,)"));
    ASSERT_TRUE(soft);
    EXPECT_NEAR(20 * std::log10(peak(*soft)), -3.0, 0.01);

    ClipPtr loud = make(song("C4+E4+G4+C5:2", R"("gain": 4,)"));  // far over full scale
    ASSERT_TRUE(loud);
    EXPECT_LE(peak(*loud), 1.0);
}

TEST(Synth, SameTextSameSamples) {
    // Noise, unison, vibrato, filter sweep and echo are all in play.
    const std::string text = R"({ "tempo": 100, "instruments": {
        "hiss": { "wave": "noise", "decay": 0.1, "sustain": 0.2,
                  "filter": { "type": "bandpass", "cutoff": 3000, "cutoff_end": 500 } },
        "lead": { "wave": "saw", "voices": 3, "detune": 10, "slide": 2, "slide_time": 0.1,
                  "vibrato": { "rate": 6, "depth": 0.3 }, "partials": [[1, 1], [2, 0.3, 0.1]] } },
      "tracks": [ { "instrument": "hiss", "notes": "C4:0.5 C4 C4" },
                  { "instrument": "lead", "notes": "E4:1 G4:0.5", "echo": { "time": 0.5 } } ] })";
    ClipPtr a = make(text), b = make(text);
    ASSERT_TRUE(a && b);
    EXPECT_GT(peak(*a), 0.01);
    EXPECT_EQ(a->samples, b->samples);
}

TEST(Synth, MalformedDescriptionNamesFileAndPosition) {
    struct Case {
        std::string text;
        std::string expected;  // part of the message after "test.json: "
    } cases[] = {
        {"{ \"tempo\": 120,\n  \"tracks\": [\n    { \"notes\": \"C4\" ]\n}", "line 3, column 21"},
        {"", "line 1, column 1"},
        {song("C4 H5 E4"), "tracks[0].notes token 2 \"H5\""},
        {song("C4 E4:0 G4"), "tracks[0].notes token 2 \"E4:0\": beats"},
        {song("C4@1.5"), "token 1 \"C4@1.5\": velocity"},
        {song("C4+X"), "\"X\" is not a pitch name"},
        {song("C4", R"("tempo": -5,)"), "tempo: value -5"},
        {song("C4", R"("loop": true,)"), "loop: a looping clip needs a \"length\""},
        {song("C4", R"("tmepo": 1,)"), "unknown key \"tmepo\""},
        {R"({ "instruments": { "x": { "wave": "organ" } }, "tracks": [ { "instrument": "x", "notes": "C4" } ] })",
         "instruments.x.wave: expected one of"},
        {R"({ "instruments": { "x": {} }, "tracks": [ { "instrument": "y", "notes": "C4" } ] })",
         "tracks[0].instrument: no instrument named \"y\""},
        {R"({ "instruments": { "x": {} }, "tracks": [ { "instrument": "x", "notes": ["C4", 5] } ] })",
         "tracks[0].notes[1]: expected a string"},
        {R"({ "instruments": { "x": {} }, "tracks": [] })", "tracks: required"},
        {song("C4:1000", R"("tempo": 1,)"), "longer than 600 seconds"},
    };
    for (const Case& c : cases) {
        SynthResult r = synthesise(c.text, "test.json", "test");
        EXPECT_FALSE(r.clip) << c.text;
        EXPECT_EQ(r.error.rfind("test.json: ", 0), 0u) << r.error;
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error << "\n  expected: " << c.expected;
    }
}

// Values JSON can hold but the description cannot: a number beyond a double (the parser itself refuses it)
// or a value of the wrong kind. Each is an error naming the file and the field, and no clip is made.
TEST(Synth, ValuesOfTheWrongKindNameTheField) {
    const std::string one =
        R"("instruments": { "x": {} }, "tracks": [ { "instrument": "x", "notes": "C4" } ])";
    struct Case {
        std::string text;
        std::string expected;  // part of the message after "test.json: "
    } cases[] = {
        {song("C4", R"("tempo": 1e400,)"), "1e400"},
        {song("C4", R"("gain": -1e400,)"), "-1e400"},
        {R"({ "instruments": { "x": { "partials": [[1, 1e999]] } }, "tracks": [ { "instrument": "x", "notes": "C4" } ] })",
         "1e999"},
        {song("C4", R"("tempo": "fast",)"), "tempo: expected a number"},
        {song("C4", R"("tempo": null,)"), "tempo: expected a number"},
        {song("C4", R"("length": [4], "loop": true,)"), "length: expected a number"},
        {song("C4", R"("loop": "yes", "length": 4,)"), "loop: expected true or false"},
        {"[1, 2]", "top level: expected an object"},
        {"12", "top level: expected an object"},
        {R"({ "instruments": { "x": 5 }, "tracks": [ { "instrument": "x", "notes": "C4" } ] })",
         "instruments.x: expected an object"},
        {R"({ "instruments": { "x": { "voices": "2" } }, "tracks": [ { "instrument": "x", "notes": "C4" } ] })",
         "instruments.x.voices: expected a number"},
        {R"({ "instruments": { "x": { "vibrato": true } }, "tracks": [ { "instrument": "x", "notes": "C4" } ] })",
         "instruments.x.vibrato: expected an object"},
        {R"({ "instruments": { "x": { "filter": { "type": 3 } } }, "tracks": [ { "instrument": "x", "notes": "C4" } ] })",
         "instruments.x.filter.type: expected a string"},
        {R"({ "instruments": { "x": { "partials": [[1, "loud"]] } }, "tracks": [ { "instrument": "x", "notes": "C4" } ] })",
         "instruments.x.partials[0]: expected [ratio, amplitude]"},
        {R"({ "instruments": { "x": {} }, "tracks": [ 7 ] })", "tracks[0]: expected an object"},
        {R"({ "instruments": { "x": {} }, "tracks": { "instrument": "x" } })", "tracks: required"},
        {R"({ "instruments": { "x": {} }, "tracks": [ { "instrument": 1, "notes": "C4" } ] })",
         "tracks[0].instrument: required"},
        {R"({ "instruments": { "x": {} }, "tracks": [ { "instrument": "x", "notes": 5 } ] })",
         "tracks[0].notes: expected a string or a list"},
        {R"({ "instruments": { "x": {} }, "tracks": [ { "instrument": "x", "notes": "C4", "echo": [1] } ] })",
         "tracks[0].echo: expected an object"},
        {R"({ "instruments": { "x": {} }, "tracks": [ { "instrument": "x", "notes": "C4", "repeat": 1e300 } ] })",
         "tracks[0].repeat: value"},
        {"{ " + one + R"(, "peak_db": false })", "peak_db: expected a number"},
    };
    for (const Case& c : cases) {
        SynthResult r = synthesise(c.text, "test.json", "test");
        EXPECT_FALSE(r.clip) << c.text;
        EXPECT_EQ(r.error.rfind("test.json: ", 0), 0u) << r.error;
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error << "\n  expected: " << c.expected;
        // The load-time check says the same, so the game refuses the clip before any worker renders it.
        EXPECT_EQ(check_synthesis(c.text, "test.json").error, r.error) << c.text;
    }
}

}  // namespace
}  // namespace eng
