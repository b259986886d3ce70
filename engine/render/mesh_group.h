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
//
// An unchanged group costs a comparison of numbers per frame: each part hands in the change stamps
// (engine/core/change_stamp.h) of its mesh, its material and every transform from it up to the group,
// with its shadow flags, and only when that list, the group's own settings, the cache or a part's level
// of detail differ does the group work out its parts' places, descriptors and the merged mesh's key again.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace eng {

class MeshCache;
class MeshRenderer;
struct LodView;

class MeshGroup : public Component {
public:
    bool bake = false;
    vec3 bake_light{-0.32f, -0.77f, 0.56f};  // the way the key light travels, in the group's frame
    float contact_shadow = 0;                // darkness of the blob at its centre (0 = no blob, up to 1)
    // A box (centre and size, group frame) that shades the bake as a part would but is not drawn: what
    // stands over the object in the scene, such as the next shelf up. Size 0: none.
    vec3 shade_centre{0}, shade_size{0};

    // One part as the group merges it: its renderer, the mesh descriptor at the level of detail chosen
    // for it, and its place in the group's frame.
    struct Part {
        const MeshRenderer* renderer = nullptr;
        std::string descriptor;
        mat4 local{1.0f};
    };

    // Each frame collect_draw_items hands in the group's parts in drawing order (begin_parts, then
    // add_part for each), then asks for the item.
    void begin_parts();
    void add_part(const MeshRenderer& part);
    // The item that draws this frame's parts as one mesh at WORLD (the group's own matrix), with the
    // level of detail of LOD when given; mesh 0 when nothing merges.
    DrawItem merged_item(const mat4& world, MeshCache& cache, const LodView* lod = nullptr);
    // The contact shadow's item for the mesh merged last (call after merged_item); mesh 0 when none.
    DrawItem contact_item(const mat4& world, MeshCache& cache);
    // How many times the group has worked its parts out again because something of them changed.
    uint64_t rebuilds() const { return rebuilds_; }

private:
    // What the merged mesh depends on besides the parts.
    struct Settings {
        bool bake = false;
        vec3 bake_light{0}, shade_centre{0}, shade_size{0};
        bool operator==(const Settings&) const = default;
    };
    void rebuild(const mat4& world, MeshCache& cache, const LodView* lod);

    Material material_;  // white; the outline of the parts that have one
    Material shadow_material_;
    std::vector<const MeshRenderer*> frame_;  // this frame's parts
    std::vector<uint64_t> seen_;              // their stamps, this frame
    std::vector<uint64_t> built_;             // the stamps the mesh in mesh_ was worked out from
    std::vector<Part> parts_;                 // and its parts (renderers valid only while it is worked out)
    std::vector<int> segments_;               // each part's level of detail (0: its own mesh)
    Settings settings_;
    bool cast_ = false, receive_ = false;
    MeshId mesh_ = 0;
    uint64_t generation_ = 0;  // of the cache mesh_ came from
    uint64_t rebuilds_ = 0;
};

// The merged mesh of PARTS (descriptors resolved afresh) with the bake applied when the group asks for
// it; nullopt when no part's mesh builds.
std::optional<MeshData> merge_parts(std::span<const MeshGroup::Part> parts, const MeshGroup& group);

}  // namespace eng
