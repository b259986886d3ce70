#pragma once
// Component: behaviour attached to a GameObject.
//
// Lifecycle, in the order game code relies on:
//   on_attach()             once, when the component is added to its object, active or not: it is owned
//                           by then, so a class-level Ref to it can be set here (not in a constructor)
//   awake()                 once, when the object is first active in the hierarchy (at creation if it is)
//   on_enable()/on_disable() whenever the component becomes active and enabled, or stops being so
//   start()                 once, before the component's first update() (on the frame after creation
//                           when created during a frame)
//   update()                every frame; fixed_update() every fixed step (late_update() likewise)
//                           The base versions do nothing and tell the scene so: a class that does not
//                           override one is not called for it again (an override never calls them)
//   on_application_pause(b) on pause (true) and resume (false)
//   on_destroy()            once, when the object or component is destroyed (if awake ran)
// Components update in creation order. Routines and delayed calls belong to the component and end when
// its object becomes inactive in the hierarchy or is destroyed.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/routine.h"

namespace eng {

class GameObject;
class Transform;

class Component : public std::enable_shared_from_this<Component> {
public:
    virtual ~Component() = default;

    GameObject* game_object() const { return owner_; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    // Enabled and on an object active in the hierarchy.
    bool is_active_and_enabled() const;
    // True once the component or its object has been destroyed (or destruction requested).
    bool is_destroyed() const;

    // Routines. start_routine runs the routine up to its first co_await. On an inactive object it does
    // not start (returns 0) and logs a warning, as the routine could never be resumed.
    RoutineId start_routine(Routine r);
    void stop_routine(RoutineId id);
    void stop_all_routines();
    // Calls fn after `seconds` of scaled time (or real time), under the same rule as routines.
    RoutineId invoke(double seconds, std::function<void()> fn);
    RoutineId invoke_realtime(double seconds, std::function<void()> fn);

    std::shared_ptr<Component> shared_handle() { return shared_from_this(); }

protected:
    virtual void on_attach() {}
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void on_disable() {}
    virtual void start() {}
    virtual void update() { no_phases_ |= kNoUpdate; }
    virtual void fixed_update() { no_phases_ |= kNoFixedUpdate; }
    virtual void late_update() { no_phases_ |= kNoLateUpdate; }
    virtual void on_application_pause(bool paused) {}
    virtual void on_destroy() {}

private:
    friend class GameObject;
    friend class Scene;
    // Per-frame phases the component's class leaves to the base no-op (the scene skips them).
    static constexpr unsigned char kNoFixedUpdate = 1, kNoUpdate = 2, kNoLateUpdate = 4;
    unsigned char no_phases_ = 0;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enable_called_ = false;  // on_enable delivered and not yet matched by on_disable
    bool destroyed_ = false;
    long long created_frame_ = 0;
};

}  // namespace eng
