#pragma once
// Scene: the root objects, the update lists, the routine scheduler and the end-of-frame destroy queue.
//
// Lists are never changed while they are walked: components added during a pass act from the next pass,
// destroyed ones are marked and swept at the end of the frame.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/routine.h"

namespace eng {

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Root objects in order.
    const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }
    // A root object by name, or a path from a root ("Canvas/UI_Main"); active or not.
    GameObject* find(std::string_view path) const;

    // Frame phases, called by the App's loop.
    void run_fixed_update();
    void run_update();
    void run_late_update();
    void run_routines();
    void send_application_pause(bool paused);
    void end_frame();  // deferred destruction

    // Destroys every object at once (on_disable and on_destroy delivered), for restart and shutdown.
    void clear();

    // Routine scheduler (used by Component).
    RoutineId start_routine(Component* owner, Routine r);
    void stop_routine(RoutineId id);
    void stop_routines_of(const Component* owner);
    size_t routine_count() const;
    // Registered components, those destroyed or gone included until the end of the frame that finds them.
    size_t component_count() const { return components_.size(); }

    // Template instantiation support: while suspended, new components do not wake; resume_lifecycle
    // then delivers awake/on_enable for the whole tree, parents first.
    void suspend_lifecycle() { ++suspended_; }
    void resume_lifecycle(GameObject* root);

    // Internal hooks used by GameObject.
    void register_component(const std::shared_ptr<Component>& c);
    void add_root(std::shared_ptr<GameObject> obj, int index = -1);
    std::shared_ptr<GameObject> take_root(GameObject* obj);
    void queue_destroy(GameObject* obj);
    void queue_destroy(Component* c);
    bool lifecycle_suspended() const { return suspended_ > 0; }
    // Delivers the activation change of obj's subtree (awake / on_enable / on_disable).
    void refresh_activation(GameObject* obj);

private:
    struct RoutineEntry {
        RoutineId id;
        std::weak_ptr<Component> owner;
        const Component* owner_raw;
        Routine::Handle handle;
        bool dead = false;
    };
    bool resume_one(RoutineEntry& e);
    void kill(RoutineEntry& e);
    void sweep_routines();
    // Calls f on each live, awake, active and enabled component in creation order, but for the entries
    // marked with any of the `skip` bits.
    template <class F>
    void for_each_live(unsigned char skip, F&& f);

    // A registered component with what the passes know of it without reaching it: the phases its class
    // leaves to the base no-op (Component::no_phases_) and kStarted once start() ran.
    struct Entry {
        std::weak_ptr<Component> ref;
        const Component* raw = nullptr;  // to find the entry again after a callback
        unsigned char skip = 0;
    };
    static constexpr unsigned char kStarted = 8;

    std::vector<std::shared_ptr<GameObject>> roots_;
    std::vector<Entry> components_;  // creation order
    bool sweep_components_ = false;  // an entry is destroyed or expired: end_frame drops such entries
    std::vector<std::unique_ptr<RoutineEntry>> routines_;  // stable addresses while routines start routines
    std::vector<std::weak_ptr<GameObject>> destroy_queue_;
    std::vector<std::weak_ptr<Component>> destroy_component_queue_;
    RoutineId next_routine_id_ = 1;
    RoutineId running_routine_ = 0;
    int suspended_ = 0;
};

// The current context's scene (engine/core/context.h).
Scene& scene();

}  // namespace eng
