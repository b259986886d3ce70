/*
 * Drives one frame of the engine: it sets the time values, runs as many fixed steps as the scaled
 * time allows, then takes the scene and the registered hooks through the phases in a set order. In
 * the update, routine and late update stages the scene goes first and the hooks of that phase
 * follow.
 */
#include "engine/core/app.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/context.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace eng {

App& app() {
    return context().app();
}

// Hooks and pause listeners draw ids from the same counter, so an id names one entry across both
// lists and remove_hook can search both.
App::HookId App::add_hook(Phase phase, Hook fn) {
    hooks_.push_back({next_id_, phase, std::move(fn)});
    return next_id_++;
}

App::HookId App::add_pause_listener(std::function<void(bool)> fn) {
    pause_listeners_.emplace_back(next_id_, std::move(fn));
    return next_id_++;
}

void App::remove_hook(HookId id) {
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [&](const Entry& e) { return e.id == id; }),
                 hooks_.end());
    pause_listeners_.erase(std::remove_if(pause_listeners_.begin(), pause_listeners_.end(),
                                          [&](const auto& e) { return e.first == id; }),
                           pause_listeners_.end());
}

void App::run(Phase p) {
    // Copy: a hook may add or remove hooks.
    std::vector<Hook> fns;
    // Hooks of a phase run in the order they were added. One removed during the phase still runs
    // this time.
    for (auto& e : hooks_)
        if (e.phase == p) fns.push_back(e.fn);
    for (auto& f : fns) f();
}

void App::frame(double real_dt) {
    Time& t = time();
    real_dt = std::clamp(real_dt, 0.0, max_delta);
    t.unscaled_delta = static_cast<float>(real_dt);
    t.delta = static_cast<float>(real_dt * t.time_scale);
    t.unscaled_time += real_dt;

    Scene& s = scene();
    fixed_accumulator_ += t.delta;
    int steps = 0;
    const float frame_delta = t.delta;
    // Whatever is left carries over: with a fixed step of 0.02, a 0.05 frame runs two steps and
    // keeps 0.01. The small tolerance stops rounding from delaying a step that is due.
    while (fixed_accumulator_ + 1e-9 >= t.fixed_delta && steps < max_fixed_steps) {
        fixed_accumulator_ -= t.fixed_delta;
        ++steps;
        t.in_fixed_step = true;
        t.delta = t.fixed_delta;
        s.run_fixed_update();
        run(Phase::FixedStep);
        t.in_fixed_step = false;
        t.delta = frame_delta;
    }
    if (steps == max_fixed_steps) fixed_accumulator_ = 0;  // drop what cannot be caught up
    // Advances after the fixed steps, so they still see the previous frame's scaled time.
    t.time += t.delta;

    input().begin_frame();
    run(Phase::Input);
    run(Phase::Events);
    s.run_update();
    run(Phase::Update);
    s.run_routines();
    run(Phase::Routines);
    run(Phase::Tweens);
    s.run_late_update();
    run(Phase::LateUpdate);
    run(Phase::Render);
    s.end_frame();
    run(Phase::EndFrame);
    clock().tick(real_dt);
    ++t.frame;
}

void App::set_paused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    scene().send_application_pause(paused);
    // Copied so that a listener may add or remove listeners while being called.
    auto listeners = pause_listeners_;
    for (auto& l : listeners) l.second(paused);
}

}  // namespace eng
