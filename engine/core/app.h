#pragma once
// The frame loop. Per frame, in order:
//   fixed steps (0.02 s each from an accumulator of scaled time: none run while the time scale is 0),
//   input, interface events, component updates, routines, tweens, late update, rendering,
//   end of frame (deferred destruction, the preferences store's frame commit, the wall clock's tick).
// Engine modules (interface, tweens, renderer, audio, prefs) attach to phases with add_hook. One app per
// engine context (engine/core/context.h): a new run starts with no hooks.
#include <functional>
#include <vector>

namespace eng {

enum class Phase {
    FixedStep,  // after the components' fixed_update, each step
    Input,      // after pointer events are applied
    Events,     // interface event system
    Update,     // after component updates
    Routines,   // after routines
    Tweens,
    LateUpdate,
    Render,
    EndFrame,
    Count
};

class App {
public:
    using Hook = std::function<void()>;
    using HookId = int;

    HookId add_hook(Phase phase, Hook fn);
    void remove_hook(HookId id);
    // Called on application pause (true) and resume (false), after the components got it.
    HookId add_pause_listener(std::function<void(bool)> fn);
    // Hooks and pause listeners attached now.
    size_t hook_count() const { return hooks_.size() + pause_listeners_.size(); }

    // Runs one frame of `real_dt` real seconds (clamped to max_delta).
    void frame(double real_dt);
    // Application pause/resume, delivered to every active component, then to listeners.
    void set_paused(bool paused);
    bool paused() const { return paused_; }

    double max_delta = 1.0 / 3.0;  // longest frame the game sees (after a stall or a breakpoint)
    int max_fixed_steps = 16;
    bool headless = true;

private:
    struct Entry {
        HookId id;
        Phase phase;
        Hook fn;
    };
    void run(Phase p);
    std::vector<Entry> hooks_;
    std::vector<std::pair<HookId, std::function<void(bool)>>> pause_listeners_;
    HookId next_id_ = 1;
    double fixed_accumulator_ = 0;
    bool paused_ = false;
};

// The current context's app (engine/core/context.h).
App& app();

}  // namespace eng
