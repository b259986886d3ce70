#pragma once
// CabinetTurn: the heading of the cabinet under the player's finger, as the play panel turns it.
//
// A press remembers the point and the heading (and catches a cabinet still coasting). The gesture
// becomes a turn once the pointer is more than the tap slop away from the press point; from then on the
// heading follows the distance dragged from the press point, so the same path turns the cabinet by the
// same angle at any frame rate. The release keeps the turn's speed (measured over the last moments of the
// drag) and coasts to a rest where a box faces the camera: the rest is the box heading nearest to where
// the speed would carry it, reached on one closed-form curve (exponential approach), so coasting and
// settling are frame-rate independent too.
//
// Headings are degrees about the cabinet's vertical axis, not wrapped. The resting headings are those at
// which a box faces the camera (SetRests: the boxes' own headings, negated); without them every multiple
// of 360 / boxes is one.
#include <deque>
#include <vector>

class CabinetTurn {
public:
    static constexpr float kCoastSeconds = 0.25f;  // time constant of the coast and settle
    static constexpr float kSpeedWindow = 0.1f;    // seconds of drag the release speed is taken from
    static constexpr float kMaxSpeed = 1440;       // degrees per second a flick is capped at
    static constexpr float kRestTolerance = 0.1f;  // degrees from the rest at which it snaps there
    static constexpr float kStillSeconds =
        0.05f;  // a finger still this long before the release flicks nothing

    // Forgets any gesture and motion and stands at HEADING (the rests are kept).
    void Reset(float heading = 0);
    // The headings, in [0, 360), at which a box faces the camera; empty: multiples of 360 / boxes.
    void SetRests(std::vector<float> rests);
    // The resting heading nearest to HEADING.
    float NearestRestOf(float heading, int boxes) const;
    // The pointer went down at screen X.
    void Press(float x);
    // The pointer is held at screen X, DT seconds after the previous call. degreesPerPixel turns a
    // pixel of drag into degrees (negative: dragging right lowers the heading); slop is the distance
    // from the press point beyond which the gesture is a turn. True while the gesture is a turn.
    bool Hold(float x, float dt, float degreesPerPixel, float slop);
    // The pointer went up: a turn coasts to the nearest rest of a layer of BOXES; a tap settles any
    // motion it caught. Returns whether the gesture was a turn.
    bool Release(int boxes);
    // Ends the gesture without its speed (time-out, a panel, the win spin's end): settles to the
    // nearest rest.
    void Stop(int boxes);
    // Turns the cabinet on by DEGREES at once (the win sequence's steady spin); stops any coast.
    void Spin(float degrees);
    // Turns (animated) to TARGET from wherever the cabinet is, on the same curve as a coast.
    void TurnTo(float target);
    // Advances a coast or settle by DT seconds.
    void Update(float dt);

    float heading() const { return heading_; }
    const std::vector<float>& rests() const { return rests_; }
    // Where the cabinet comes to rest: the coast's target while moving, else the heading itself.
    float rest() const { return moving_ ? to_ : heading_; }
    bool pressed() const { return pressed_; }
    bool turning() const { return turning_; }
    bool moving() const { return moving_; }

    // The resting heading (a multiple of 360 / boxes) nearest to HEADING.
    static float NearestRest(float heading, int boxes);

private:
    struct Sample {
        float t, heading;
    };
    float heading_ = 0;
    bool pressed_ = false, turning_ = false, moving_ = false, releasedNow_ = false;
    float pressX_ = 0, pressHeading_ = 0;
    float clock_ = 0;             // seconds since the press
    std::deque<Sample> samples_;  // recent headings of the drag, for the release speed
    float from_ = 0, to_ = 0, elapsed_ = 0;
    std::vector<float> rests_;
};
