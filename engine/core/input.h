#pragma once
// Pointer input (the mouse acts as the touch pointer). Positions are screen pixels, origin bottom-left.
// Backends (window, automation driver) queue events; the frame loop applies at most one press or release
// per frame so that a press and release queued together are seen on separate frames.
// On a touch screen the first finger down is the pointer until it lifts; the others are only counted
// (Others: how many other fingers are down now), so a gesture can tell a pinch from a drag.
#include <deque>

#include "engine/core/math.h"

namespace eng {

struct PointerEvent {
    enum class Kind { Press, Move, Release, Others } kind;
    vec2 position{0};  // the pointer's (not read for Others)
    int others = 0;    // Others: fingers down besides the pointer
};

class Input {
public:
    void queue(const PointerEvent& e) { queue_.push_back(e); }
    // Applies queued events for this frame (called once at the start of each frame).
    void begin_frame();

    bool pointer_down() const { return down_; }  // pressed this frame
    bool pointer_held() const { return held_; }  // pressed now (including this frame)
    bool pointer_up() const { return up_; }      // released this frame
    vec2 pointer_position() const { return position_; }
    int touch_count() const { return (held_ || up_ ? 1 : 0) + others_; }
    // Fingers on the screen besides the pointer, at their most during this frame's events.
    int other_touches() const { return others_peak_; }
    bool has_pending() const { return !queue_.empty(); }

private:
    std::deque<PointerEvent> queue_;
    bool down_ = false, held_ = false, up_ = false;
    vec2 position_{0};
    int others_ = 0, others_peak_ = 0;
};

// The current context's input (engine/core/context.h).
Input& input();

// The screen (window framebuffer or headless size) in pixels; one per process, as the window is.
struct Screen {
    int width = 1080;
    int height = 1920;
    float dpi = 160;
    // The part clear of notches, rounded corners and the home indicator, as insets in pixels from each
    // edge: left, top, right, bottom (the window's, or the driver's `safe-area`). Interface objects
    // anchored to a point of the screen stay inside it (engine/ui/rect_transform.h).
    vec4 safe_insets{0};
};
Screen& screen();

}  // namespace eng
