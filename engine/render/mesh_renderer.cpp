#include "engine/render/mesh_renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace eng {

MeshId MeshRenderer::resolve(MeshCache& cache) {
    if (resolved_generation_ != cache.generation()) {
        resolved_ = mesh_.empty() ? 0 : cache.get(mesh_);
        resolved_generation_ = cache.generation();
    }
    return resolved_;
}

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

void collect_draw_items(const Scene& scene, MeshCache& cache, std::vector<DrawItem>* out) {
    for (const auto& root : scene.roots()) {
        if (root->is_destroyed()) continue;
        for (MeshRenderer* r : root->get_components_in_children<MeshRenderer>()) {
            if (!r->enabled() || r->is_destroyed() || r->game_object()->is_destroyed()) continue;
            MeshId mesh = r->resolve(cache);
            if (!mesh) continue;
            out->push_back(
                {mesh, r->transform().local_to_world(), &r->material, r->cast_shadows, r->receive_shadows});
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
