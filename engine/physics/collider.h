#pragma once
// Colliders for ray casts: boxes and spheres in their object's local space (so they turn and scale with
// it). Only colliders that are enabled on active objects take part; the object's layer filters them.
#include <cstdint>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/core/math.h"

namespace eng {

class Collider : public Component {
public:
    // Distance along the ray to the first hit, if any (ray in world space).
    virtual std::optional<float> intersect(const Ray& ray) const = 0;

protected:
    void on_enable() override;
    void on_disable() override;
};

class BoxCollider : public Collider {
public:
    vec3 center{0};
    vec3 size{1};
    std::optional<float> intersect(const Ray& ray) const override;
};

class SphereCollider : public Collider {
public:
    vec3 center{0};
    float radius = 0.5f;
    std::optional<float> intersect(const Ray& ray) const override;
};

struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* game_object = nullptr;
    vec3 point{0};
    float distance = 0;
};

// The nearest hit among active colliders whose layer is in layer_mask, within max_distance.
std::optional<RaycastHit> raycast(const Ray& ray, uint32_t layer_mask = kAllLayers,
                                  float max_distance = 1e9f);

}  // namespace eng
