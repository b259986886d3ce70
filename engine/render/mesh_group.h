#pragma once
// MeshGroup draws the opaque renderers under its object as one mesh. Each part's mesh is moved into the
// group's frame and takes its material's colour, gloss and emission into its vertices, so every copy of
// a composed object is one instanced draw instead of one per part. The merged meshes live in the
// MeshCache under a key of what went into them (the parts' meshes with their level of detail, places,
// colours), so a part changing colour swaps in another merged mesh and copies alike share one.
//
// With bake on, each vertex of the merged mesh gets how much of the key light and of the sky reach it
// past the group's other parts (their bounding boxes stand in for them): hollow shapes keep their inner
// shading without a shadow map. The shading is as fine as the vertices are (a box's "g" grid makes more of
// them on its flat faces). The light is fixed in the group's frame (bake_light), so the shading turns with
// the object.
//
// With contact_shadow above 0, a soft dark blob (the "blob" mesh, transparent) lies under the group's
// lowest point, as wide as the merged mesh: the shade an object casts right below it, without a shadow map.
//
// Transparent parts, and parts under a MeshGroup of their own, are drawn as before.
#include <cstdint>
#include <span>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace eng {

class MeshCache;
class MeshRenderer;

class MeshGroup : public Component {
public:
    bool bake = false;
    vec3 bake_light{-0.32f, -0.77f, 0.56f};  // the way the key light travels, in the group's frame
    float contact_shadow = 0;                // darkness of the blob at its centre (0 = no blob, up to 1)
    // A box (centre and size, group frame) that shades the bake as a part would but is not drawn: what
    // stands over the object in the scene, such as the next shelf up. Size 0: none.
    vec3 shade_centre{0}, shade_size{0};

    // One part as collect_draw_items found it: its renderer, the mesh descriptor at the level of detail
    // chosen for it, and its place in the group's frame.
    struct Part {
        const MeshRenderer* renderer = nullptr;
        std::string descriptor;
        mat4 local{1.0f};
    };
    // The item that draws PARTS as one mesh at WORLD (the group's own matrix); mesh 0 when nothing merges.
    DrawItem merged_item(std::span<const Part> parts, const mat4& world, MeshCache& cache);
    // The contact shadow's item for the mesh merged last (call after merged_item); mesh 0 when none.
    DrawItem contact_item(const mat4& world, MeshCache& cache);

private:
    Material material_;  // white; the outline of the parts that have one
    Material shadow_material_;
    uint64_t key_ = 0;  // what the mesh in mesh_ was made of
    MeshId mesh_ = 0;
    uint64_t generation_ = 0;  // of the cache mesh_ came from
};

// The merged mesh of PARTS (descriptors resolved afresh) with the bake applied when the group asks for
// it; nullopt when no part's mesh builds.
std::optional<MeshData> merge_parts(std::span<const MeshGroup::Part> parts, const MeshGroup& group);

}  // namespace eng
