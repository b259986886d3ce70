/*
 * Clones templates and recycles the copies, one sub-pool per template name. create_prefab_pool
 * registers a record and preloads it; after that an instance moves between the record's spawned_
 * and despawned_ lists, through spawn one way and despawn the other. destroy_instance and the cull
 * that update runs take instances out for good. The lists hold handles that go empty when an
 * object is destroyed elsewhere, so code that takes an entry from them prunes first.
 */
#include "game/toolkit/spawn_pool.h"

#include <algorithm>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace {

using Refs = std::vector<eng::Ref<eng::GameObject>>;

// A null o would match an empty handle, so callers rule out null first.
bool holds(const Refs& refs, const eng::GameObject* o) {
    return std::any_of(refs.begin(), refs.end(), [o](const auto& r) { return r.get() == o; });
}

void drop(Refs& refs, const eng::GameObject* o) {
    std::erase_if(refs, [o](const auto& r) { return r.get() == o; });
}

void notify(eng::GameObject* inst, bool spawned) {
    for (PoolListener* l : inst->get_components_in_children<PoolListener>(true))
        spawned ? l->OnSpawned() : l->OnDespawned();
}

}  // namespace

PrefabPool::PrefabPool(eng::GameObject* p) : prefab(p) {}

int PrefabPool::spawned_count() const {
    return static_cast<int>(std::count_if(spawned_.begin(), spawned_.end(), [](auto& r) { return bool(r); }));
}

int PrefabPool::despawned_count() const {
    return static_cast<int>(
        std::count_if(despawned_.begin(), despawned_.end(), [](auto& r) { return bool(r); }));
}

bool PrefabPool::is_spawned(const eng::GameObject* inst) const {
    return inst && holds(spawned_, inst);
}

void PrefabPool::prune() {
    std::erase_if(spawned_, [](const auto& r) { return !r; });
    std::erase_if(despawned_, [](const auto& r) { return !r; });
}

bool SpawnPool::create_prefab_pool(const std::shared_ptr<PrefabPool>& pool) {
    if (!pool || !pool->prefab) {
        eng::log_error("SpawnPool '" + name() + "': a sub-pool needs a template object");
        return false;
    }
    // The key is a copy taken here; renaming the template afterwards does not change it.
    pool->name_ = pool->prefab->name();
    if (prefab_pool(pool->name_)) {
        eng::log_error("SpawnPool '" + name() + "': a sub-pool for '" + pool->name_ + "' already exists");
        return false;
    }
    pools_.push_back(pool);
    for (int i = 0; i < pool->preload_amount; ++i) {
        // A preload of 5 under a limit of 3 stops at 3. A failed copy also ends the preload, yet
        // the sub-pool stays registered and the result is still true.
        if (pool->limit_instances && pool->total_count() >= pool->limit_amount) break;
        eng::GameObject* inst = make_instance(*pool);
        if (!inst) break;
        inst->set_active(false);
        pool->despawned_.emplace_back(inst);
    }
    return true;
}

PrefabPool* SpawnPool::prefab_pool(const std::string& name) const {
    for (auto& p : pools_)
        if (p->name_ == name) return p.get();
    return nullptr;
}

// The copy is in neither list yet; the caller has to file it. Failures are logged here, so callers
// just stop.
eng::GameObject* SpawnPool::make_instance(PrefabPool& p) {
    std::string error;
    eng::GameObject* inst = eng::Templates::clone(p.prefab.get(), game_object(), &error);
    if (!inst) eng::log_error("SpawnPool '" + name() + "': cannot copy '" + p.name_ + "': " + error);
    return inst;
}

eng::GameObject* SpawnPool::spawn(const std::string& name) {
    PrefabPool* p = prefab_pool(name);
    if (!p) {
        eng::log_error("SpawnPool '" + this->name() + "': no sub-pool named '" + name + "'");
        return nullptr;
    }
    // The handles taken below are used without a null test, so dead ones must go first.
    p->prune();
    eng::GameObject* inst = nullptr;
    if (!p->despawned_.empty()) {
        // Takes the most recently returned instance, while cull destroys from the other end of the
        // list.
        inst = p->despawned_.back().get();
        p->despawned_.pop_back();
    } else if (p->limit_instances && p->total_count() >= p->limit_amount) {
        // An empty spawned_ at the limit means limit_amount is 0 or less; there is nothing to take
        // back, and front() on an empty list would be undefined.
        if (!p->limit_fifo || p->spawned_.empty()) {
            eng::log_warning("SpawnPool '" + this->name() + "': '" + name + "' is at its limit");
            return nullptr;
        }
        inst = p->spawned_.front().get();
        // despawn gives the old user the normal return, OnDespawned included, and appends the
        // instance to despawned_, which was empty, so the pop removes that same one. With a, b, c
        // out and a limit of 3, a is reused and the order becomes b, c, a.
        despawn(inst);
        p->despawned_.pop_back();
    } else {
        // A lost template stops new copies only; returned instances can still be handed out,
        // without the transform reset below.
        if (!p->prefab) {
            eng::log_error("SpawnPool '" + this->name() + "': the template of '" + name + "' is gone");
            return nullptr;
        }
        inst = make_instance(*p);
        if (!inst) return nullptr;
        inst->set_active(false);
    }
    // The same re-initialisation for a new and a reused instance.
    eng::Transform& t = inst->transform();
    // The parent comes first because the values set below are local to it.
    t.set_parent(&game_object()->transform(), false);
    if (eng::GameObject* tpl = p->prefab.get()) {
        t.set_local_position(tpl->transform().local_position());
        t.set_local_rotation(tpl->transform().local_rotation());
        t.set_local_scale(tpl->transform().local_scale());
    }
    inst->set_name(p->name_);
    p->spawned_.emplace_back(inst);
    // Each spawn restarts the cull delay, so with a delay of 2 s a sub-pool spawning every second
    // is not culled.
    p->cull_timer_ = 0;
    inst->set_active(true);
    notify(inst, true);
    return inst;
}

PrefabPool* SpawnPool::owner_of(const eng::GameObject* inst) const {
    for (auto& p : pools_)
        if (holds(p->spawned_, inst) || holds(p->despawned_, inst)) return p.get();
    return nullptr;
}

bool SpawnPool::despawn(eng::GameObject* inst) {
    PrefabPool* p = inst ? owner_of(inst) : nullptr;
    if (!p || !p->is_spawned(inst)) {
        eng::log_warning("SpawnPool '" + name() + "': '" + (inst ? inst->name() : "null") +
                         "' is not a spawned instance of this pool");
        return false;
    }
    // Listeners run while the instance is still active and still listed as spawned.
    notify(inst, false);
    drop(p->spawned_, inst);
    inst->set_active(false);
    // The user may have moved it under another parent; this brings it back so that it no longer
    // depends on that parent's lifetime.
    inst->transform().set_parent(&game_object()->transform(), false);
    p->despawned_.emplace_back(inst);
    return true;
}

void SpawnPool::despawn_all() {
    for (auto& p : pools_) {
        p->prune();
        const Refs spawned = p->spawned_;  // despawn edits the list
        for (const auto& r : spawned)
            if (eng::GameObject* o = r.get()) despawn(o);
    }
}

bool SpawnPool::destroy_instance(eng::GameObject* inst) {
    PrefabPool* p = inst ? owner_of(inst) : nullptr;
    if (!p) return false;
    // Unlisted before it is destroyed, so it cannot be handed out again whether destroy acts at
    // once or later.
    drop(p->spawned_, inst);
    drop(p->despawned_, inst);
    eng::GameObject::destroy(inst);
    return true;
}

void SpawnPool::cull(PrefabPool& p, float dt) {
    p.prune();
    // Spawned instances count towards the total but are never destroyed here: with cull_above 1,
    // three in use and two returned, both returned ones go and three remain. The timer restarts
    // whenever there is no surplus.
    if (!p.cull_despawned || p.despawned_.empty() || p.total_count() <= p.cull_above) {
        p.cull_timer_ = 0;
        return;
    }
    p.cull_timer_ += dt;
    if (p.cull_timer_ < p.cull_delay) return;
    p.cull_timer_ = 0;
    for (int n = 0; n < p.cull_max_per_pass && !p.despawned_.empty() && p.total_count() > p.cull_above; ++n) {
        eng::GameObject* o = p.despawned_.front().get();  // the longest unused first
        p.despawned_.erase(p.despawned_.begin());
        eng::GameObject::destroy(o);
    }
}

void SpawnPool::update() {
    const float dt = eng::time().delta;
    for (auto& p : pools_) cull(*p, dt);
}

void SpawnPool::on_destroy() {
    pools_.clear();  // the instances are children of this object and go with it
}
