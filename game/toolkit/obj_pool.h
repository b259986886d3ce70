#pragma once
// ObjPool: the game's one pool of reusable scene objects, a fixed policy over SpawnPool. Every template
// gets its own sub-pool with the same limits (one preloaded, no cap, surplus returned instances culled
// down to one, two seconds apart, five at a time). Templates are looked up by index in objTra_List, by
// name, or by the template object; spawning is always by the template's name.
//
// Bad requests (an index outside objTra_List, a name with no sub-pool, no SpawnPool set) log a line and
// yield nullptr instead of crashing.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/toolkit/spawn_pool.h"

namespace eng {
class LoadContext;
}

class ObjPool : public eng::Component {
public:
    static eng::Ref<ObjPool> instance;  // the one component, set at creation, null once destroyed

    eng::Ref<SpawnPool> spawnPool;                               // owns every pooled object
    std::vector<eng::Ref<eng::GameObject>> objTra_List;          // templates to pool
    std::vector<std::string> objName_List;                       // names of templates added by OnAddPool
    std::vector<std::shared_ptr<PrefabPool>> objRefabPool_List;  // one record per pooled template

    void AddSpawnPool(const std::shared_ptr<PrefabPool>& refabPool, int preloadAmount, bool limitInstances,
                      bool limitFIFO, int limitAmount, bool cullDespawned, int cullAbove, float cullDelay,
                      int cullMaxPerPass);
    void OnPoolInit();
    void OnAddPool(eng::GameObject* obj);
    void OnAddPool(const std::string& path);

    eng::GameObject* GetPoolObj(int id);
    eng::GameObject* GetPoolObj(const std::string& name);
    eng::GameObject* GetPoolObj(eng::GameObject* obj);
    eng::GameObject* GetPoolObj(int id, eng::Transform* parent, bool worldPosStart);
    eng::GameObject* GetPoolObj(const std::string& name, eng::Transform* parent, bool worldPosStart);
    eng::GameObject* GetPoolObj(eng::GameObject* obj, eng::Transform* parent, bool worldPosStart);
    eng::GameObject* GetPoolObj(eng::GameObject* obj, eng::Transform* parent);

    void OnDespawn(eng::GameObject* obj);
    void OnDespawn(eng::Transform* tra);
    void OnDespawnAll();
    void OnDestroyObj(eng::GameObject* obj);

    // {"type": "ObjPool", "spawnPool": "path to the SpawnPool's object", "objTra_List": ["path", ...]}
    // Paths are searched under this object, then under the template's root.
    void load(const nlohmann::json& j, eng::LoadContext& ctx);

protected:
    void awake() override;
    void start() override;

private:
    void AddWithPolicy(const std::shared_ptr<PrefabPool>& record);
    static eng::GameObject* Reparent(eng::GameObject* o, eng::Transform* parent, bool worldPosStart);

    eng::Ref<eng::GameObject> loaded_;  // inactive holder of templates loaded by path
};
