#include "game/ui/play_gestures.h"

#include "engine/core/input.h"

PointerFrame PointerFrame::From(const eng::Input& in, float dt) {
    PointerFrame f;
    f.down = in.pointer_down();
    f.held = in.pointer_held();
    f.up = in.pointer_up();
    f.x = in.pointer_position().x;
    f.dt = dt;
    f.others = in.other_touches();
    return f;
}

Gesture PlayGestures::Step(const PointerFrame& f, float degreesPerPixel, float slop, bool track) {
    if (f.down) cancelled_ = false;
    if (f.down && track) {
        mouseStartPos = {f.x, 0};
        mouseEndPos = mouseStartPos;
        isBeginRotate = false;
        rotateSpeed = 0;
        turn.Press(f.x);
    }
    // A second finger (a pinch, a palm) is not a turn: the gesture ends where the cabinet is.
    if (f.others > 0 && (f.held || f.up) && !cancelled_) {
        cancelled_ = true;
        turn.Release();
        isBeginRotate = false;
        rotateSpeed = 0;
        mouseStartPos = mouseEndPos = eng::vec2(0);
    }
    if (cancelled_) {
        if (!f.up) return Gesture::None;
        cancelled_ = false;
        return Gesture::Cancelled;
    }
    // The release frame still moves the cabinet to where the finger left it.
    if ((f.held || f.up) && track && turn.pressed()) {
        const float before = turn.heading();
        mouseEndPos = {f.x, 0};
        isBeginRotate = turn.Hold(f.x, degreesPerPixel, slop);
        rotateSpeed = f.dt > 0 ? (turn.heading() - before) / (f.dt * 50) : 0;
    }
    if (!f.up) return Gesture::None;
    const bool wasTurn = turn.pressed() && turn.Release();
    // A release always ends a turn, and a turn never picks or drops.
    if (wasTurn || isBeginRotate) {
        isBeginRotate = false;
        rotateSpeed = 0;
        mouseStartPos = mouseEndPos = eng::vec2(0);
        return Gesture::TurnEnd;
    }
    return Gesture::Tap;
}

void PlayGestures::LetGo() {
    if (turn.pressed()) turn.Stop();
}

void PlayGestures::Stop() {
    isBeginRotate = false;
    rotateSpeed = 0;
    mouseStartPos = eng::vec2(0);
    mouseEndPos = eng::vec2(0);
    turn.Stop();
}

void PlayGestures::Spin(float speed) {
    isBeginRotate = true;
    rotateSpeed = speed;
}

void PlayGestures::Advance(float dt) {
    if (isBeginRotate && !turn.pressed())
        turn.Spin(dt * rotateSpeed * 50);  // the win sequence's spin
    else
        turn.Update(dt);
}
