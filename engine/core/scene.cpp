/*
 * Turns the object tree into ordered callbacks: passes over a registry of components call the
 * frame phases, activation changes become awake, on_enable and on_disable, and a scheduler resumes
 * coroutines whose wait is over. Destruction takes two steps: queue_destroy marks objects and
 * stops their routines at once, then end_frame delivers the callbacks, unlinks the objects and
 * sweeps the lists. The registry holds weak references, so an entry does not keep its component
 * alive. Routine frames belong to the scheduler: stopping one only sets a flag, and a later sweep
 * frees it.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace eng {

Scene::Scene() = default;
Scene::~Scene() {
    clear();
}

Scene& scene() {
    return context().scene();
}

// A root that matches by name but lacks the rest of the path does not end the search: with two
// roots named "Canvas", "Canvas/UI_Main" is tried in the second when the first has no such child.
GameObject* Scene::find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name() != head || r->is_destroyed()) continue;
        if (slash == std::string_view::npos) return r.get();
        if (GameObject* g = r->find(path.substr(slash + 1))) return g;
    }
    return nullptr;
}

void Scene::add_root(std::shared_ptr<GameObject> obj, int index) {
    // An index outside the list, such as the default -1, appends.
    if (index < 0 || index > static_cast<int>(roots_.size())) index = static_cast<int>(roots_.size());
    roots_.insert(roots_.begin() + index, std::move(obj));
}

std::shared_ptr<GameObject> Scene::take_root(GameObject* obj) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == obj; });
    if (it == roots_.end()) return nullptr;
    // Copied before the erase, so the object outlives its place in the list.
    auto sp = *it;
    roots_.erase(it);
    sweep_components_ = true;  // the caller may drop it, and its components with it
    return sp;
}

void Scene::register_component(const std::shared_ptr<Component>& c) {
    components_.push_back({c, c.get()});
}

// Activation: deliver awake/on_enable to components whose object became active in the hierarchy and
// on_disable to those whose object stopped being so. Snapshots guard against callbacks that change the
// tree while it is walked.
void Scene::refresh_activation(GameObject* obj) {
    if (!obj || obj->destroyed_) return;
    const bool now = obj->active_in_hierarchy();
    // Callbacks run only when the state differs from the cached one, so a repeated refresh does
    // nothing for this object but still visits its children.
    if (now != obj->in_hierarchy_cache_ && !lifecycle_suspended()) {
        // Stored before the callbacks, so a refresh started from one of them compares with the new
        // state.
        obj->in_hierarchy_cache_ = now;
        auto comps = obj->components_;
        for (auto& c : comps) {
            if (c->destroyed_) continue;
            if (now) {
                if (!obj->active_in_hierarchy()) break;  // a callback turned it off again
                if (!c->awoken_) {
                    // Set before the call, so a nested refresh cannot run awake() twice.
                    c->awoken_ = true;
                    c->awake();
                }
                if (c->enabled_ && !c->enable_called_ && obj->active_in_hierarchy()) {
                    c->enable_called_ = true;
                    c->on_enable();
                }
            } else {
                // Runs even for a component that was never enabled, since routines depend on the
                // object being active.
                stop_routines_of(c.get());
                if (c->enable_called_) {
                    c->enable_called_ = false;
                    c->on_disable();
                }
            }
        }
    } else if (lifecycle_suspended()) {
        // While suspended only the state is recorded; resume_lifecycle delivers the callbacks.
        obj->in_hierarchy_cache_ = now;
    }
    auto children = obj->transform_.children_;
    for (auto& child : children) refresh_activation(child.get());
}

void Scene::resume_lifecycle(GameObject* root) {
    // Suspends nest: only the call that brings the count to zero wakes anything, and only in the
    // tree under its root.
    if (suspended_ > 0) --suspended_;
    if (suspended_ > 0 || !root) return;
    // Objects built while suspended are marked with their current state; wake those that are active.
    struct Walker {
        static void wake(GameObject* o) {
            if (o->destroyed_) return;
            o->in_hierarchy_cache_ = o->active_in_hierarchy();
            if (o->in_hierarchy_cache_) {
                auto comps = o->components_;
                for (auto& c : comps) {
                    if (c->destroyed_) continue;
                    if (!c->awoken_) {
                        c->awoken_ = true;
                        c->awake();
                    }
                    if (c->enabled_ && !c->enable_called_ && o->active_in_hierarchy()) {
                        c->enable_called_ = true;
                        c->on_enable();
                    }
                }
            }
            // Read after this object's callbacks, so children they added are woken too; the copy
            // keeps the walk valid if later callbacks change the list.
            auto children = o->transform_.children_;
            for (auto& ch : children) wake(ch.get());
        }
    };
    Walker::wake(root);
}

template <class F>
void Scene::for_each_live(unsigned char skip, F&& f) {
    // The count is fixed here, so components registered by f wait for the next pass; the second
    // bound in the loop covers an f that clears the scene.
    const size_t n = components_.size();
    for (size_t i = 0; i < n && i < components_.size(); ++i) {
        // Tested before the lock, so a component that leaves this phase out costs only a bit test.
        if (components_[i].skip & skip) continue;
        auto c = components_[i].ref.lock();
        if (!c) {
            sweep_components_ = true;
            continue;
        }
        if (c->is_destroyed() || !c->awoken_) continue;
        if (!c->is_active_and_enabled()) continue;
        f(*c);
        // f may have registered components (entry i stays where it was) or cleared the scene.
        if (i < components_.size() && components_[i].raw == c.get())
            components_[i].skip |= static_cast<unsigned char>(c->no_phases_ | (c->started_ ? kStarted : 0));
    }
}

void Scene::run_fixed_update() {
    for_each_live(Component::kNoFixedUpdate, [](Component& c) {
        // Without this test a component could get a fixed update before run_update has called its
        // start().
        if (c.started_) c.fixed_update();
    });
}

void Scene::run_update() {
    // A separate pass, so the components it starts have all had start() before the first update()
    // of the frame. One registered by a start() is within the second pass's range but not started
    // yet, so it waits for the next frame.
    for_each_live(kStarted, [](Component& c) {
        if (!c.started_) {
            c.started_ = true;
            c.start();
        }
    });
    for_each_live(Component::kNoUpdate, [](Component& c) {
        if (c.started_ && c.is_active_and_enabled()) c.update();
    });
}

void Scene::run_late_update() {
    for_each_live(Component::kNoLateUpdate, [](Component& c) {
        if (c.started_) c.late_update();
    });
}

void Scene::send_application_pause(bool paused) {
    // A mask of 0 skips no entry, so components that have not started yet are told too.
    for_each_live(0, [paused](Component& c) { c.on_application_pause(paused); });
}

// ---------------------------------------------------------------------------------------------------------
// Destruction

void Scene::queue_destroy(GameObject* obj) {
    // Mark the subtree at once: Ref<> yields nullptr and its routines stop now; callbacks come at the end
    // of the frame.
    struct Mark {
        static void run(Scene& s, GameObject* o) {
            // Only the object is marked. Its components keep destroyed_ false, because end_frame
            // reads that flag to decide whether on_destroy is still due.
            o->destroyed_ = true;
            for (auto& c : o->components_) s.stop_routines_of(c.get());
            for (auto& ch : o->transform_.children_) run(s, ch.get());
        }
    };
    Mark::run(*this, obj);
    destroy_queue_.push_back(obj->weak_from_this());
    sweep_components_ = true;
}

void Scene::queue_destroy(Component* c) {
    stop_routines_of(c);
    destroy_component_queue_.push_back(c->weak_from_this());
    c->destroyed_ = true;
    sweep_components_ = true;
}

void Scene::end_frame() {
    // Callbacks may destroy more objects; loop until nothing is pending.
    for (int guard = 0; guard < 64 && (!destroy_queue_.empty() || !destroy_component_queue_.empty());
         ++guard) {
        // Moved out first, so what the callbacks destroy goes into an empty queue and is handled
        // in the next round. After 64 rounds the rest stays queued for the next call.
        auto comps = std::move(destroy_component_queue_);
        destroy_component_queue_.clear();
        for (auto& wc : comps) {
            auto c = wc.lock();
            if (!c || !c->owner_) continue;
            if (c->enable_called_) {
                c->enable_called_ = false;
                c->on_disable();
            }
            // A component that never woke gets no on_destroy.
            if (c->awoken_) c->on_destroy();
            auto& list = c->owner_->components_;
            list.erase(std::remove(list.begin(), list.end(), c), list.end());
        }

        auto objs = std::move(destroy_queue_);
        destroy_queue_.clear();
        for (auto& wo : objs) {
            auto o = wo.lock();
            if (!o) continue;
            struct Tear {
                static void run(Scene& s, GameObject* g) {
                    auto comps = g->components_;
                    for (auto& c : comps) {
                        s.stop_routines_of(c.get());
                        if (c->enable_called_) {
                            c->enable_called_ = false;
                            c->on_disable();
                        }
                        // The flag set below keeps this to one call when an object is reached
                        // twice, once through a queued parent and once through its own entry.
                        if (c->awoken_ && !c->destroyed_) c->on_destroy();
                        c->destroyed_ = true;
                    }
                    auto children = g->transform_.children_;
                    for (auto& ch : children) run(s, ch.get());
                }
            };
            Tear::run(*this, o.get());
            // The local o keeps the object alive while it is taken out of its parent's list or the
            // roots.
            if (Transform* p = o->transform_.parent_) {
                auto& sib = p->children_;
                sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
                o->transform_.parent_ = nullptr;
            } else {
                take_root(o.get());
            }
        }
    }
    // Only after a destroy request or a pass that met a component gone, not every frame.
    if (sweep_components_) {
        sweep_components_ = false;
        // remove_if keeps the order of the remaining entries, so passes stay in creation order.
        components_.erase(std::remove_if(components_.begin(), components_.end(),
                                         [](const Entry& e) {
                                             auto c = e.ref.lock();
                                             return !c || c->destroyed_;
                                         }),
                          components_.end());
    }
    sweep_routines();
}

void Scene::clear() {
    // queue_destroy only marks and queues, so roots_ can be walked directly. The lists are emptied
    // after end_frame, because its callbacks and unlinking still need them.
    for (auto& r : roots_)
        if (!r->destroyed_) queue_destroy(r.get());
    end_frame();
    roots_.clear();
    components_.clear();
    for (auto& e : routines_) kill(*e);
    sweep_routines();
}

// ---------------------------------------------------------------------------------------------------------
// Routines

RoutineId Scene::start_routine(Component* owner, Routine r) {
    // Takes the frame out of r, whose destructor would otherwise destroy it on return.
    Routine::Handle h = r.release();
    if (!h) return 0;
    auto e = std::make_unique<RoutineEntry>();
    e->id = next_routine_id_++;
    e->owner = owner->weak_from_this();
    e->owner_raw = owner;
    e->handle = h;
    const RoutineId id = e->id;
    RoutineEntry* raw = e.get();
    // Listed before the first resume, so a routine that stops itself in its opening stretch is
    // found. The entry is on the heap, so raw stays valid if that stretch starts more routines and
    // the vector grows.
    routines_.push_back(std::move(e));
    resume_one(*raw);
    return id;
}

bool Scene::resume_one(RoutineEntry& e) {
    // Resumes nest when a routine starts another, so the outer id is put back afterwards.
    const RoutineId prev = running_routine_;
    running_routine_ = e.id;
    Routine::Handle h = e.handle;
    // Clears the finished wait; a routine that suspends without setting a new one is resumed on
    // the next pass.
    h.promise().wait = Routine::WaitKind::None;
    h.resume();
    running_routine_ = prev;
    // The final suspend keeps a finished frame in existence, so done() can be asked here and the
    // sweep frees it.
    if (h.done()) e.dead = true;
    return !e.dead;
}

void Scene::kill(RoutineEntry& e) {
    // Only marks: callers may be walking routines_, or be inside the very frame being stopped.
    e.dead = true;
}

void Scene::stop_routine(RoutineId id) {
    for (auto& e : routines_)
        if (e->id == id) kill(*e);
}

void Scene::stop_routines_of(const Component* owner) {
    for (auto& e : routines_)
        if (e->owner_raw == owner) kill(*e);
}

size_t Scene::routine_count() const {
    size_t n = 0;
    for (auto& e : routines_) n += e->dead ? 0 : 1;
    return n;
}

void Scene::run_routines() {
    const Time& t = time();
    // Routines started during this pass have already run to their first co_await and are looked at
    // from the next pass.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry* e = routines_[i].get();
        if (e->dead) continue;
        auto owner = e->owner.lock();
        // Asks whether the object is active, not whether the component is enabled.
        if (!owner || owner->is_destroyed() || !owner->game_object()->active_in_hierarchy()) {
            kill(*e);
            continue;
        }
        auto& p = e->handle.promise();
        bool ready = false;
        switch (p.wait) {
            case Routine::WaitKind::None:
                ready = true;
                break;
            case Routine::WaitKind::NextFrame:
                // A wait set on frame 10 is not ready while the count is 10, and is from 11.
                ready = t.frame > p.set_frame;
                break;
            case Routine::WaitKind::Scaled:
                // The tolerance absorbs rounding in the summed clock: a wait until 2.0 ends at
                // 1.9999999 instead of one frame later.
                ready = t.time + 1e-6 >= p.until_time;
                break;
            case Routine::WaitKind::Realtime:
                ready = t.unscaled_time + 1e-6 >= p.until_time;
                break;
            case Routine::WaitKind::Until:
                // An empty predicate counts as true, so it cannot block forever.
                ready = !p.until || p.until();
                break;
        }
        // The predicate may itself have stopped this routine, so dead is checked again.
        if (ready && !e->dead) resume_one(*e);
    }
    sweep_routines();
}

void Scene::sweep_routines() {
    // Never destroy the frame of the routine that is running right now (it stopped itself).
    auto it = std::remove_if(routines_.begin(), routines_.end(), [&](const std::unique_ptr<RoutineEntry>& e) {
        if (!e->dead || e->id == running_routine_) return false;
        e->handle.destroy();
        return true;
    });
    routines_.erase(it, routines_.end());
}

}  // namespace eng
