/*
 * Keeps a component's callbacks in step with its enabled flag and its owner's state, and hands its
 * routines to the scene. set_enabled delivers awake, on_enable and on_disable; the invoke calls
 * wrap a function in a coroutine and go through start_routine, which refuses an inactive or
 * destroyed owner.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace eng {

// Needs the owner set by GameObject::attach, so a component's constructor cannot call it.
Transform& Component::transform() const {
    return owner_->transform();
}
const std::string& Component::name() const {
    return owner_->name();
}

bool Component::is_destroyed() const {
    return destroyed_ || (owner_ && owner_->is_destroyed());
}

bool Component::is_active_and_enabled() const {
    return enabled_ && !is_destroyed() && owner_ && owner_->active_in_hierarchy();
}

void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // With the owner inactive or the lifecycle suspended only the flag changes, and no callback
    // runs here.
    if (!owner_ || !owner_->active_in_hierarchy() || is_destroyed() || scene().lifecycle_suspended()) return;
    if (on && !enable_called_) {
        if (!awoken_) {
            awoken_ = true;
            awake();
        }
        // Set before the call, so set_enabled(false) inside on_enable is matched by on_disable.
        enable_called_ = true;
        on_enable();
    } else if (!on && enable_called_) {
        enable_called_ = false;
        on_disable();
    }
}

RoutineId Component::start_routine(Routine r) {
    if (!owner_ || !owner_->active_in_hierarchy() || is_destroyed()) {
        log_warning("start_routine on inactive object '" + (owner_ ? owner_->name() : std::string("?")) +
                    "': the routine does not start");
        return 0;
    }
    return scene().start_routine(this, std::move(r));
}

void Component::stop_routine(RoutineId id) {
    scene().stop_routine(id);
}
void Component::stop_all_routines() {
    scene().stop_routines_of(this);
}

namespace {
// fn is taken by value: the coroutine outlives the call that made it, and a reference would
// dangle.
Routine delayed(double seconds, bool realtime, std::function<void()> fn) {
    if (realtime)
        co_await wait_realtime(seconds);
    else
        co_await wait(seconds);
    fn();
}
}  // namespace

RoutineId Component::invoke(double seconds, std::function<void()> fn) {
    return start_routine(delayed(seconds, false, std::move(fn)));
}

RoutineId Component::invoke_realtime(double seconds, std::function<void()> fn) {
    return start_routine(delayed(seconds, true, std::move(fn)));
}

}  // namespace eng
