/*
 * Turns the scene's renderers into a flat draw list and finds its key light. Collection has two
 * passes: the walk resolves plain renderers at once and hands grouped ones to their MeshGroup
 * behind a reserved slot, then each group fills its slot and may add a contact blob. Renderers
 * keep their mesh ids with the cache generation they came from, so an unchanged one skips the
 * cache lookup.
 */
#include "engine/render/mesh_renderer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/mesh_group.h"

namespace eng {

void MeshRenderer::set_mesh(std::string descriptor) {
    mesh_ = std::move(descriptor);
    stamp_ = next_change_stamp();
    // Generation 0 matches no cache, so the next resolve looks the new descriptor up. The ids kept
    // per segment count belong to the old descriptor and go as well.
    resolved_ = {};
    lod_.clear();
    lod_shape_ = eng::lod_shape(mesh_);
}

MeshId MeshRenderer::resolve(MeshCache& cache) {
    if (resolved_.generation != cache.generation()) {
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
        r.id = cache.get(mesh_ + " s" + std::to_string(segments));
        r.generation = cache.generation();
    }
    return r.id;
}

int lod_segments(const MeshRenderer& r, const glm::mat4& world, const LodView& lod) {
    const float depth = (lod.view * world[3]).z;
    const LodShape& shape = *r.lod_shape();
    // At or behind the camera the division below would give a useless size, so the shape keeps its
    // full segment count.
    if (depth < 1e-3f || lod.pixels_per_unit <= 0) return shape.segments;
    // The longest axis decides under uneven scale: radius 0.1 scaled by (1, 3, 1), at 800 pixels
    // per unit and depth 4, gives 0.1 * 3 * 800 / 4 = 60 pixels.
    const float scale = std::max({glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                                  glm::length(glm::vec3(world[2]))});
    return lod_segments_for(shape, shape.radius * scale * lod.pixels_per_unit / depth);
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

namespace {

// The nearest active MeshGroup at or above the renderer's object, up to ROOT.
MeshGroup* group_of(const MeshRenderer& r) {
    // A disabled group does not end the climb: the renderer joins the next enabled one above it,
    // or is drawn alone.
    for (GameObject* o = r.game_object(); o; o = o->parent())
        if (MeshGroup* g = o->get_component<MeshGroup>(); g && g->enabled() && !g->is_destroyed()) return g;
    return nullptr;
}

}  // namespace

void collect_draw_items(const Scene& scene, MeshCache& cache, std::vector<DrawItem>* out,
                        const LodView* lod) {
    // Groups in order of their first part; their item takes that part's place in the list.
    struct Pending {
        MeshGroup* group;
        size_t slot;
        glm::mat4 world;
    };
    std::vector<Pending> groups;
    // The caller's list may already hold items, so the clean-up at the end starts from here.
    const size_t first = out->size();
    for (const auto& root : scene.roots()) {
        if (root->is_destroyed()) continue;
        for (MeshRenderer* r : root->get_components_in_children<MeshRenderer>()) {
            if (!r->enabled() || r->is_destroyed() || r->game_object()->is_destroyed()) continue;
            // A renderer without a descriptor stays out of groups too; the plain path resolves it
            // to 0 and skips it.
            MeshGroup* g = r->material.transparent() || r->mesh().empty() ? nullptr : group_of(*r);
            if (g) {
                // A group's parts mostly come one after another (depth first); a nested group's may cut in.
                auto it = !groups.empty() && groups.back().group == g
                              ? groups.end() - 1
                              : std::find_if(groups.begin(), groups.end(),
                                             [&](const Pending& p) { return p.group == g; });
                if (it == groups.end()) {
                    // The size is taken before the push, so it is the placeholder's index. An
                    // index stays right when the vector grows, where a pointer might not.
                    groups.push_back({g, out->size(), g->transform().local_to_world()});
                    out->push_back({});
                    g->begin_parts();
                }
                g->add_part(*r);
                continue;
            }
            const glm::mat4 world = r->transform().local_to_world();
            MeshId mesh = lod && r->lod_shape() ? r->resolve_lod(cache, lod_segments(*r, world, *lod))
                                                : r->resolve(cache);
            if (!mesh) continue;
            out->push_back({mesh, world, &r->material, r->cast_shadows, r->receive_shadows});
        }
    }
    // Merging waits for the end of the walk, since a group can gain parts after another group's
    // have cut in.
    for (Pending& p : groups) {
        (*out)[p.slot] = p.group->merged_item(p.world, cache, lod);
        // Blobs go to the end of the list, as inserting them beside their group would shift the
        // slots still to be filled.
        if (DrawItem blob = p.group->contact_item(p.world, cache); blob.mesh) out->push_back(blob);
    }
    // A group whose parts made no mesh leaves an empty slot: drop those.
    if (!groups.empty())
        out->erase(std::remove_if(out->begin() + std::ptrdiff_t(first), out->end(),
                                  [](const DrawItem& i) { return i.mesh == 0; }),
                   out->end());
}

// Disabled lights are passed over, and the first enabled one found ends the search, so further
// lights have no effect.
DirectionalLight find_light(const Scene& scene) {
    for (const auto& root : scene.roots()) {
        if (root->is_destroyed()) continue;
        for (Light* l : root->get_components_in_children<Light>())
            if (l->enabled() && !l->is_destroyed()) return l->to_directional();
    }
    return DirectionalLight{};
}

}  // namespace eng
