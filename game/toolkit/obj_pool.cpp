/*
 * Turns template objects into named sub-pools of one SpawnPool and passes spawn and return
 * requests on to it. Templates arrive from the loaded list in start(), or later through OnAddPool,
 * and both routes build a record and give it the same policy. Requests by index or by object are
 * reduced to the template's name before spawning, so a listed template can be spawned only once
 * its sub-pool has been created.
 */
#include "game/toolkit/obj_pool.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

eng::Ref<ObjPool> ObjPool::instance;

void ObjPool::awake() {
    // The last component to wake becomes the shared instance.
    instance = this;
}

void ObjPool::start() {
    OnPoolInit();
}

void ObjPool::AddSpawnPool(const std::shared_ptr<PrefabPool>& refabPool, int preloadAmount,
                           bool limitInstances, bool limitFIFO, int limitAmount, bool cullDespawned,
                           int cullAbove, float cullDelay, int cullMaxPerPass) {
    SpawnPool* pool = spawnPool.get();
    if (!pool || !refabPool) {
        eng::log_error("ObjPool: no SpawnPool set, cannot pool a template");
        return;
    }
    auto& options = pool->perPrefabPoolOptions;
    // Compares record pointers, not names; a second record for the same name gets past this and is
    // left to create_prefab_pool.
    if (std::find(options.begin(), options.end(), refabPool) != options.end()) return;
    // The options must be set before create_prefab_pool below, because that call already preloads
    // instances according to them.
    refabPool->preload_amount = preloadAmount;
    refabPool->limit_instances = limitInstances;
    refabPool->limit_fifo = limitFIFO;
    refabPool->limit_amount = limitAmount;
    refabPool->cull_despawned = cullDespawned;
    refabPool->cull_above = cullAbove;
    refabPool->cull_delay = cullDelay;
    refabPool->cull_max_per_pass = cullMaxPerPass;
    options.push_back(refabPool);
    pool->create_prefab_pool(refabPool);
}

void ObjPool::AddWithPolicy(const std::shared_ptr<PrefabPool>& record) {
    // The limit of 10 has no effect while limitInstances is false. Culling example: with 8
    // instances all returned, one pass destroys 5 and the next 2, which leaves 1.
    AddSpawnPool(record, 1, false, false, 10, true, 1, 2, 5);
}

void ObjPool::OnPoolInit() {
    for (const auto& tpl : objTra_List) {
        // Empty entries are skipped but stay in the list, so the indices of later templates do not
        // shift.
        if (!tpl) continue;
        auto record = std::make_shared<PrefabPool>(tpl.get());
        objRefabPool_List.push_back(record);
        AddWithPolicy(record);
    }
}

void ObjPool::OnAddPool(eng::GameObject* obj) {
    if (!obj) return;
    if (std::any_of(objTra_List.begin(), objTra_List.end(), [obj](const auto& r) { return r.get() == obj; }))
        return;
    // Appending keeps existing indices valid: with three templates listed, the new one gets index
    // 3.
    objTra_List.emplace_back(obj);
    objName_List.push_back(obj->name());
    auto record = std::make_shared<PrefabPool>(obj);
    objRefabPool_List.push_back(record);
    AddWithPolicy(record);
}

void ObjPool::OnAddPool(const std::string& path) {
    // "Fx/Coin" gives "Coin". Without a slash, rfind returns npos, and adding 1 wraps to 0, so the
    // whole path is the name.
    const std::string name = path.substr(path.rfind('/') + 1);
    if (std::find(objName_List.begin(), objName_List.end(), name) != objName_List.end()) return;
    // The holder is made on first use and shared by later loads.
    if (!loaded_) {
        // Templates loaded by path sit here, inactive, so they never wake or update themselves.
        eng::GameObject* holder = eng::GameObject::create("LoadedTemplates", game_object());
        // Has to come before the instantiate call below, or the template would be created under an
        // active parent.
        holder->set_active(false);
        loaded_ = holder;
    }
    std::string error;
    eng::GameObject* tpl = eng::Templates::instantiate(path, loaded_.get(), &error);
    if (!tpl) {
        eng::log_error("ObjPool: cannot load template '" + path + "': " + error);
        return;
    }
    OnAddPool(tpl);
}

eng::GameObject* ObjPool::GetPoolObj(int id) {
    if (id < 0 || id >= static_cast<int>(objTra_List.size())) {
        // The size is cast to int before subtracting, so an empty list is reported as 0..-1
        // instead of a huge unsigned number.
        eng::log_error("ObjPool: template index " + std::to_string(id) + " outside 0.." +
                       std::to_string(static_cast<int>(objTra_List.size()) - 1));
        return nullptr;
    }
    // A template that has been destroyed since it was listed arrives as null and is logged by the
    // object overload.
    return GetPoolObj(objTra_List[id].get());
}

eng::GameObject* ObjPool::GetPoolObj(const std::string& name) {
    SpawnPool* pool = spawnPool.get();
    if (!pool) {
        eng::log_error("ObjPool: no SpawnPool set, cannot spawn '" + name + "'");
        return nullptr;
    }
    return pool->spawn(name);
}

eng::GameObject* ObjPool::GetPoolObj(eng::GameObject* obj) {
    if (!obj) {
        eng::log_error("ObjPool: no template to spawn");
        return nullptr;
    }
    // Only the name counts, so any object that carries a pooled template's name selects that
    // sub-pool.
    return GetPoolObj(obj->name());
}

eng::GameObject* ObjPool::Reparent(eng::GameObject* o, eng::Transform* parent, bool worldPosStart) {
    // Runs after the spawn has activated the object, so on_enable and OnSpawned still see the pool
    // as parent. A failed spawn passes through as null.
    if (o) o->transform().set_parent(parent, worldPosStart);
    return o;
}

eng::GameObject* ObjPool::GetPoolObj(int id, eng::Transform* parent, bool worldPosStart) {
    return Reparent(GetPoolObj(id), parent, worldPosStart);
}

eng::GameObject* ObjPool::GetPoolObj(const std::string& name, eng::Transform* parent, bool worldPosStart) {
    return Reparent(GetPoolObj(name), parent, worldPosStart);
}

eng::GameObject* ObjPool::GetPoolObj(eng::GameObject* obj, eng::Transform* parent, bool worldPosStart) {
    return Reparent(GetPoolObj(obj), parent, worldPosStart);
}

eng::GameObject* ObjPool::GetPoolObj(eng::GameObject* obj, eng::Transform* parent) {
    return GetPoolObj(obj, parent, true);
}

void ObjPool::OnDespawn(eng::GameObject* obj) {
    // Without a pool the request is dropped silently, unlike spawning, which logs.
    if (SpawnPool* pool = spawnPool.get()) pool->despawn(obj);
}

void ObjPool::OnDespawn(eng::Transform* tra) {
    OnDespawn(tra ? tra->game_object() : nullptr);
}

void ObjPool::OnDespawnAll() {
    if (SpawnPool* pool = spawnPool.get()) pool->despawn_all();
}

void ObjPool::OnDestroyObj(eng::GameObject* obj) {
    SpawnPool* pool = spawnPool.get();
    // The destruction happens inside this condition; the warning covers a missing pool as well as
    // an object the pool does not own.
    if (!pool || !pool->destroy_instance(obj))
        eng::log_warning("ObjPool: '" + std::string(obj ? obj->name() : "null") +
                         "' is not a pooled instance");
}

void ObjPool::load(const nlohmann::json& j, eng::LoadContext& ctx) {
    ctx.ref(j, "spawnPool", spawnPool, "SpawnPool");
    ctx.ref(j, "objTra_List", objTra_List);
}
