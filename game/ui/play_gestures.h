#pragma once
// PlayGestures: what the pointer does on the play screen, one frame at a time, and the cabinet turn it
// drives.
//
// A press starts a gesture. Once the pointer is more than the slop from the press point the gesture is
// a turn: the cabinet's heading follows the distance dragged (CabinetTurn), and the gesture never picks
// or drops, even when the pointer comes back to the press point. A release ends the gesture: a turn
// coasts to rest with a box facing the camera; anything else is a tap, which the play panel handles by
// its input mode. Presses and holds that are not tracked (a tutorial step waiting for a tap) neither
// turn nor start a gesture, and their release is still a tap.
//
// The owner reads the pointer, calls Step every frame and Advance to move the cabinet on; it owns no
// scene object, so a test can feed it pointer frames directly.
#include "engine/core/math.h"
#include "game/ui/ui_play_turn.h"

namespace eng {
class Input;
}

// One frame of the primary pointer: went down, is held, went up (any may be true at once), its screen
// x, and the frame's seconds.
struct PointerFrame {
    bool down = false, held = false, up = false;
    float x = 0;
    float dt = 0;
    static PointerFrame From(const eng::Input& in, float dt);
};

// How a frame ends the gesture: not at all, as a tap, or as the end of a turn.
enum class Gesture { None, Tap, TurnEnd };

class PlayGestures {
public:
    CabinetTurn turn;            // the cabinet's heading under the finger, its coast and rest
    eng::vec2 mouseStartPos{0};  // the press point while a gesture runs (only x is used)
    eng::vec2 mouseEndPos{0};    // the pointer's latest point
    float rotateSpeed = 0;       // current turn speed (degrees per second / 50); the win spin's speed
    bool isBeginRotate = false;  // the current gesture is a turn (or the win sequence's spin)

    // One frame of pointer input. degreesPerPixel turns a pixel of drag into degrees; slop: the
    // distance from the press point beyond which the gesture is a turn; boxes: boxes per cabinet layer
    // (its rests); track: whether presses and holds count.
    Gesture Step(const PointerFrame& f, float degreesPerPixel, float slop, int boxes, bool track);
    // A finger held into a pause or the win lets go: the cabinet settles, no tap follows.
    void LetGo(int boxes);
    // Ends any turn or spin at once; the cabinet settles where a box faces the camera.
    void Stop(int boxes);
    // The win sequence's steady spin at `speed` (degrees per second / 50) until Stop.
    void Spin(float speed);
    // Moves the cabinet on by DT seconds: the win spin, or a coast or settle.
    void Advance(float dt);
};
