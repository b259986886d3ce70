/*
 * Keeps local position, rotation and scale, and derives world values by walking up the parents on
 * each call, with no cached world matrix. World setters convert through the current parent, so
 * set_parent must read the old world values before it relinks and write them back after. The
 * parent's child list, or the scene's roots, holds the shared pointer to the object, so each move
 * between lists keeps a copy meanwhile.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace eng {

mat4 Transform::local_matrix() const {
    // A point is scaled first, then rotated, then moved.
    mat4 m = glm::translate(mat4(1), local_position_);
    m *= glm::mat4_cast(local_rotation_);
    return glm::scale(m, local_scale_);
}

mat4 Transform::local_to_world() const {
    return parent_ ? parent_->local_to_world() * local_matrix() : local_matrix();
}

vec3 Transform::position() const {
    return parent_ ? parent_->transform_point(local_position_) : local_position_;
}

void Transform::set_position(const vec3& p) {
    // Under an unrotated, unscaled parent at x = 10, a world x of 12 is stored as 2.
    assign(local_position_, parent_ ? parent_->inverse_transform_point(p) : p);
}

quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * local_rotation_ : local_rotation_;
}

void Transform::set_rotation(const quat& q) {
    // Normalising keeps rounding errors from building up over repeated sets.
    assign(local_rotation_, glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q));
}

vec3 Transform::lossy_scale() const {
    // Multiplies axis by axis and ignores rotation, so it is inexact under a rotated parent with
    // uneven scale.
    return parent_ ? parent_->lossy_scale() * local_scale_ : local_scale_;
}

void Transform::set_parent(Transform* parent, bool keep_world) {
    if (parent == parent_) return;
    // is_child_of counts the transform itself, so parenting to itself is refused too.
    if (parent && parent->is_child_of(this)) return;  // would make a cycle
    const vec3 wp = position();
    const quat wr = rotation();
    const vec3 ws = lossy_scale();

    Scene& s = scene();
    // Holds the object while it is in neither list; without it the erase could destroy the object
    // and this transform.
    std::shared_ptr<GameObject> self;
    if (parent_) {
        auto& sib = parent_->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == owner_; });
        self = *it;
        sib.erase(it);
    } else {
        self = s.take_root(owner_);
    }
    parent_ = parent;
    stamp_ = next_change_stamp();
    if (parent_)
        parent_->children_.push_back(self);
    else
        s.add_root(self);

    if (keep_world) {
        set_position(wp);
        set_rotation(wr);
        const vec3 ps = parent_ ? parent_->lossy_scale() : vec3(1);
        // World scale 2 under a parent scale of 4 gives 0.5. An axis where the parent is 0 takes
        // the world value, which avoids dividing by zero.
        assign(local_scale_, vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                                  ps.z != 0 ? ws.z / ps.z : ws.z));
    }
    owner_->update_hierarchy_active();
    s.refresh_activation(owner_);
}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= child_count()) return nullptr;
    return &children_[static_cast<size_t>(index)]->transform();
}

int Transform::sibling_index() const {
    const auto& sib = parent_ ? parent_->children_ : scene().roots();
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == owner_) return static_cast<int>(i);
    return 0;
}

void Transform::set_sibling_index(int index) {
    if (!parent_) {
        auto self = scene().take_root(owner_);
        scene().add_root(self, index);
        return;
    }
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == owner_; });
    auto self = *it;
    sib.erase(it);
    // The index counts places after removal: in A B C D, moving A to 2 gives B C A D.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, self);
}

void Transform::set_as_last_sibling() {
    // Larger than a real list: the clamp above, or add_root for a root, turns it into the end.
    set_sibling_index(1 << 30);
}

Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    // An empty path returns this transform. Only the first live child with a matching name is
    // followed, with no return to a later namesake.
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name() == part && !c->is_destroyed()) {
                next = &c->transform();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

bool Transform::is_child_of(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

std::string Transform::path() const {
    return parent_ ? parent_->path() + "/" + owner_->name() : owner_->name();
}

}  // namespace eng
