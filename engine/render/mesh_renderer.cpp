/*
 * Turns the scene's components into what the renderer draws: a list of draw items and one
 * directional light. Each mesh component keeps the id it last looked up together with the cache
 * generation it came from, and asks the cache again only when the two generations differ. Given a
 * LodView, the collecting walk first works out a size on screen and then asks for a variant with
 * fewer segments. The ids and variants are filled in during that walk, so drawing changes the
 * components' private state.
 */
#include "engine/render/mesh_renderer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace eng {

void MeshRenderer::set_mesh(std::string descriptor) {
    mesh_ = std::move(descriptor);
    // Back to generation 0, so the next resolve asks the cache even if the cache itself has not
    // changed. The variants go too, since they were built from the old descriptor.
    resolved_ = {};
    lod_.clear();
    lod_shape_ = eng::lod_shape(mesh_);
}

MeshId MeshRenderer::resolve(MeshCache& cache) {
    if (resolved_.generation != cache.generation()) {
        // An empty descriptor gives 0 without asking the cache, so no error is logged for it.
        resolved_.id = mesh_.empty() ? 0 : cache.get(mesh_);
        resolved_.generation = cache.generation();
    }
    return resolved_.id;
}

MeshId MeshRenderer::resolve_lod(MeshCache& cache, int segments) {
    if (!lod_shape_ || segments >= lod_shape_->segments) return resolve(cache);
    auto it = std::find_if(lod_.begin(), lod_.end(), [&](const auto& e) { return e.first == segments; });
    if (it == lod_.end()) it = lod_.insert(lod_.end(), {segments, Resolved{}});
    Resolved& r = it->second;
    if (r.generation != cache.generation()) {
        // The variant is an ordinary descriptor with a segment count added: "rounded_box 1 1 1
        // r0.1" at 2 segments becomes "rounded_box 1 1 1 r0.1 s2". Renderers with the same shape
        // and count therefore share it.
        r.id = cache.get(mesh_ + " s" + std::to_string(segments));
        r.generation = cache.generation();
    }
    return r.id;
}

namespace {

// Corner segments for a renderer at its place in the frame.
int lod_segments(const MeshRenderer& r, const glm::mat4& world, const LodView& lod) {
    const float depth = (lod.view * world[3]).z;
    const LodShape& shape = *r.lod_shape();
    // At or behind the camera the division below would blow up or change sign, so the full count
    // is used.
    if (depth < 1e-3f || lod.pixels_per_unit <= 0) return shape.segments;
    // The columns' lengths are the scales along the three axes; the largest one keeps a stretched
    // object from getting too few segments.
    const float scale = std::max({glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                                  glm::length(glm::vec3(world[2]))});
    // Radius 0.1 at scale 2, with 1000 pixels per unit and depth 10, comes to 20 pixels.
    return lod_segments_for(shape, shape.radius * scale * lod.pixels_per_unit / depth);
}

}  // namespace

DirectionalLight Light::to_directional() const {
    DirectionalLight l;
    l.direction = transform().forward();
    l.color = color;
    l.ambient = ambient;
    l.ground = ground;
    l.rim = rim;
    l.shadows = shadows;
    return l;
}

void collect_draw_items(const Scene& scene, MeshCache& cache, std::vector<DrawItem>* out,
                        const LodView* lod) {
    for (const auto& root : scene.roots()) {
        if (root->is_destroyed()) continue;
        for (MeshRenderer* r : root->get_components_in_children<MeshRenderer>()) {
            if (!r->enabled() || r->is_destroyed() || r->game_object()->is_destroyed()) continue;
            const glm::mat4 world = r->transform().local_to_world();
            MeshId mesh = lod && r->lod_shape() ? r->resolve_lod(cache, lod_segments(*r, world, *lod))
                                                : r->resolve(cache);
            if (!mesh) continue;
            out->push_back({mesh, world, &r->material, r->cast_shadows, r->receive_shadows});
        }
    }
}

DirectionalLight find_light(const Scene& scene) {
    for (const auto& root : scene.roots()) {
        if (root->is_destroyed()) continue;
        for (Light* l : root->get_components_in_children<Light>())
            if (l->enabled() && !l->is_destroyed()) return l->to_directional();
    }
    return DirectionalLight{};
}

}  // namespace eng
