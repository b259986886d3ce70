#pragma once
// Frame time. Scaled time drives updates, fixed steps, routines' wait() and tweens; unscaled time drives
// wait_realtime() and anything that must run while the game is paused (time scale 0).

namespace eng {

struct Time {
    float delta = 0;             // scaled seconds of this frame
    float unscaled_delta = 0;    // real seconds of this frame
    float fixed_delta = 0.02f;   // seconds per fixed step
    float time_scale = 1;        // 0 stops scaled time
    double time = 0;             // scaled seconds since start
    double unscaled_time = 0;    // real seconds since start
    long long frame = 0;         // frames completed
    bool in_fixed_step = false;  // true while fixed updates run (delta reads fixed_delta then)
};

// The current context's frame time (engine/core/context.h).
Time& time();

}  // namespace eng
