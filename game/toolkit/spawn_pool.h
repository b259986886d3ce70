#pragma once
// SpawnPool: the pooling package. One scene component that owns every pooled object, with one sub-pool
// (PrefabPool) per template object, keyed by the template's name.
//
// Spawning hands out a returned instance when one is left, else clones the template. Every instance,
// new or reused, is re-initialised the same way before it is handed out: the template's name and local
// transform, parented under the pool, then activated (on_enable runs), then PoolListener::OnSpawned on
// each of its components. Returning deactivates the instance (routines and delayed calls stop) and
// parents it back under the pool. Instances are held by Ref<>, so one destroyed by anyone else simply
// drops out of its sub-pool and is never handed out again.
//
// Culling: while a sub-pool with cull_despawned holds more than cull_above instances in total, returned
// ones are destroyed, at most cull_max_per_pass every cull_delay seconds (scaled time).
// Limits: with limit_instances a sub-pool never holds more than limit_amount instances; a spawn beyond it
// is refused, or with limit_fifo takes back the oldest spawned instance first.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

// Implemented by components that keep state a plain re-activation does not reset.
class PoolListener {
public:
    virtual ~PoolListener() = default;
    virtual void OnSpawned() {}    // handed out (after on_enable)
    virtual void OnDespawned() {}  // returned (before it is deactivated)
};

// One template's sub-pool: its options and its instances.
class PrefabPool {
public:
    explicit PrefabPool(eng::GameObject* prefab = nullptr);

    eng::Ref<eng::GameObject> prefab;  // the template object (never handed out itself)
    int preload_amount = 1;            // instances created up front
    bool limit_instances = false;      // cap the total at limit_amount
    bool limit_fifo = false;           // at the cap, take back the oldest spawned instance
    int limit_amount = 100;            // the cap
    bool cull_despawned = false;       // destroy surplus returned instances
    int cull_above = 50;               // total kept when culling
    float cull_delay = 60;             // seconds between cull passes
    int cull_max_per_pass = 5;         // destroyed per pass at most

    const std::string& prefab_name() const { return name_; }
    int spawned_count() const;    // live instances handed out
    int despawned_count() const;  // live instances waiting in the pool
    int total_count() const { return spawned_count() + despawned_count(); }
    bool is_spawned(const eng::GameObject* inst) const;

private:
    friend class SpawnPool;
    void prune();  // drops instances destroyed elsewhere

    std::string name_;
    std::vector<eng::Ref<eng::GameObject>> spawned_;    // oldest first
    std::vector<eng::Ref<eng::GameObject>> despawned_;  // most recently returned last
    float cull_timer_ = 0;
};

class SpawnPool : public eng::Component {
public:
    std::vector<std::shared_ptr<PrefabPool>> perPrefabPoolOptions;  // every sub-pool record, in order

    // Creates the sub-pool for a record (keyed by its template's name) and preloads it. False, with a
    // log line, when the record has no template or a sub-pool of that name exists.
    bool create_prefab_pool(const std::shared_ptr<PrefabPool>& pool);
    PrefabPool* prefab_pool(const std::string& name) const;

    // An instance of the named template, re-initialised and active under the pool; nullptr (logged) when
    // no sub-pool has that name, the template is gone or the limit refuses it.
    eng::GameObject* spawn(const std::string& name);
    // Returns an instance to its sub-pool. False (logged) when it is not a spawned instance of this pool,
    // which includes returning it twice.
    bool despawn(eng::GameObject* inst);
    void despawn_all();
    // Destroys an instance outright (spawned or returned). False when the pool does not own it.
    bool destroy_instance(eng::GameObject* inst);

    // {"type": "SpawnPool"}: the sub-pools come from code (ObjPool).
protected:
    void update() override;
    void on_destroy() override;

private:
    PrefabPool* owner_of(const eng::GameObject* inst) const;
    eng::GameObject* make_instance(PrefabPool& p);
    void cull(PrefabPool& p, float dt);

    std::vector<std::shared_ptr<PrefabPool>> pools_;  // created sub-pools
};
