#include "engine/core/input.h"

#include <algorithm>

#include "engine/core/context.h"

namespace eng {

void Input::begin_frame() {
    down_ = false;
    up_ = false;
    others_peak_ = others_;
    // Moves are applied until the first press or release, which ends this frame's events.
    while (!queue_.empty()) {
        PointerEvent e = queue_.front();
        queue_.pop_front();
        if (e.kind == PointerEvent::Kind::Others) {
            // A finger that touches and lifts between two frames still counts in this one.
            others_ = std::max(0, e.others);
            others_peak_ = std::max(others_peak_, others_);
            continue;
        }
        position_ = e.position;
        if (e.kind == PointerEvent::Kind::Press) {
            if (!held_) down_ = true;
            held_ = true;
            break;
        }
        if (e.kind == PointerEvent::Kind::Release) {
            if (held_) up_ = true;
            held_ = false;
            break;
        }
    }
}

Input& input() {
    return context().input();
}

Screen& screen() {
    static Screen s;
    return s;
}

}  // namespace eng
