#include "engine/render/mesh_group.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/transform.h"
#include "engine/render/hasher.h"
#include "engine/render/mesh_cache.h"
#include "engine/render/mesh_renderer.h"

namespace eng {

namespace {

// A part's bounding box in its own frame, and the frames to and from the group's.
struct Occluder {
    glm::mat4 to_part{1.0f};
    glm::vec3 lo{0}, hi{0};
};

// Where the ray from O along D (group frame) enters the box, when it does before REACH; else REACH.
float hit(const Occluder& b, glm::vec3 o, glm::vec3 d, float reach) {
    const glm::vec3 po = glm::vec3(b.to_part * glm::vec4(o, 1.0f));
    const glm::vec3 pd = glm::vec3(b.to_part * glm::vec4(d, 0.0f));
    float t0 = 0.0f, t1 = reach;
    for (int a = 0; a < 3; ++a) {
        if (std::abs(pd[a]) < 1e-9f) {
            if (po[a] < b.lo[a] || po[a] > b.hi[a]) return reach;
            continue;
        }
        float ta = (b.lo[a] - po[a]) / pd[a], tb = (b.hi[a] - po[a]) / pd[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return reach;
    }
    // A ray that starts inside (or on) the box belongs to a part touching this one: not a shade.
    return t0 > 0.0f ? t0 : reach;
}

// Two unit vectors at right angles to N (and to each other).
void basis(glm::vec3 n, glm::vec3* u, glm::vec3* v) {
    const glm::vec3 a = std::abs(n.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    *u = glm::normalize(glm::cross(n, a));
    *v = glm::cross(n, *u);
}

// How much key light and sky reach points of the merged mesh past the other parts' boxes.
class Baker {
public:
    Baker(const std::vector<Occluder>& boxes, glm::vec3 light) : boxes_(boxes) {
        const glm::vec3 to_light = -glm::normalize(light);
        glm::vec3 lu, lv;
        basis(to_light, &lu, &lv);
        // A soft edge: the light's directions over a small cone, and the sky's over the hemisphere
        // (cosine-weighted, a fixed spiral so every bake comes out the same).
        light_.push_back(to_light);
        for (int ring = 1; ring <= 2; ++ring)
            for (int i = 0; i < 8; ++i) {
                const float a = 2.0f * 3.14159265f * (float(i) + 0.5f * float(ring)) / 8.0f;
                light_.push_back(
                    glm::normalize(to_light + 0.1f * float(ring) * (std::cos(a) * lu + std::sin(a) * lv)));
            }
        for (int i = 0; i < kSky; ++i) {
            const float r = std::sqrt((float(i) + 0.5f) / kSky), a = float(i) * 2.39996323f;
            sky_.push_back({r * std::cos(a), r * std::sin(a), std::sqrt(std::max(0.0f, 1.0f - r * r))});
        }
    }

    // (key light share, ambient share) at P with normal N, on part OWNER.
    glm::vec2 at(glm::vec3 p, glm::vec3 n, int owner) const {
        const glm::vec3 o = p + n * 0.015f;
        // Distance to the nearest other part along D, up to REACH.
        auto nearest = [&](glm::vec3 d, float reach) {
            for (size_t b = 0; b < boxes_.size(); ++b)
                if (int(b) != owner) reach = std::min(reach, hit(boxes_[b], o, d, reach));
            return reach;
        };
        int lit = 0;
        for (glm::vec3 d : light_) lit += nearest(d, 1e4f) < 1e4f ? 0 : 1;
        glm::vec3 u, w;
        basis(n, &u, &w);
        // A part close by hides more of the sky than one at the edge of reach, so the shade fades out.
        float shade = 0;
        for (glm::vec3 s : sky_) shade += 1.0f - nearest(s.x * u + s.y * w + s.z * n, kSkyReach) / kSkyReach;
        return {float(lit) / float(light_.size()), 1.0f - kSkyDepth * shade / kSky};
    }

private:
    static constexpr int kSky = 32;
    static constexpr float kSkyReach = 1.0f, kSkyDepth = 0.55f;  // how far and how much a near part darkens
    const std::vector<Occluder>& boxes_;
    std::vector<glm::vec3> light_, sky_;
};

// The key light and sky of every vertex into its surface's z and w.
void bake(MeshData& m, const std::vector<int>& owner, const std::vector<Occluder>& boxes, glm::vec3 light) {
    const Baker baker(boxes, light);
    for (size_t v = 0; v < m.positions.size(); ++v) {
        const glm::vec2 b = baker.at(m.positions[v], m.normals[v], owner[v]);
        m.surfaces[v].z = b.x;
        m.surfaces[v].w = b.y;
    }
}

}  // namespace

std::optional<MeshData> merge_parts(std::span<const MeshGroup::Part> parts, const MeshGroup& group) {
    MeshData merged;
    std::vector<int> owner;
    std::vector<Occluder> boxes;
    for (const MeshGroup::Part& p : parts) {
        std::optional<MeshData> data = mesh_from_descriptor(p.descriptor, nullptr);
        if (!data || data->positions.empty()) continue;
        const Material& mat = p.renderer->material;
        const glm::vec4 colour = mat.color();
        if (data->colors.empty()) data->colors.assign(data->positions.size(), glm::vec4(1.0f));
        for (glm::vec4& c : data->colors) c *= colour;
        data->surfaces.assign(data->positions.size(), glm::vec4(mat.gloss(), mat.emission(), 1.0f, 1.0f));
        owner.insert(owner.end(), data->positions.size(), int(boxes.size()));
        boxes.push_back({glm::inverse(p.local), data->bounds_min(), data->bounds_max()});
        merged.append(*data, p.local);
    }
    if (merged.positions.empty()) return std::nullopt;
    if (group.shade_size.x > 0 && group.shade_size.y > 0 && group.shade_size.z > 0)
        boxes.push_back({glm::translate(glm::mat4(1.0f), -group.shade_centre), -group.shade_size * 0.5f,
                         group.shade_size * 0.5f});
    if (group.bake) bake(merged, owner, boxes, group.bake_light);
    return merged;
}

namespace {

// The part's place in the group's frame: the local matrices from the part up to the group, so it stays
// exactly the same while the group moves.
glm::mat4 local_to_group(const MeshRenderer& r, const Transform& group) {
    glm::mat4 m(1.0f);
    for (const Transform* t = &r.transform(); t && t != &group; t = t->parent()) m = t->local_matrix() * m;
    return m;
}

// Fewer corner segments than the part's own mesh has when it is small on screen; 0 for its own mesh.
int segments_at(const MeshRenderer& r, const glm::mat4& world, const LodView* lod) {
    if (!lod || !r.lod_shape()) return 0;
    const int segments = lod_segments(r, world, *lod);
    return segments < r.lod_shape()->segments ? segments : 0;
}

}  // namespace

void MeshGroup::begin_parts() {
    frame_.clear();
    seen_.clear();
}

void MeshGroup::add_part(const MeshRenderer& part) {
    frame_.push_back(&part);
    seen_.push_back(part.change_stamp());
    seen_.push_back(part.material.change_stamp());
    seen_.push_back((part.cast_shadows ? 1u : 0u) | (part.receive_shadows ? 2u : 0u));
    for (const Transform* t = &part.transform(); t && t != &transform(); t = t->parent())
        seen_.push_back(t->change_stamp());
    seen_.push_back(0);  // the end of the part's chain (no stamp is 0)
}

DrawItem MeshGroup::merged_item(const mat4& world, MeshCache& cache, const LodView* lod) {
    bool same = seen_ == built_ && generation_ == cache.generation() &&
                settings_ == Settings{bake, bake_light, shade_centre, shade_size};
    // The level of detail follows the camera, so it is checked each frame, from the places kept.
    if (same && lod)
        for (size_t i = 0; i < frame_.size() && same; ++i)
            same = segments_at(*frame_[i], world * parts_[i].local, lod) == segments_[i];
    if (!same) rebuild(world, cache, lod);
    return {mesh_, world, &material_, cast_, receive_};
}

void MeshGroup::rebuild(const mat4& world, MeshCache& cache, const LodView* lod) {
    ++rebuilds_;
    settings_ = {bake, bake_light, shade_centre, shade_size};
    parts_.clear();
    segments_.clear();
    Hasher h;
    h.word(bake ? 1 : 0);
    if (bake) {
        h.floats(&bake_light.x, 3);
        h.floats(&shade_centre.x, 3);
        h.floats(&shade_size.x, 3);
    }
    float outline = 0;
    cast_ = receive_ = false;
    for (const MeshRenderer* r : frame_) {
        Part p{r, r->mesh(), local_to_group(*r, transform())};
        const int segments = segments_at(*r, world * p.local, lod);
        if (segments) p.descriptor += " s" + std::to_string(segments);
        const Material& mat = r->material;
        h.word(std::hash<std::string>{}(p.descriptor));
        h.floats(&p.local[0][0], 16);
        const glm::vec4 c = mat.color();
        const float surface[2] = {mat.gloss(), mat.emission()};
        h.floats(&c.x, 4);
        h.floats(surface, 2);
        if (mat.outline_width() > outline) {
            outline = mat.outline_width();
            material_.set_color("_OutlineColor", mat.outline_color());
        }
        cast_ |= r->cast_shadows;
        receive_ |= r->receive_shadows;
        parts_.push_back(std::move(p));
        segments_.push_back(segments);
    }
    material_.set_color("_Color", glm::vec4(1.0f));
    material_.set_float("_Outline", outline);
    // Copies alike share one merged mesh: its name is the hash of what went into it.
    char name[40];
    std::snprintf(name, sizeof name, "group:%016llx", static_cast<unsigned long long>(h.h));
    MeshId id = cache.find(name);
    if (!id) {
        std::optional<MeshData> data = merge_parts(parts_, *this);
        id = data ? cache.put(name, *data) : 0;
    }
    mesh_ = id;
    generation_ = cache.generation();
    built_.swap(seen_);
}

DrawItem MeshGroup::contact_item(const mat4& world, MeshCache& cache) {
    glm::vec3 lo, hi;
    if (contact_shadow <= 0 || !mesh_ || !cache.bounds(mesh_, &lo, &hi)) return {};
    const MeshId blob = cache.get("blob 1 s16");
    if (!blob) return {};
    // A little wider than the footprint, and just above the surface the group stands on.
    const glm::vec3 centre = (lo + hi) * 0.5f;
    const float rx = std::max((hi.x - lo.x) * 0.62f, 0.05f), rz = std::max((hi.z - lo.z) * 0.62f, 0.05f);
    const mat4 place =
        glm::scale(glm::translate(mat4(1.0f), {centre.x, lo.y + 0.006f, centre.z}), {rx, 1, rz});
    shadow_material_.set_color("_Color", glm::vec4(0, 0, 0, std::min(contact_shadow, 1.0f)));
    shadow_material_.set_float("_Emission", 1.0f);
    shadow_material_.set_float("_Gloss", 0.0f);
    return {blob, world * place, &shadow_material_, false, false};
}

}  // namespace eng
