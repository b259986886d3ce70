// Synthesiser: parse the description into songs, instruments and note events (every error names the key
// path or note token), then render each note as one voice per pitch and unison copy into a per-track
// buffer, apply the track's echo, and mix the tracks into the clip (wrapping for loops). Everything is
// plain double arithmetic with seeded noise, so output is the same on every run.
#include "engine/audio/synth.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <vector>

namespace eng {
namespace {

using nlohmann::json;
constexpr double kRate = AudioClip::kSampleRate;
constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxSeconds = 600;  // refuse descriptions that would make absurdly long clips

// Thrown inside this namespace for a description that can't be used, with a text that names the
// key path but not the file. The functions that catch it put the file name in front, so it does
// not reach their callers as an exception.
struct Error {
    std::string text;
};

enum class Wave { Sine, Triangle, Square, Saw, Noise };
enum class FilterType { None, Lowpass, Highpass, Bandpass };

// One overtone of the sound. ratio multiplies the note's frequency, and decay is a time constant
// in seconds: after that long the partial has fallen to 1/e, about 0.37 of its start.
struct Partial {
    double ratio = 1, amp = 1, decay = 0;  // decay 0 = none
};

// Times are in seconds, slide and vib_depth in semitones, cutoffs in Hz. The defaults here are
// also the fallbacks parse_instrument passes to number() for the envelope and the gain, so a
// change here changes descriptions that leave those keys out.
struct Instrument {
    Wave wave = Wave::Sine;
    std::vector<Partial> partials{Partial{}};
    double attack = 0.005, decay = 0.1, sustain = 1, release = 0.05, gain = 1;
    double slide = 0, slide_time = 0;                                  // slide_time 0 = the note's held time
    double vib_rate = 0, vib_depth = 0, vib_delay = 0;                 // vibrato
    FilterType filter = FilterType::None;                              //
    double cutoff = 1000, cutoff_end = -1, sweep_time = 0, q = 0.707;  // cutoff_end < 0 = no sweep
    int voices = 1;
    // Offset of the outermost unison copies from the written pitch; it has no effect when voices
    // is 1.
    double detune = 0;  // cents
};

struct Note {
    double start = 0, beats = 1, velocity = 1;  // start and beats in beats
    std::vector<int> midi;                      // empty = rest
};

// instrument is an index into Song::instruments, which stays valid when the Song is copied or
// moved. echo_time is in beats, and an echo_mix of 0 skips the echo stages.
struct Track {
    int instrument = 0;
    double gain = 1, gate = 1, echo_time = 0, echo_feedback = 0, echo_mix = 0;
    int transpose = 0;
    std::vector<Note> notes;
};

// Without length the clip runs until its notes and tails have ended. When peak_db is given it
// decides the level and gain is ignored.
struct Song {
    double tempo = 120;
    std::optional<double> length;  // beats
    bool loop = false;
    std::optional<double> peak_db;
    double gain = 1;
    std::vector<Instrument> instruments;
    std::vector<Track> tracks;
};

// ---- parsing -------------------------------------------------------------------------------------

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw Error{where + ": " + what};
}

// Refuses unknown keys, so a misspelt one is reported instead of leaving a default in force. It
// also rejects anything that is not an object, which is why the parsers call it before their own
// lookups.
void check_keys(const json& obj, const std::string& where, std::initializer_list<const char*> allowed) {
    if (!obj.is_object()) fail(where, "expected an object");
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (std::find_if(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; }) ==
            allowed.end())
            fail(where, "unknown key \"" + it.key() + "\"");
    }
}

// A missing key gives DEF without a range check. parse_instrument relies on that: cutoff_end
// defaults to -1, outside its own range 20..20000, so -1 can mean "no sweep" and a description
// can't write it.
double number(const json& obj, const char* key, double def, double lo, double hi, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return def;
    // Top-level keys are passed with an empty WHERE, so the message says "tempo" and not ".tempo".
    const std::string at = where.empty() ? std::string(key) : where + "." + key;
    if (!it->is_number()) fail(at, "expected a number");
    const double v = it->get<double>();
    // Written as a negated test so that a NaN, which fails both comparisons, is refused too.
    if (!(v >= lo && v <= hi)) {
        std::ostringstream s;
        s << "value " << v << " is outside " << lo << ".." << hi;
        fail(at, s.str());
    }
    return v;
}

Wave parse_wave(const json& v, const std::string& at) {
    static const std::map<std::string, Wave> names{{"sine", Wave::Sine},
                                                   {"triangle", Wave::Triangle},
                                                   {"square", Wave::Square},
                                                   {"saw", Wave::Saw},
                                                   {"noise", Wave::Noise}};
    // The type test has to come first: get<std::string>() throws on another type, and that error
    // would lack the key path.
    if (!v.is_string() || !names.count(v.get<std::string>()))
        fail(at, "expected one of sine, triangle, square, saw, noise");
    return names.at(v.get<std::string>());
}

Instrument parse_instrument(const json& j, const std::string& at) {
    check_keys(j, at,
               {"wave", "partials", "attack", "decay", "sustain", "release", "gain", "slide", "slide_time",
                "vibrato", "filter", "voices", "detune"});
    Instrument in;
    if (j.contains("wave")) in.wave = parse_wave(j["wave"], at + ".wave");
    if (j.contains("partials")) {
        const json& p = j["partials"];
        if (!p.is_array() || p.empty()) fail(at + ".partials", "expected a non-empty list");
        // Drops the default single partial, which would otherwise sound along with the listed
        // ones.
        in.partials.clear();
        for (size_t i = 0; i < p.size(); ++i) {
            const std::string pat = at + ".partials[" + std::to_string(i) + "]";
            const json& e = p[i];
            // The size test runs before the elements are read below, so e[0] and e[1] exist and
            // e[2] is read just when there are three.
            if (!e.is_array() || e.size() < 2 || e.size() > 3 ||
                !std::all_of(e.begin(), e.end(), [](const json& x) { return x.is_number(); }))
                fail(pat, "expected [ratio, amplitude] or [ratio, amplitude, decay]");
            Partial part{e[0].get<double>(), e[1].get<double>(), e.size() == 3 ? e[2].get<double>() : 0.0};
            if (!(part.ratio > 0 && part.ratio <= 64) || !(part.decay >= 0))
                fail(pat, "ratio must be in (0, 64] and decay not negative");
            in.partials.push_back(part);
        }
    }
    in.attack = number(j, "attack", in.attack, 0, 10, at);
    in.decay = number(j, "decay", in.decay, 0, 30, at);
    in.sustain = number(j, "sustain", in.sustain, 0, 1, at);
    in.release = number(j, "release", in.release, 0, 10, at);
    in.gain = number(j, "gain", in.gain, 0, 4, at);
    in.slide = number(j, "slide", 0, -48, 48, at);
    in.slide_time = number(j, "slide_time", 0, 0, 30, at);
    // The value is truncated, so 2.7 gives 2 copies. The lower limit of 1 keeps the division by
    // the square root of voices in step_voices defined.
    in.voices = int(number(j, "voices", 1, 1, 8, at));
    in.detune = number(j, "detune", 0, 0, 100, at);
    // The object's presence switches vibrato on: an empty {} gives 5 Hz at 0.2 semitones, while
    // leaving the key out keeps the depth at 0.
    if (j.contains("vibrato")) {
        const json& v = j["vibrato"];
        const std::string vat = at + ".vibrato";
        check_keys(v, vat, {"rate", "depth", "delay"});
        in.vib_rate = number(v, "rate", 5, 0, 40, vat);
        in.vib_depth = number(v, "depth", 0.2, 0, 12, vat);
        in.vib_delay = number(v, "delay", 0, 0, 30, vat);
    }
    if (j.contains("filter")) {
        const json& f = j["filter"];
        const std::string fat = at + ".filter";
        check_keys(f, fat, {"type", "cutoff", "cutoff_end", "sweep_time", "q"});
        // value() below throws when the key holds another type, so this test comes first to report
        // the error with its path.
        if (f.contains("type") && !f["type"].is_string()) fail(fat + ".type", "expected a string");
        // As with vibrato, an empty object is enough: it gives a lowpass at 1000 Hz.
        const std::string type = f.value("type", std::string("lowpass"));
        if (type == "lowpass")
            in.filter = FilterType::Lowpass;
        else if (type == "highpass")
            in.filter = FilterType::Highpass;
        else if (type == "bandpass")
            in.filter = FilterType::Bandpass;
        else
            fail(fat + ".type", "expected lowpass, highpass or bandpass");
        in.cutoff = number(f, "cutoff", 1000, 20, 20000, fat);
        in.cutoff_end = number(f, "cutoff_end", -1, 20, 20000, fat);
        in.sweep_time = number(f, "sweep_time", 0, 0, 30, fat);
        in.q = number(f, "q", 0.707, 0.1, 20, fat);
    }
    return in;
}

// "C5" -> 72, "F#4" -> 66, "Bb3" -> 58. nullopt when not a pitch name.
std::optional<int> parse_pitch(std::string_view s) {
    // Semitones above the C of the same octave. The table is indexed from A, but octave numbers
    // change at C, so A is 9 and B is 11.
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (s.empty()) return std::nullopt;
    const char letter = char(std::toupper(static_cast<unsigned char>(s[0])));
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int semis = base[letter - 'A'];
    size_t i = 1;
    // Accidentals add up: "F##4" is 5 + 2 = 7 semitones, the same key as G4. The letter at
    // position 0 is already taken, so in "bb3" the first b is the note and the second the flat.
    for (; i < s.size() && (s[i] == '#' || s[i] == 'b'); ++i) semis += s[i] == '#' ? 1 : -1;
    if (i == s.size()) return std::nullopt;
    bool neg = false;
    if (s[i] == '-') neg = true, ++i;
    if (i == s.size() || i + 1 < s.size() || !std::isdigit(static_cast<unsigned char>(s[i])))
        return std::nullopt;  // one octave digit
    const int octave = (s[i] - '0') * (neg ? -1 : 1);
    // Octave -1 starts at 0. For "Bb3" this is 12 * 4 + 10 = 58. An accidental can push the result
    // out of range, as in "Cb-1", which comes to -1 and is refused.
    const int midi = 12 * (octave + 1) + semis;
    if (midi < 0 || midi > 127) return std::nullopt;
    return midi;
}

// "0.5", "2", "1/3" -> beats. nullopt when malformed or not positive.
std::optional<double> parse_beats(const std::string& s) {
    const auto slash = s.find('/');
    // Accepts the text just when strtod used all of it, so "2x" fails, and so does "1/3/2", whose
    // second part is "3/2".
    auto num = [](const std::string& t) -> std::optional<double> {
        if (t.empty()) return std::nullopt;
        char* end = nullptr;
        const double v = std::strtod(t.c_str(), &end);
        if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
        return v;
    };
    std::optional<double> v;
    if (slash == std::string::npos) {
        v = num(s);
    } else {
        auto a = num(s.substr(0, slash)), b = num(s.substr(slash + 1));
        // A zero divisor or a malformed half leaves v empty, which the test below turns into
        // nullopt.
        if (a && b && *b != 0) v = *a / *b;
    }
    if (!v || !(*v > 0) || *v > 1024) return std::nullopt;
    return v;
}

// Reads tokens of the form pitch+pitch:beats@velocity. BEATS and CURSOR belong to the caller and
// carry on from token to token and from text to text, while velocity returns to the default at
// each token. "C4:0.5 E4 G4:1" starts its notes at 0, 0.5 and 1 and leaves the cursor at 2.
void parse_notes(const std::string& text, const std::string& at, double default_velocity, double& beats,
                 double& cursor, std::vector<Note>& out) {
    std::istringstream in(text);
    std::string tok;
    // Bar lines count as tokens too, so the number in an error matches the words as written in the
    // string.
    for (int index = 1; in >> tok; ++index) {
        const std::string where = at + " token " + std::to_string(index) + " \"" + tok + "\"";
        if (tok == "|") continue;
        Note note;
        note.velocity = default_velocity;
        std::string pitch = tok;
        if (auto atpos = pitch.find('@'); atpos != std::string::npos) {
            char* end = nullptr;
            const std::string v = pitch.substr(atpos + 1);
            note.velocity = std::strtod(v.c_str(), &end);
            if (v.empty() || end != v.c_str() + v.size() || !(note.velocity >= 0 && note.velocity <= 1))
                fail(where, "velocity must be a number from 0 to 1");
            pitch.resize(atpos);
        }
        if (auto colon = pitch.find(':'); colon != std::string::npos) {
            auto b = parse_beats(pitch.substr(colon + 1));
            if (!b) fail(where, "beats must be a positive number or fraction");
            // Written to the caller's variable, so later tokens without a colon keep this length.
            beats = *b;
            pitch.resize(colon);
        }
        if (pitch != "r") {
            size_t from = 0;
            while (true) {
                const size_t plus = pitch.find('+', from);
                // An empty piece, as after the plus in "C4+", is not a pitch and ends in the error
                // below.
                const std::string one = pitch.substr(from, plus == std::string::npos ? plus : plus - from);
                auto midi = parse_pitch(one);
                if (!midi)
                    fail(where, "\"" + one + "\" is not a pitch name like C5, F#4 or Bb3 (or r for a rest)");
                note.midi.push_back(*midi);
                if (plus == std::string::npos) break;
                from = plus + 1;
            }
        }
        // The start is taken before the cursor moves on. A rest moves the cursor as a note does
        // but is not stored, so the renderer gets notes that have at least one pitch.
        note.start = cursor;
        note.beats = beats;
        cursor += beats;
        if (!note.midi.empty()) out.push_back(std::move(note));
    }
}

// INSTRUMENTS maps names to indexes in Song::instruments, so parse_song has to read the
// instruments before the tracks.
Track parse_track(const json& j, const std::string& at, const std::map<std::string, int>& instruments) {
    check_keys(j, at,
               {"instrument", "notes", "gain", "velocity", "gate", "transpose", "start", "repeat", "echo"});
    Track t;
    if (!j.contains("instrument") || !j["instrument"].is_string())
        fail(at + ".instrument", "required, the name of an instrument");
    auto inst = instruments.find(j["instrument"].get<std::string>());
    if (inst == instruments.end())
        fail(at + ".instrument", "no instrument named \"" + j["instrument"].get<std::string>() + "\"");
    t.instrument = inst->second;
    t.gain = number(j, "gain", 1, 0, 4, at);
    // Scales how long a note is held without moving the next one: 0.5 holds it for half its beats,
    // and above 1 it overlaps what follows.
    t.gate = number(j, "gate", 1, 0.01, 8, at);
    t.transpose = int(number(j, "transpose", 0, -48, 48, at));
    const double velocity = number(j, "velocity", 0.8, 0, 1, at);
    const int repeat = int(number(j, "repeat", 1, 1, 256, at));
    if (j.contains("echo")) {
        const json& e = j["echo"];
        const std::string eat = at + ".echo";
        check_keys(e, eat, {"time", "feedback", "mix"});
        t.echo_time = number(e, "time", 0.5, 0.01, 16, eat);
        t.echo_feedback = number(e, "feedback", 0.3, 0, 0.9, eat);
        t.echo_mix = number(e, "mix", 0.3, 0, 1, eat);
    }
    if (!j.contains("notes")) fail(at + ".notes", "required");
    // The place is kept next to each text, so a bad token is reported under its own list item on
    // every repeat.
    std::vector<std::pair<std::string, std::string>> parts;  // text, where
    const json& n = j["notes"];
    if (n.is_string()) {
        parts.emplace_back(n.get<std::string>(), at + ".notes");
    } else if (n.is_array()) {
        for (size_t i = 0; i < n.size(); ++i) {
            const std::string nat = at + ".notes[" + std::to_string(i) + "]";
            if (!n[i].is_string()) fail(nat, "expected a string of notes");
            parts.emplace_back(n[i].get<std::string>(), nat);
        }
    } else {
        fail(at + ".notes", "expected a string or a list of strings");
    }
    // Both live outside the loops, so repeats follow one another and the last length carries over.
    // "C4 D4:2" with repeat 2 starts at 0, 1, 3 and 5: the second C4 lasts 2 beats, not 1. Giving
    // the first note a length avoids that.
    double cursor = number(j, "start", 0, 0, 100000, at), beats = 1;
    for (int r = 0; r < repeat; ++r)
        for (const auto& [text, where] : parts) parse_notes(text, where, velocity, beats, cursor, t.notes);
    return t;
}

Song parse_song(const json& j) {
    check_keys(j, "top level", {"tempo", "length", "loop", "peak_db", "gain", "instruments", "tracks"});
    Song song;
    song.tempo = number(j, "tempo", 120, 1, 2000, "");
    if (j.contains("length")) song.length = number(j, "length", 0, 0.001, 1e6, "");
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) fail("loop", "expected true or false");
        song.loop = j["loop"].get<bool>();
        // The length is the point where the mix wraps round; the natural end, with its tails,
        // would be no musical loop point.
        if (song.loop && !song.length) fail("loop", "a looping clip needs a \"length\"");
    }
    if (j.contains("peak_db")) song.peak_db = number(j, "peak_db", 0, -60, 0, "");
    song.gain = number(j, "gain", 1, 0, 16, "");
    if (!j.contains("instruments") || !j["instruments"].is_object() || j["instruments"].empty())
        fail("instruments", "required, an object of named instruments");
    std::map<std::string, int> names;
    for (auto it = j["instruments"].begin(); it != j["instruments"].end(); ++it) {
        // The size before the push is the index the new instrument is about to get.
        names[it.key()] = int(song.instruments.size());
        song.instruments.push_back(parse_instrument(it.value(), "instruments." + it.key()));
    }
    if (!j.contains("tracks") || !j["tracks"].is_array() || j["tracks"].empty())
        fail("tracks", "required, a non-empty list of tracks");
    for (size_t i = 0; i < j["tracks"].size(); ++i)
        song.tracks.push_back(parse_track(j["tracks"][i], "tracks[" + std::to_string(i) + "]", names));
    return song;
}

// ---- rendering -----------------------------------------------------------------------------------

double midi_hz(double midi) {
    // Note 69 is 440 Hz and 12 more doubles it. Fractions are allowed: detune, slide and vibrato
    // all arrive here as parts of a semitone.
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// Band-limiting correction for the hard edges of saw and square (polynomial BLEP).
double blep(double t, double dt) {
    // t is the phase in cycles and dt the phase step per sample. The result is non-zero just
    // within one step of the wrap: it climbs from 0 to 1 before it and from -1 back to 0 after it.
    // At phase 0 the saw becomes -1 - (-1) = 0, halfway down its jump. The test for dt also keeps
    // the divisions below defined.
    if (dt <= 0) return 0;
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0;
}

// phase is in cycles. dt matters for the saw and the square, the shapes with jumps. NOISE is the
// caller's generator state and moves on with each noise sample, so the order of calls decides the
// output.
double oscillator(Wave w, double phase, double dt, uint32_t& noise) {
    switch (w) {
        case Wave::Sine:
            return std::sin(2 * kPi * phase);
        case Wave::Triangle:
            return 1.0 - 4.0 * std::abs(phase - 0.5);
        case Wave::Saw:
            return 2.0 * phase - 1.0 - blep(phase, dt);
        case Wave::Square: {
            double v = phase < 0.5 ? 1.0 : -1.0;
            v += blep(phase, dt);
            // The falling edge is at phase 0.5. Shifting by half a cycle puts it at 0, where blep
            // expects an edge, and it is subtracted because the jump goes down.
            v -= blep(std::fmod(phase + 0.5, 1.0), dt);
            return v;
        }
        case Wave::Noise:
            // Unsigned overflow is the intended modulus of this generator. The low 8 bits, the
            // least random ones, are dropped, and the remaining 24 bits are scaled to [-1, 1).
            noise = noise * 1664525u + 1013904223u;
            return double(noise >> 8) / double(1 << 23) - 1.0;
    }
    return 0;
}

// Biquad filter (RBJ cookbook), direct form I.
struct Biquad {
    // The starting coefficients pass the input through unchanged. set() replaces coefficients but
    // leaves the history x1..y2 alone, so a sweep can retune the filter in mid-note without
    // restarting it.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void set(FilterType type, double cutoff, double q) {
        // The upper limit keeps the cutoff below half the sample rate, where sin(w) is still
        // positive and the filter stable.
        const double w = 2 * kPi * std::clamp(cutoff, 10.0, kRate * 0.45) / kRate;
        const double alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
        switch (type) {
            case FilterType::Lowpass:
                b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
                break;
            case FilterType::Highpass:
                b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
                break;
            case FilterType::Bandpass:
                b0 = alpha, b1 = 0, b2 = -alpha;
                break;
            case FilterType::None:
                b0 = a0, b1 = 0, b2 = 0;
                break;
        }
        // Dividing by a0 here saves run() a division per sample.
        b0 /= a0, b1 /= a0, b2 /= a0;
        a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
    }
    double run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The order matters: the older value has to move on before the newer one overwrites it.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// Gain of a note t seconds after its start, when it is held for HELD seconds. After the linear
// attack the level approaches sustain exponentially: with sustain 0.5 it is at 0.5 + 0.5 *
// exp(-5), about 0.503, once the decay time has passed.
double envelope(const Instrument& in, double t, double held) {
    auto level = [&](double u) {
        // At least 1 ms, so an attack of 0 neither divides by zero nor starts with a click.
        const double a = std::max(in.attack, 0.001);
        if (u < a) return u / a;
        if (in.decay <= 0) return in.sustain;
        return in.sustain + (1 - in.sustain) * std::exp(-5.0 * (u - a) / in.decay);
    };
    if (t < held) return level(t);
    const double r = std::max(in.release, 0.002), u = t - held;
    if (u >= r) return 0;
    // The release starts from the level reached at HELD, even in mid-attack, so there is no jump.
    // The exponential alone would end at about 0.018; the linear factor brings it to exactly 0 at
    // the end of the release.
    return level(held) * std::exp(-4.0 * u / r) * (1.0 - u / r);
}

// One voice (a pitch of a note, or a unison copy of it) being rendered into a track's buffer. Its state is
// kept here rather than on the stack, so the voice can stop after any number of samples and go on later.
class Voice {
public:
    // AT is the voice's first sample in the buffer and OUT_SIZE that buffer's length. The
    // instrument is kept by pointer and has to outlive the voice; Render owns the song it points
    // into.
    Voice(const Instrument& in, double midi, double held, double amp, double phase0, uint32_t seed,
          size_t out_size, size_t at)
        : in_(&in),
          midi_(midi),
          held_(held),
          amp_(amp),
          at_(at),
          i_(at),
          phase_(in.partials.size(), phase0),
          fade_(in.partials.size(), 1.0),
          fade_step_(in.partials.size(), 1.0),
          noise_(seed) {
        // Covers the held time plus the release, with the same 2 ms minimum as envelope(); the two
        // have to agree or the release is cut off.
        const size_t frames = size_t((held + std::max(in.release, 0.002)) * kRate) + 1;
        // A voice that would start past the end of the buffer gets end_ <= at_, so run() writes
        // nothing and reports it as ended.
        end_ = std::min(out_size, at + frames);
        sweeping_ = in.filter != FilterType::None && in.cutoff_end > 0;
        sweep_ = in.sweep_time > 0 ? in.sweep_time : held;
        slide_time_ = in.slide_time > 0 ? in.slide_time : held;
        if (in.filter != FilterType::None) filter_.set(in.filter, in.cutoff, in.q);
        // Per-partial decay as a per-sample factor; pitch and filter are updated every few samples.
        for (size_t p = 0; p < in.partials.size(); ++p)
            if (in.partials[p].decay > 0) fade_step_[p] = std::exp(-1.0 / (in.partials[p].decay * kRate));
        // Without slide or vibrato the frequency set on the next line holds for the whole voice,
        // and run() skips the pitch update.
        bending_ = in.slide != 0 || in.vib_depth > 0;
        f_ = midi_hz(midi);
    }

    // Adds up to COUNT more samples into OUT; true once the voice has ended.
    bool run(std::vector<double>& out, size_t count) {
        const Instrument& in = *in_;
        const size_t stop = std::min(end_, i_ + count);
        for (; i_ < stop; ++i_) {
            const size_t i = i_;
            // Time is counted from the voice's start, not from the slice, and so are the update
            // intervals below. The output therefore does not depend on how the work is sliced.
            const double t = double(i - at_) / kRate;
            if (sweeping_ && (i - at_) % 32 == 0) {
                // The sweep moves by equal ratios in equal times: from 4000 Hz to 250 Hz it passes
                // 1000 Hz halfway. Capping k at 1 holds the final cutoff from then on.
                const double k = std::min(t / sweep_, 1.0);
                filter_.set(in.filter, in.cutoff * std::pow(in.cutoff_end / in.cutoff, k), in.q);
            }
            if (bending_ && (i - at_) % 8 == 0) {
                // The slide starts at the written pitch and ends slide semitones away: 12 over 0.2
                // s is 6 semitones up after 0.1 s, and it stays at 12 once the time is over.
                double semis = in.slide * std::min(t / slide_time_, 1.0);
                if (in.vib_depth > 0 && t > in.vib_delay) {
                    // The vibrato grows to full depth over 0.2 s after its delay, so the pitch
                    // does not start to swing all at once.
                    const double ramp = std::min((t - in.vib_delay) / 0.2, 1.0);
                    semis += in.vib_depth * ramp * std::sin(2 * kPi * in.vib_rate * (t - in.vib_delay));
                }
                f_ = midi_hz(midi_ + semis);
            }
            double s = 0;
            for (size_t p = 0; p < in.partials.size(); ++p) {
                const Partial& part = in.partials[p];
                const double dt = f_ * part.ratio / kRate;
                // The skipped partial's phase and fade stand still as well, so if the pitch comes
                // down again it goes on from where it stopped.
                if (dt >= 0.5) continue;  // above the Nyquist frequency: leave it out
                s += oscillator(in.wave, phase_[p], dt, noise_) * part.amp * fade_[p];
                fade_[p] *= fade_step_[p];
                phase_[p] += dt;
                // Back into [0, 1) after the step, the range the oscillator's shapes are written
                // for; it also keeps precision on long notes.
                phase_[p] -= std::floor(phase_[p]);
            }
            if (in.filter != FilterType::None) s = filter_.run(s);
            // Added, not assigned, because voices overlap in the buffer. The envelope comes after
            // the filter, so the filter's ringing is faded out with the note.
            out[i] += s * amp_ * envelope(in, t, held_);
        }
        return i_ >= end_;
    }

private:
    const Instrument* in_;
    double midi_, held_, amp_;
    // Indexes into the track's buffer: the first sample, the next one to render, and one past the
    // last.
    size_t at_, i_, end_ = 0;
    // One entry per partial: phase in cycles, current fade, and the factor applied to that fade
    // per sample.
    std::vector<double> phase_, fade_, fade_step_;
    uint32_t noise_;
    Biquad filter_;
    bool sweeping_ = false, bending_ = false;
    double sweep_ = 0, slide_time_ = 0, f_ = 0;
};

// The whole render as steps: each track's voices, one at a time, into the track's buffer, then its echo,
// then the track into the mix; last the level and the clip. step() does a slice of about SLICE samples
// of work and says whether the clip is done, so a caller without threads can spread a clip over frames.
class Render {
public:
    // Passes over a buffer take 16 times this per step, as a sample there costs far less than a
    // sample of a voice.
    static constexpr size_t kSlice = 4096;  // samples of one voice, or of a pass over a buffer, per slice

    // Measures the song, sizes the buffers and prepares the first track, but renders nothing yet.
    // Throws Error when the clip would be too long, before a buffer is allocated.
    Render(Song song, std::string name) : song_(std::move(song)), name_(std::move(name)) {
        spb_ = 60.0 / song_.tempo;  // seconds per beat
        double end_beats = 0, tail = 0;
        for (const Track& t : song_.tracks) {
            const Instrument& in = song_.instruments[t.instrument];
            // The gated length counts here, since a gate above 1 lets a note sound past its beats.
            for (const Note& n : t.notes) end_beats = std::max(end_beats, n.start + n.beats * t.gate);
            double echo_tail = 0;
            if (t.echo_mix > 0 && t.echo_feedback > 0)
                echo_tail = t.echo_time * spb_ * std::ceil(std::log(0.001) / std::log(t.echo_feedback));
            else if (t.echo_mix > 0)
                echo_tail = t.echo_time * spb_;
            tail = std::max(tail, in.release + std::min(echo_tail, 8.0));
        }
        // An upper estimate: the longest tail of all tracks is added to the latest note end, even
        // when they belong to different tracks.
        const double natural = end_beats * spb_ + tail;
        const double seconds = song_.length ? *song_.length * spb_ : natural;
        // The natural length is limited too because it sizes the work buffer: a short length with
        // very long notes would still need the memory.
        if (seconds > kMaxSeconds || natural > kMaxSeconds * 2)
            throw Error{"the clip would be longer than " + std::to_string(int(kMaxSeconds)) + " seconds"};
        // At least one frame, as the Mix stage uses frames_ as a divisor for loops.
        frames_ = std::max<size_t>(1, size_t(std::llround(seconds * kRate)));
        // Tracks are rendered past the clip's end when their notes ring longer, so that a loop can
        // fold that part back onto its start.
        work_ = std::max(frames_, size_t(natural * kRate) + 1);
        mix_.assign(frames_, 0.0);
        start_track();
    }

    // One slice of the work; true when the clip is made (take() has it).
    bool step() {
        // A track goes through Voices, EchoWet, EchoAdd and Mix, where an echo_mix of 0 skips the
        // two echo stages; after the last track come Peak, Convert and Done. pos_ is shared by the
        // passes and has to be 0 on entry to each stage.
        switch (stage_) {
            case Stage::Voices:
                step_voices();
                break;
            case Stage::EchoWet: {  // the delay line fed back into itself
                const Track& t = song_.tracks[track_];
                // At least 1, so the line below reads a sample that is already finished, and so
                // pos_ is no longer 0 after the set-up.
                const size_t d = std::max<size_t>(1, size_t(t.echo_time * spb_ * kRate));
                // The first d samples hold no echo and stay silent. A delay longer than the buffer
                // leaves wet_ all zero and the stage ends at once.
                if (pos_ == 0) wet_.assign(buf_.size(), 0.0), pos_ = d;
                const size_t stop = std::min(buf_.size(), pos_ + kSlice * 16);
                // With feedback 0.5 a single 1 at sample 0 returns as 1 at d, 0.5 at 2d and 0.25
                // at 3d. The direct sound is not part of wet_.
                for (; pos_ < stop; ++pos_) wet_[pos_] = buf_[pos_ - d] + t.echo_feedback * wet_[pos_ - d];
                if (pos_ >= buf_.size()) stage_ = Stage::EchoAdd, pos_ = 0;
                break;
            }
            case Stage::EchoAdd: {
                const double mix = song_.tracks[track_].echo_mix;
                const size_t stop = std::min(buf_.size(), pos_ + kSlice * 16);
                // A pass of its own because EchoWet reads buf_ at earlier positions; adding in
                // place there would send the echo through the delay a second time.
                for (; pos_ < stop; ++pos_) buf_[pos_] += mix * wet_[pos_];
                if (pos_ >= buf_.size()) stage_ = Stage::Mix, pos_ = 0, wet_ = {};
                break;
            }
            case Stage::Mix: {  // past the end wraps to the start for a loop
                const size_t stop = std::min(buf_.size(), pos_ + kSlice * 16);
                for (; pos_ < stop; ++pos_) {
                    // Without a loop, samples past the end are dropped. With one, the remainder
                    // also handles tails longer than the clip: with 1000 frames, sample 2300 lands
                    // on 300.
                    if (pos_ < frames_)
                        mix_[pos_] += buf_[pos_];
                    else if (song_.loop)
                        mix_[pos_ % frames_] += buf_[pos_];
                }
                if (pos_ >= buf_.size()) {
                    // track_ has to move on first, since start_track() takes the seed from it and
                    // step_voices() the notes.
                    ++track_;
                    if (track_ < song_.tracks.size())
                        start_track();
                    else
                        stage_ = Stage::Peak, pos_ = 0, buf_ = {};
                }
                break;
            }
            case Stage::Peak:
                step_peak();
                break;
            // step_peak() has made the clip and reserved its samples. The clamp catches a song
            // gain that would go past full scale.
            case Stage::Convert: {  // to the clip's floats, at the level found
                const size_t stop = std::min(keep_, pos_ + kSlice * 16);
                for (; pos_ < stop; ++pos_)
                    clip_->samples.push_back(float(std::clamp(mix_[pos_] * gain_, -1.0, 1.0)));
                if (pos_ >= keep_) stage_ = Stage::Done, mix_ = {};
                break;
            }
            case Stage::Done:
                break;
        }
        return stage_ == Stage::Done;
    }

    // For use once step() has returned true; before that the clip is null or partly filled. The
    // clip is moved out, so a second call gives null.
    std::shared_ptr<AudioClip> take() { return std::move(clip_); }

private:
    enum class Stage { Voices, EchoWet, EchoAdd, Mix, Peak, Convert, Done };

    void start_track() {
        // Refilled with zeros because the voices and the mix both add to what is there.
        buf_.assign(work_, 0.0);
        // Derived from the track number alone, so tracks get different noise and a rerun gets the
        // same.
        seed_ = 0x9e3779b9u * uint32_t(track_ + 1);
        note_ = 0, pitch_ = 0, copy_ = 0;
        voice_.reset();
        stage_ = Stage::Voices;
        pos_ = 0;
    }

    // Renders a slice of the current voice, starting the next one (note, pitch, unison copy) as needed.
    void step_voices() {
        const Track& t = song_.tracks[track_];
        const Instrument& in = song_.instruments[t.instrument];
        // An empty voice_ means the next one is due. Copies advance fastest, then the pitches of a
        // chord, then the notes; the loop below moves to the next note once a chord's pitches are
        // used up.
        if (!voice_) {
            while (note_ < t.notes.size() && pitch_ >= t.notes[note_].midi.size()) ++note_, pitch_ = 0;
            if (note_ >= t.notes.size()) {
                stage_ = t.echo_mix > 0 ? Stage::EchoWet : Stage::Mix;
                pos_ = 0;
                return;
            }
            const Note& n = t.notes[note_];
            // Computed from the beat position, not added up note by note, so rounding errors do
            // not build up over a long track.
            const size_t at = size_t(std::llround(n.start * spb_ * kRate));
            const double held = n.beats * t.gate * spb_;
            const int v = copy_;
            // Spreads the copies evenly over -1..1: three voices give -1, 0 and 1, which with a
            // detune of 10 is -10, 0 and +10 cents. A single voice stays at 0 and avoids the
            // division by zero.
            const double spread = in.voices > 1 ? (2.0 * v / (in.voices - 1) - 1.0) : 0.0;
            const double cents = spread * in.detune;
            // Dividing by the square root keeps the loudness roughly steady as copies are added,
            // since detuned copies add in power: four copies play at half amplitude each.
            const double amp = n.velocity * in.gain * t.gain / std::sqrt(double(in.voices));
            // Moves on once per voice, in a fixed order, so repeated noise notes differ from each
            // other but not between runs.
            seed_ = seed_ * 747796405u + 2891336453u;
            voice_.emplace(in, n.midi[pitch_] + t.transpose + cents / 100.0, held, amp, 0.25 * v, seed_,
                           buf_.size(), at);
        }
        // An unfinished voice stays in voice_ and goes on at the next step.
        if (!voice_->run(buf_, kSlice)) return;
        voice_.reset();
        if (++copy_ >= in.voices) copy_ = 0, ++pitch_;
    }

    void step_peak() {
        // Runs once, on the first slice, and before the peak is measured, so the level fits what
        // is heard. The last sample gets factor 0, which avoids a click. Loops are left out
        // because their tail continues at the start.
        if (pos_ == 0 && !song_.loop && song_.length && frames_ < work_) {  // cut short: fade the last 5 ms
            const size_t fade = std::min<size_t>(frames_, size_t(0.005 * kRate));
            for (size_t i = 0; i < fade; ++i) mix_[frames_ - 1 - i] *= double(i) / double(fade);
        }
        const size_t stop = std::min(mix_.size(), pos_ + kSlice * 16);
        for (; pos_ < stop; ++pos_) peak_ = std::max(peak_, std::abs(mix_[pos_]));
        if (pos_ < mix_.size()) return;
        // With a peak_db of -6 and a measured peak of 2 the gain is 0.501 / 2, about 0.25. A
        // silent mix gets 0 instead of a division by zero.
        gain_ = !song_.peak_db ? song_.gain : peak_ > 0 ? std::pow(10.0, *song_.peak_db / 20.0) / peak_ : 0.0;
        keep_ = frames_;
        // A given length is kept to the frame, silence included, so the trimming is for natural
        // lengths. One sample is left at the least.
        if (!song_.length && peak_ > 0) {  // natural length: drop the tail once it is 60 dB below the peak
            while (keep_ > 1 && std::abs(mix_[keep_ - 1]) < peak_ * 0.001) --keep_;
        }
        clip_ = std::make_shared<AudioClip>();
        clip_->name = std::move(name_);
        clip_->channels = 1;
        clip_->samples.reserve(keep_);
        stage_ = Stage::Convert;
        pos_ = 0;
    }

    Song song_;
    std::string name_;
    double spb_ = 0.5;
    // Samples in the clip, in a track's work buffer (at least as many), and those kept after
    // trimming.
    size_t frames_ = 0, work_ = 0, keep_ = 0;
    double peak_ = 0, gain_ = 1;
    // The clip being summed, the current track, and that track's echo. Each is released once its
    // last stage is done, so that the conversion does not hold all of them.
    std::vector<double> mix_, buf_, wet_;
    Stage stage_ = Stage::Voices;
    size_t track_ = 0, note_ = 0, pitch_ = 0, pos_ = 0;
    int copy_ = 0;
    uint32_t seed_ = 0;
    std::optional<Voice> voice_;
    std::shared_ptr<AudioClip> clip_;
};

// Works on its own copy of the song. CANCEL may be null; it is read between slices, so cancelling
// takes effect after the slice in progress and comes out as Error "cancelled". Relaxed order is
// enough because no other data depends on the flag.
std::shared_ptr<AudioClip> render(const Song& song, std::string name, const std::atomic<bool>* cancel) {
    Render r(song, std::move(name));
    while (!r.step())
        if (cancel && cancel->load(std::memory_order_relaxed)) throw Error{"cancelled"};
    return r.take();
}

// Byte offset -> "line L, column C" (both from 1).
std::string line_column(std::string_view text, size_t offset) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n')
            ++line, col = 1;
        else
            ++col;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// Parses the description into SONG; the error text (naming FILE) on failure.
std::string read_song(std::string_view json_text, std::string_view file, Song* song) {
    // An empty return means success, and SONG is assigned just in that case.
    json j;
    std::string last_key;  // the key whose value was being read, for a number the parser refuses
    try {
        // Returning true keeps all values; the callback is there to note the latest key.
        j = json::parse(json_text, [&](int, json::parse_event_t event, json& parsed) {
            if (event == json::parse_event_t::key) last_key = parsed.get<std::string>();
            return true;
        });
    } catch (const json::parse_error& e) {
        // e.byte is one past the offending character.
        const size_t at = e.byte > 0 ? e.byte - 1 : 0;
        std::string what = e.what();
        if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
        return std::string(file) + ": " + line_column(json_text, at) + ": " + what;
    } catch (const json::exception& e) {
        // A number too large for a double ("1e400"): the parser names the number but not where it is.
        std::string what = e.what();
        if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        std::string where;
        if (auto q = what.find('\''); q != std::string::npos) {
            // The message quotes the number, and the text is searched for it. The position is that
            // of its first occurrence, so the key added below helps when the same digits appear
            // twice.
            const std::string number = what.substr(q + 1, what.rfind('\'') - q - 1);
            if (auto at = json_text.find(number); !number.empty() && at != std::string_view::npos)
                where = line_column(json_text, at) + ": ";
        }
        if (!last_key.empty()) where += "\"" + last_key + "\": ";
        return std::string(file) + ": " + where + what;
    }
    try {
        *song = parse_song(j);
    } catch (const Error& e) {
        return std::string(file) + ": " + e.text;
    } catch (const json::exception& e) {
        return std::string(file) + ": " + e.what();
    }
    return {};
}

}  // namespace

// Does all the work in the call. The result holds either a clip or an error; a failure in the
// description ends it before any rendering.
SynthResult synthesise(std::string_view json_text, std::string_view file, std::string clip_name) {
    SynthResult result;
    Song song;
    result.error = read_song(json_text, file, &song);
    if (!result.error.empty()) return result;
    try {
        result.clip = render(song, std::move(clip_name), nullptr);
    } catch (const Error& e) {
        result.error = std::string(file) + ": " + e.text;
    } catch (const json::exception& e) {
        result.error = std::string(file) + ": " + e.what();
    }
    return result;
}

std::string synthesise_into(std::string_view json_text, std::string_view file, AudioClip* clip,
                            const std::atomic<bool>* cancel) {
    Song song;
    std::string error = read_song(json_text, file, &song);
    if (!error.empty()) return error;
    try {
        // Rendered into a separate clip first, so an error or a cancel leaves the caller's samples
        // and channels as they were. The name is read from CLIP and not changed.
        std::shared_ptr<AudioClip> made = render(song, clip->name, cancel);
        clip->channels = made->channels;
        clip->samples = std::move(made->samples);
    } catch (const Error& e) {
        return std::string(file) + ": " + e.text;
    } catch (const json::exception& e) {
        return std::string(file) + ": " + e.what();
    }
    return {};
}

// Gives the header a type to declare while Render stays in the unnamed namespace.
class SynthSteps::Impl : public Render {
public:
    using Render::Render;
};

SynthSteps::SynthSteps(std::string_view json_text, std::string_view file, std::string clip_name)
    : file_(file) {
    Song song;
    error_ = read_song(json_text, file, &song);
    // The song can parse and still be refused here, as Render's constructor throws when the clip
    // would be too long.
    try {
        if (error_.empty()) impl_ = std::make_unique<Impl>(std::move(song), std::move(clip_name));
    } catch (const Error& e) {
        error_ = file_ + ": " + e.text;
    }
    // Without an Impl there is nothing to step, so a failed start counts as done and step()
    // returns true at once.
    done_ = !impl_;
}

// Defined here, where Impl is complete, because destroying impl_ needs its full type.
SynthSteps::~SynthSteps() = default;

bool SynthSteps::step() {
    // Also the way out after an error: a Render that threw is not stepped again.
    if (done_) return true;
    try {
        done_ = impl_->step();
    } catch (const Error& e) {
        error_ = file_ + ": " + e.text;
        done_ = true;
    } catch (const json::exception& e) {
        error_ = file_ + ": " + e.what();
        done_ = true;
    }
    return done_;
}

void SynthSteps::take_into(AudioClip* clip) {
    // After a failure CLIP is left untouched, and so it is on a second call, when take() gives
    // null.
    if (!impl_ || !error_.empty()) return;
    if (std::shared_ptr<AudioClip> made = impl_->take()) {
        clip->channels = made->channels;
        clip->samples = std::move(made->samples);
    }
}

// Parses without rendering, so it is cheap enough to run up front. The limit on clip length is
// applied in Render's constructor and is not part of this check.
SynthCheck check_synthesis(std::string_view json_text, std::string_view file) {
    SynthCheck check;
    Song song;
    check.error = read_song(json_text, file, &song);
    check.loop = check.error.empty() && song.loop;
    return check;
}

}  // namespace eng
