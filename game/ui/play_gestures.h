#pragma once
// PlayGestures: what the pointer does on the play screen, one frame at a time, and the cabinet turn it
// drives.
//
// A press starts a gesture. Once the pointer is more than the slop from the press point the gesture is
// a turn: the cabinet's heading follows the distance dragged (CabinetTurn), and the gesture never picks
// or drops, even when the pointer comes back to the press point. A release ends the gesture: a turn
// stops where the finger let go; anything else is a tap, which the play panel handles by its input mode.
// A second finger on the screen cancels the gesture: the cabinet stops where it is, and nothing the
// fingers do until the pointer lifts turns, taps or ends a turn. Presses and holds that are not tracked
// (a tutorial step waiting for a tap) neither turn nor start a gesture, and their release is still a
// tap.
//
// The owner reads the pointer, calls Step every frame and Advance to move the cabinet on; it owns no
// scene object, so a test can feed it pointer frames directly.
#include "engine/core/math.h"
#include "game/ui/ui_play_turn.h"

namespace eng {
class Input;
}

// One frame of the primary pointer: went down, is held, went up (any may be true at once), its screen
// x, the frame's seconds, and how many other fingers are on the screen.
struct PointerFrame {
    bool down = false, held = false, up = false;
    float x = 0;
    float dt = 0;
    int others = 0;
    static PointerFrame From(const eng::Input& in, float dt);
};

// How a frame ends the gesture: not at all, as a tap, as the end of a turn, or as the lift of a
// gesture a second finger cancelled.
enum class Gesture { None, Tap, TurnEnd, Cancelled };

class PlayGestures {
public:
    CabinetTurn turn;            // the cabinet's heading under the finger
    eng::vec2 mouseStartPos{0};  // the press point while a gesture runs (only x is used)
    eng::vec2 mouseEndPos{0};    // the pointer's latest point
    float rotateSpeed = 0;       // current turn speed (degrees per second / 50); the win spin's speed
    bool isBeginRotate = false;  // the current gesture is a turn (or the win sequence's spin)

    // One frame of pointer input. degreesPerPixel turns a pixel of drag into degrees; slop: the
    // distance from the press point beyond which the gesture is a turn; track: whether presses and holds
    // count.
    Gesture Step(const PointerFrame& f, float degreesPerPixel, float slop, bool track);
    // A finger held into a pause or the win lets go: the cabinet stops, no tap follows.
    void LetGo();
    // Ends any turn or spin at once, where the cabinet is.
    void Stop();
    // The win sequence's steady spin at `speed` (degrees per second / 50) until Stop.
    void Spin(float speed);
    // Moves the cabinet on by DT seconds: the win spin, or the hint's eased turn.
    void Advance(float dt);

private:
    bool cancelled_ = false;  // a second finger cancelled the gesture; cleared when the pointer lifts
};
