#pragma once
// Transform: position, rotation and scale relative to the parent, and the parent-child tree.
// Children keep sibling order (index 0 first; the interface draws later siblings on top).
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/change_stamp.h"
#include "engine/core/math.h"

namespace eng {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject* game_object() const { return owner_; }

    // Local values (relative to the parent).
    const vec3& local_position() const { return local_position_; }
    void set_local_position(const vec3& p) { assign(local_position_, p); }
    const quat& local_rotation() const { return local_rotation_; }
    void set_local_rotation(const quat& q) { assign(local_rotation_, glm::normalize(q)); }
    vec3 local_euler_angles() const { return quat_to_euler(local_rotation_); }
    void set_local_euler_angles(const vec3& d) { assign(local_rotation_, euler_to_quat(d)); }
    const vec3& local_scale() const { return local_scale_; }
    void set_local_scale(const vec3& s) { assign(local_scale_, s); }
    // Changes whenever the local values or the parent change (change_stamp.h); a value set again to
    // what it was keeps it.
    uint64_t change_stamp() const { return stamp_; }

    // World values.
    vec3 position() const;
    void set_position(const vec3& p);
    quat rotation() const;
    void set_rotation(const quat& q);
    vec3 euler_angles() const { return quat_to_euler(rotation()); }
    void set_euler_angles(const vec3& d) { set_rotation(euler_to_quat(d)); }
    vec3 lossy_scale() const;

    mat4 local_matrix() const;
    mat4 local_to_world() const;
    mat4 world_to_local() const { return glm::inverse(local_to_world()); }
    vec3 transform_point(const vec3& p) const { return vec3(local_to_world() * vec4(p, 1)); }
    vec3 inverse_transform_point(const vec3& p) const { return vec3(world_to_local() * vec4(p, 1)); }
    vec3 forward() const { return rotate(rotation(), {0, 0, 1}); }
    vec3 up() const { return rotate(rotation(), {0, 1, 0}); }
    vec3 right() const { return rotate(rotation(), {1, 0, 0}); }
    // Turns by euler degrees about the local axes (applied after the current rotation).
    void rotate_local(const vec3& degrees) {
        assign(local_rotation_, local_rotation_ * euler_to_quat(degrees));
    }

    // Tree.
    Transform* parent() const { return parent_; }
    // Moves under a new parent (nullptr = scene root). With keep_world the world position, rotation and
    // scale stay as they were; otherwise the local values stay.
    void set_parent(Transform* parent, bool keep_world = true);
    int child_count() const { return static_cast<int>(children_.size()); }
    Transform* child(int index) const;
    int sibling_index() const;
    void set_sibling_index(int index);
    void set_as_first_sibling() { set_sibling_index(0); }
    void set_as_last_sibling();
    // Finds a descendant by name ("Child") or path ("A/B/C"), active or not; nullptr when absent.
    Transform* find(std::string_view path) const;
    bool is_child_of(const Transform* other) const;  // true for itself too
    // The path from the root, "Root/A/B".
    std::string path() const;

private:
    friend class GameObject;
    friend class Scene;
    template <class T>
    void assign(T& field, const T& value) {
        if (field == value) return;
        field = value;
        stamp_ = next_change_stamp();
    }

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<std::shared_ptr<GameObject>> children_;  // ownership of the child objects
    vec3 local_position_{0};
    quat local_rotation_{1, 0, 0, 0};
    vec3 local_scale_{1};
    uint64_t stamp_ = next_change_stamp();
};

}  // namespace eng
