#pragma once
// Scene side of rendering: MeshRenderer puts a procedural mesh with a material on an object, Light is the
// scene's key light, and collect_draw_items walks the active renderers of the scene into DrawItems.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/change_stamp.h"
#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh_cache.h"
#include "engine/render/renderer.h"

namespace eng {

class Scene;

class MeshRenderer : public Component {
public:
    Material material;         // "_Color", "_Outline", "_OutlineColor", ... (see material.h)
    bool cast_shadows = true;  // boxes switch this per model (off on a board)
    bool receive_shadows = true;

    const std::string& mesh() const { return mesh_; }
    // A mesh descriptor (mesh.h), resolved through the MeshCache on the next draw.
    void set_mesh(std::string descriptor);
    // The mesh id for this cache (0 when the descriptor is bad; reported once by the cache).
    MeshId resolve(MeshCache& cache);
    // Curved meshes (see lod_shape in mesh.h), so the drawing can choose fewer segments for small
    // curves; nullopt for every other mesh.
    const std::optional<LodShape>& lod_shape() const { return lod_shape_; }
    // The mesh with SEGMENTS segments (its own count or more gives the plain mesh).
    MeshId resolve_lod(MeshCache& cache, int segments);
    // Changes whenever set_mesh is called (change_stamp.h).
    uint64_t change_stamp() const { return stamp_; }

private:
    struct Resolved {
        MeshId id = 0;
        uint64_t generation = 0;  // cache generation the id belongs to; 0 = not resolved
    };
    std::string mesh_;
    Resolved resolved_;
    std::optional<LodShape> lod_shape_;
    std::vector<std::pair<int, Resolved>> lod_;  // by segments, made as they are asked for
    uint64_t stamp_ = next_change_stamp();
};

// A directional key light: it shines along its object's forward (+z) axis.
class Light : public Component {
public:
    vec3 color{0.85f, 0.82f, 0.78f};
    vec3 ambient{0.55f, 0.58f, 0.65f};  // sky
    vec3 ground{0.32f, 0.29f, 0.27f};
    vec3 rim{0.35f, 0.38f, 0.45f};
    bool shadows = true;

    DirectionalLight to_directional() const;
};

// How large things come out on screen, for level of detail: the camera's view matrix and the pixels one
// unit spans at a view depth of one (projection[1][1] times half the frame height).
struct LodView {
    glm::mat4 view{1.0f};
    float pixels_per_unit = 0;
};

// Appends a DrawItem for every active, enabled MeshRenderer with a mesh, in hierarchy order (depth first,
// roots in scene order). The items point at the renderers' materials: use them before the scene changes.
// With LOD, rounded boxes get the fewest corner segments that look the same at their size on screen.
void collect_draw_items(const Scene& scene, MeshCache& cache, std::vector<DrawItem>* out,
                        const LodView* lod = nullptr);
// The corner segments for R's curved mesh (lod_shape) placed at WORLD in LOD's view.
int lod_segments(const MeshRenderer& r, const glm::mat4& world, const LodView& lod);
// The first active Light of the scene, or the default light when there is none.
DirectionalLight find_light(const Scene& scene);

}  // namespace eng
