#include "game/ui/ui_play_turn.h"

#include <algorithm>
#include <cmath>

void CabinetTurn::Reset(float heading) {
    std::vector<float> rests = std::move(rests_);
    *this = CabinetTurn();
    rests_ = std::move(rests);
    heading_ = heading;
}

void CabinetTurn::SetRests(std::vector<float> rests) {
    rests_ = std::move(rests);
}

float CabinetTurn::NearestRestOf(float heading, int boxes) const {
    if (rests_.empty()) return NearestRest(heading, boxes);
    const float turns = std::floor(heading / 360.0f) * 360.0f;
    float best = heading, bestDist = 1e30f;
    for (float r : rests_)
        for (float k : {-360.0f, 0.0f, 360.0f}) {
            const float h = turns + r + k;
            if (std::abs(h - heading) < bestDist) {
                bestDist = std::abs(h - heading);
                best = h;
            }
        }
    return best;
}

void CabinetTurn::Press(float x) {
    pressed_ = true;
    turning_ = false;
    moving_ = false;  // a finger on a coasting cabinet stops it where it is
    pressX_ = x;
    pressHeading_ = heading_;
    clock_ = 0;
    samples_.clear();
    samples_.push_back({0, heading_});
}

bool CabinetTurn::Hold(float x, float dt, float degreesPerPixel, float slop) {
    if (!pressed_) return false;
    clock_ += std::max(0.0f, dt);
    const float dx = x - pressX_;
    if (!turning_ && std::abs(dx) > slop) turning_ = true;
    if (turning_) heading_ = pressHeading_ + dx * degreesPerPixel;
    samples_.push_back({clock_, heading_});
    // Enough history for the release speed: the window before the last movement, and the still time.
    while (samples_.size() > 2 && samples_[1].t < clock_ - kSpeedWindow - kStillSeconds - 0.05f)
        samples_.pop_front();
    return turning_;
}

bool CabinetTurn::Release(int boxes) {
    if (!pressed_) return false;
    const bool wasTurn = turning_;
    pressed_ = turning_ = false;
    float speed = 0;
    if (wasTurn && samples_.size() >= 2) {
        // The speed of the drag's last moments, up to its last movement: the frame that carries the
        // release adds no movement, and how long it lasts depends on the frame rate.
        int end = static_cast<int>(samples_.size()) - 1;
        while (end > 0 && samples_[end].heading == samples_[end - 1].heading) --end;
        const Sample& last = samples_[end];
        if (end > 0 && clock_ - last.t <= kStillSeconds) {
            const float start = last.t - kSpeedWindow - 1e-5f;
            int first = end;
            while (first > 0 && samples_[first - 1].t >= start) --first;
            if (first > 0 && samples_[first].t > start + 1e-4f) --first;  // span the whole window
            const Sample& a = samples_[first];
            if (last.t - a.t > 1e-6f) speed = (last.heading - a.heading) / (last.t - a.t);
        }
        speed = std::clamp(speed, -kMaxSpeed, kMaxSpeed);
    }
    samples_.clear();
    TurnTo(NearestRestOf(heading_ + speed * kCoastSeconds, boxes));
    releasedNow_ = true;  // the release frame's time went to the drag; the coast starts after it
    return wasTurn;
}

void CabinetTurn::Stop(int boxes) {
    pressed_ = turning_ = false;
    samples_.clear();
    TurnTo(NearestRestOf(heading_, boxes));
}

void CabinetTurn::Spin(float degrees) {
    moving_ = false;
    heading_ += degrees;
}

void CabinetTurn::TurnTo(float target) {
    releasedNow_ = false;
    from_ = heading_;
    to_ = target;
    elapsed_ = 0;
    moving_ = std::abs(to_ - from_) > kRestTolerance;
    if (!moving_) heading_ = to_;
}

void CabinetTurn::Update(float dt) {
    if (!moving_ || pressed_) return;
    if (releasedNow_) {
        releasedNow_ = false;
        return;
    }
    elapsed_ += std::max(0.0f, dt);
    heading_ = to_ + (from_ - to_) * std::exp(-elapsed_ / kCoastSeconds);
    if (std::abs(heading_ - to_) <= kRestTolerance) {
        heading_ = to_;
        moving_ = false;
    }
}

float CabinetTurn::NearestRest(float heading, int boxes) {
    if (boxes <= 0) return heading;
    const float step = 360.0f / static_cast<float>(boxes);
    return std::round(heading / step) * step;
}
