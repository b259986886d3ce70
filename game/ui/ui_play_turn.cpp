/*
 * Turns a one-finger drag into a cabinet heading, and otherwise eases toward a target when Update
 * is called; a press cancels the easing, so the two never write heading_ together.
 */
#include "game/ui/ui_play_turn.h"

#include <algorithm>
#include <cmath>

void CabinetTurn::Reset(float heading) {
    // The rests are moved out first, because assigning a fresh object would clear them too.
    std::vector<float> rests = std::move(rests_);
    *this = CabinetTurn();
    rests_ = std::move(rests);
    heading_ = heading;
}

void CabinetTurn::SetRests(std::vector<float> rests) {
    rests_ = std::move(rests);
}

void CabinetTurn::Press(float x) {
    pressed_ = true;
    turning_ = false;
    moving_ = false;  // a finger on the cabinet stops the hint's turn where it is
    pressX_ = x;
    pressHeading_ = heading_;
}

bool CabinetTurn::Hold(float x, float degreesPerPixel, float slop) {
    if (!pressed_) return false;
    const float dx = x - pressX_;
    if (!turning_ && std::abs(dx) > slop) turning_ = true;
    // Measured from the press point, slop included: at -0.2 degrees per pixel, a 12 pixel drag
    // from 90 gives 87.6.
    if (turning_) heading_ = pressHeading_ + dx * degreesPerPixel;
    return turning_;
}

bool CabinetTurn::Release() {
    if (!pressed_) return false;
    const bool wasTurn = turning_;
    pressed_ = turning_ = false;
    return wasTurn;
}

void CabinetTurn::Stop() {
    pressed_ = turning_ = moving_ = false;
}

void CabinetTurn::Spin(float degrees) {
    moving_ = false;
    heading_ += degrees;
}

void CabinetTurn::TurnTo(float target) {
    from_ = heading_;
    to_ = target;
    elapsed_ = 0;
    moving_ = std::abs(to_ - from_) > kTurnToTolerance;
    if (!moving_) heading_ = to_;
}

void CabinetTurn::Update(float dt) {
    if (!moving_ || pressed_) return;
    elapsed_ += std::max(0.0f, dt);
    // Uses total elapsed time, so frame rate doesn't alter the path; the exponential never
    // arrives, hence the snap below.
    heading_ = to_ + (from_ - to_) * std::exp(-elapsed_ / kTurnToSeconds);
    if (std::abs(heading_ - to_) <= kTurnToTolerance) {
        heading_ = to_;
        moving_ = false;
    }
}
