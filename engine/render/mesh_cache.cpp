/*
 * Maps text keys to uploaded meshes and keeps the bounds of each live mesh beside them. A get
 * builds only on a miss and a put always uploads anew, both into the same map. Destroying an
 * uploaded mesh moves the generation on, which tells holders of ids, such as MeshRenderer and
 * MeshGroup, to resolve again.
 */
#include "engine/render/mesh_cache.h"

#include "engine/core/log.h"

namespace eng {

uint64_t MeshCache::next_generation() {
    static uint64_t counter = 0;  // main thread only, like all rendering
    // Counting starts at 1, which leaves 0 free to mean not resolved.
    return ++counter;
}

MeshId MeshCache::get(std::string_view descriptor, std::string* error) {
    std::string key = normalize_descriptor(descriptor);
    if (auto it = meshes_.find(key); it != meshes_.end()) {
        if (it->second == 0 && error) *error = "mesh \"" + key + "\": could not be built (reported before)";
        return it->second;
    }
    std::string why;
    std::optional<MeshData> data = mesh_from_descriptor(key, &why);
    MeshId id = data ? renderer_.create_mesh(*data) : 0;
    if (id) bounds_[id] = {data->bounds_min(), data->bounds_max()};
    if (!data) {
        log_error(why);
        if (error) *error = why;
    } else if (id == 0 && error) {
        *error = "mesh \"" + key + "\": has no triangles";
    }
    // Failures are stored too, as id 0, so the next get ends at the lookup without building or
    // logging again.
    meshes_.emplace(std::move(key), id);
    return id;
}

MeshId MeshCache::put(std::string_view name, const MeshData& data) {
    std::string key(name);
    if (auto it = meshes_.find(key); it != meshes_.end() && it->second) {
        renderer_.destroy_mesh(it->second);
        bounds_.erase(it->second);
        generation_ = next_generation();  // holders of the old id must resolve again
    }
    MeshId id = renderer_.create_mesh(data);
    if (id) bounds_[id] = {data.bounds_min(), data.bounds_max()};
    meshes_[key] = id;
    return id;
}

void MeshCache::clear() {
    for (auto& [key, id] : meshes_)
        if (id) renderer_.destroy_mesh(id);
    meshes_.clear();
    bounds_.clear();
    generation_ = next_generation();
}

}  // namespace eng
