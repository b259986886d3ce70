#pragma once
// The level's particle moments, drawn on the play panel's particle layer (channel "play"): a spray of
// sparks from a box whose three goods match, and confetti over the cabinet while it turns after a win.
// Visual only: no sound, haptic or state of the level changes here, and with no layer (tests, other
// panels) or under reduced motion nothing is drawn.
#include "engine/core/math.h"

class TM_Box;

namespace match_fx {

inline constexpr const char* kChannel = "play";

// Sparks from the box's screen position; returns the particles started.
int MatchBurst(const TM_Box& box);
// Confetti falling from above the screen's top edge across its width; returns the particles started.
int WinConfetti();

}  // namespace match_fx
