#pragma once
// CabinetTurn: the heading of the cabinet under the player's finger, as the play panel turns it.
//
// A press remembers the point and the heading. The gesture becomes a turn once the pointer is more than
// the tap slop away from the press point; from then on the heading follows the distance dragged from the
// press point, so the same path turns the cabinet by the same angle at any frame rate. There is no
// inertia: the cabinet stands still whenever the finger does, and a release stops it where it is.
//
// Apart from the finger, only the game turns the cabinet: the win sequence's steady spin (Spin) and the
// hint booster's turn to the goods it shows (TurnTo, an eased turn that a press cuts short).
//
// Headings are degrees about the cabinet's vertical axis, not wrapped. The rests are the headings at
// which a box faces the camera (the boxes' own headings, negated); the hint chooses among them.
#include <vector>

class CabinetTurn {
public:
    static constexpr float kTurnToSeconds = 0.25f;   // time constant of the hint's eased turn
    static constexpr float kTurnToTolerance = 0.1f;  // degrees from the target at which the turn ends

    // Forgets any gesture and motion and stands at HEADING (the rests are kept).
    void Reset(float heading = 0);
    // The headings, in [0, 360), at which a box faces the camera.
    void SetRests(std::vector<float> rests);
    // The pointer went down at screen X.
    void Press(float x);
    // The pointer is held at screen X. degreesPerPixel turns a pixel of drag into degrees (negative:
    // dragging right lowers the heading); slop is the distance from the press point beyond which the
    // gesture is a turn. True while the gesture is a turn.
    bool Hold(float x, float degreesPerPixel, float slop);
    // The pointer went up: the cabinet stays where the finger left it. Returns whether it was a turn.
    bool Release();
    // Ends the gesture and any eased turn where the cabinet is (time-out, a panel, the win spin's end).
    void Stop();
    // Turns the cabinet on by DEGREES at once (the win sequence's steady spin).
    void Spin(float degrees);
    // Turns (eased) to TARGET from wherever the cabinet is; a press stops it.
    void TurnTo(float target);
    // Advances an eased turn by DT seconds.
    void Update(float dt);

    float heading() const { return heading_; }
    const std::vector<float>& rests() const { return rests_; }
    // Where the cabinet ends up: an eased turn's target while it runs, else the heading itself.
    float rest() const { return moving_ ? to_ : heading_; }
    bool pressed() const { return pressed_; }
    bool turning() const { return turning_; }
    bool moving() const { return moving_; }

private:
    float heading_ = 0;
    bool pressed_ = false, turning_ = false, moving_ = false;
    float pressX_ = 0, pressHeading_ = 0;
    float from_ = 0, to_ = 0, elapsed_ = 0;
    std::vector<float> rests_;
};
