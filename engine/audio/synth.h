#pragma once
// The synthesiser: turns a note description (JSON) into a mono AudioClip. Same text, same samples.
//
// Format (every key optional unless marked):
//   {
//     "tempo": 120,            beats per minute
//     "length": 32,            clip length in beats (default: until the last sound has died away)
//     "loop": false,           with "length": sound past the end wraps to the start, so the clip loops
//                              without a seam
//     "peak_db": -3,           scale the result so its peak sits at this level (dBFS)
//     "gain": 1,               master gain, applied when there is no "peak_db"
//     "instruments": {         required; name -> instrument
//       "bell": {
//         "wave": "sine",      sine | triangle | square | saw | noise
//         "partials": [[1, 1], [4, 0.3, 0.2]],  frequency ratio, amplitude, optional decay seconds
//         "attack": 0.005, "decay": 0.2, "sustain": 0.5, "release": 0.1,   seconds; sustain is a level
//         "gain": 1,
//         "slide": 12, "slide_time": 0.1,       pitch glide in semitones over that time (default: the note)
//         "vibrato": {"rate": 5, "depth": 0.2, "delay": 0.1},   Hz, semitones, seconds
//         "filter": {"type": "lowpass", "cutoff": 2000, "cutoff_end": 500, "sweep_time": 0.3, "q": 0.7},
//                              lowpass | highpass | bandpass; cutoff glides to cutoff_end over sweep_time
//         "voices": 1, "detune": 0   unison copies spread over +-detune cents
//       }
//     },
//     "tracks": [ {            required
//       "instrument": "bell",  required
//       "notes": "C5 E5:0.5 G5@0.6 r C4+E4+G4:2 |",  required; a string or a list of strings
//       "gain": 1, "velocity": 0.8, "gate": 1, "transpose": 0, "start": 0, "repeat": 1,
//       "echo": {"time": 0.75, "feedback": 0.3, "mix": 0.3}   time in beats
//     } ]
//   }
// A note token is PITCH[:BEATS][@VELOCITY]. PITCH is a name with octave ("C5", "F#4", "Bb3"), several joined
// by "+" for a chord, or "r" for a rest. BEATS may be a fraction ("1/3") and carries over to the following
// notes of the track until changed (it starts at 1). VELOCITY (0..1) applies to that note only. "|" marks
// a bar and is ignored. "gate" is the part of each note's beats that is held before the release.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"

namespace eng {

struct SynthResult {
    ClipPtr clip;       // null on error
    std::string error;  // "FILE: line L, column C: ..." or "FILE: tracks[1].notes token 7 \"H5\": ..."
};

// FILE names the source in error messages; CLIP_NAME becomes the clip's name.
SynthResult synthesise(std::string_view json_text, std::string_view file, std::string clip_name);

// The same into an existing clip (its samples and channels; the name stays): what a worker thread does
// for a clip handed out before its samples. The error text, empty on success. CANCEL, when given and set
// (the process is ending), stops the work between notes with the error "FILE: cancelled".
std::string synthesise_into(std::string_view json_text, std::string_view file, AudioClip* clip,
                            const std::atomic<bool>* cancel = nullptr);

// The same made in slices, for a caller without threads (the browser), which spreads a clip over frames:
// each step() renders a few thousand samples. The samples are those synthesise makes.
class SynthSteps {
public:
    // Reads the description; a bad one leaves error() set and the steps done.
    SynthSteps(std::string_view json_text, std::string_view file, std::string clip_name);
    ~SynthSteps();
    SynthSteps(const SynthSteps&) = delete;
    SynthSteps& operator=(const SynthSteps&) = delete;

    // One slice; true once the clip is made or has failed (then error() says why).
    bool step();
    const std::string& error() const { return error_; }
    bool done() const { return done_; }
    // The made clip's samples and channels into CLIP (its name stays); after step() returned true.
    void take_into(AudioClip* clip);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
    std::string file_, error_;
    bool done_ = false;
};

// Reads a description without rendering it (fast): the error synthesise would report (empty when none)
// and whether the clip loops (music does, sounds do not).
struct SynthCheck {
    std::string error;
    bool loop = false;
};
SynthCheck check_synthesis(std::string_view json_text, std::string_view file);

}  // namespace eng
