/*
 * Finds the nearest collider a ray hits. Colliders add themselves to a per-context list when
 * enabled and leave it when disabled; raycast() walks that list, filters it and compares the
 * distances from each intersect(). Those distances must share world units, so ray directions are
 * expected to have unit length.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/context.h"
#include "engine/core/game_object.h"

namespace eng {
namespace {

// The enabled colliders of the current context.
struct ActiveColliders {
    // Non-owning pointers in the order of enabling.
    std::vector<Collider*> list;
};
std::vector<Collider*>& active_colliders() {
    return context().slot<ActiveColliders>().list;
}

// Slab test in the box's local space; returns the entry distance in local ray units.
std::optional<float> ray_aabb(const vec3& o, const vec3& d, const vec3& lo, const vec3& hi) {
    // Entry and exit distances, narrowed axis by axis. From z = -5 along +z, a unit box at the
    // origin gives 4.5 and 5.5, so 4.5 is returned.
    float t0 = -1e30f, t1 = 1e30f;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces would divide by about zero; it either misses
        // outright or leaves the interval as it is.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return std::nullopt;
            continue;
        }
        float a = (lo[i] - o[i]) / d[i];
        float b = (hi[i] - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return std::nullopt;
    }
    if (t1 < 0) return std::nullopt;
    return t0 >= 0 ? t0 : 0.0f;  // a ray starting inside hits at once
}

}  // namespace

void Collider::on_enable() {
    active_colliders().push_back(this);
}
void Collider::on_disable() {
    auto& c = active_colliders();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

std::optional<float> BoxCollider::intersect(const Ray& ray) const {
    const mat4 inv = transform().world_to_local();
    const vec3 o = vec3(inv * vec4(ray.origin, 1));
    // Not renormalised: at scale 2 a unit direction becomes 0.5 long, so a face 4 world units away
    // is 2 local units away and t is still 4.
    const vec3 d = vec3(inv * vec4(ray.direction, 0));
    auto t = ray_aabb(o, d, center - size * 0.5f, center + size * 0.5f);
    if (!t) return std::nullopt;
    // Local t maps to world t because d is the local image of the unit world direction.
    return *t;
}

std::optional<float> SphereCollider::intersect(const Ray& ray) const {
    const vec3 c = transform().transform_point(center);
    const vec3 s = transform().lossy_scale();
    // The largest axis scale keeps the shape a sphere: radius 0.5 at scale (1, 2, 3) gives 1.5.
    const float r = radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    const vec3 oc = ray.origin - c;
    const float b = glm::dot(oc, ray.direction);
    // Quadratic with a leading factor of 1. For radius 1 centred 5 ahead, b = -5, cc = 24, disc =
    // 1 and t = 4.
    const float cc = glm::dot(oc, oc) - r * r;
    const float disc = b * b - cc;
    if (disc < 0) return std::nullopt;
    const float sq = std::sqrt(disc);
    float t = -b - sq;
    if (t < 0) t = -b + sq;
    if (t < 0) return std::nullopt;
    return cc <= 0 ? 0.0f : t;
}

std::optional<RaycastHit> raycast(const Ray& ray, uint32_t layer_mask, float max_distance) {
    std::optional<RaycastHit> best;
    for (Collider* c : active_colliders()) {
        if (c->is_destroyed() || !c->is_active_and_enabled()) continue;
        const int layer = c->game_object()->layer();
        // The layer is a bit index, so layer 3 tests bit value 8.
        if (!(layer_mask & (1u << layer))) continue;
        auto t = c->intersect(ray);
        if (!t || *t > max_distance) continue;
        // On equal distances the collider enabled earlier stays.
        if (!best || *t < best->distance) best = RaycastHit{c, c->game_object(), ray.at(*t), *t};
    }
    return best;
}

}  // namespace eng
