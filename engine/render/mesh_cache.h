#pragma once
// Meshes by descriptor: templates that name "rounded_box 1 1 1 r0.1" share one uploaded mesh. Keys are
// normalised descriptors, so spacing differences do not make copies.
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/render/renderer.h"

namespace eng {

class MeshCache {
public:
    explicit MeshCache(Renderer& renderer) : renderer_(renderer), generation_(next_generation()) {}
    ~MeshCache() { clear(); }
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    // The mesh for a descriptor, built and uploaded on first use. 0 and *error (naming the descriptor)
    // when it does not parse; a bad descriptor is remembered so it is reported once, not every frame.
    MeshId get(std::string_view descriptor, std::string* error = nullptr);
    // Registers a mesh built in code under a name, replacing (and freeing) an earlier one of that name.
    MeshId put(std::string_view name, const MeshData& data);
    // The mesh registered or built under NAME (exactly as given), else 0.
    MeshId find(std::string_view name) const {
        auto it = meshes_.find(std::string(name));
        return it == meshes_.end() ? 0 : it->second;
    }
    // Bounds of a mesh this cache built or registered, in the mesh's own frame; false for other ids.
    bool bounds(MeshId mesh, glm::vec3* lo, glm::vec3* hi) const {
        auto it = bounds_.find(mesh);
        if (it == bounds_.end()) return false;
        *lo = it->second.first;
        *hi = it->second.second;
        return true;
    }
    size_t size() const { return meshes_.size(); }
    // Frees every mesh; ids handed out before are void.
    void clear();
    // Changes whenever ids handed out may have become void (after clear), so holders know to ask again.
    // Unique across caches too: an id resolved through one cache is never taken for another's.
    uint64_t generation() const { return generation_; }

private:
    Renderer& renderer_;
    std::unordered_map<std::string, MeshId> meshes_;  // normalised descriptor → mesh (0 for bad ones)
    std::unordered_map<MeshId, std::pair<glm::vec3, glm::vec3>> bounds_;
    uint64_t generation_;
    static uint64_t next_generation();
};

}  // namespace eng
