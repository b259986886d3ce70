/*
 * Builds the tree of objects, attaches their components and keeps a cached active flag on each
 * node in step with its ancestors. A parent's transform, or the scene for a root, holds the owning
 * pointer, so the raw pointers returned here are borrowed. A change of activity goes in two steps:
 * the flags are recomputed down the tree, then the scene is told to refresh. Destruction is only
 * queued with the scene.
 */
#include "engine/core/game_object.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace eng {

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(this) {}
GameObject::~GameObject() = default;

GameObject* GameObject::create(std::string name, GameObject* parent) {
    auto obj = std::make_shared<GameObject>(std::move(name));
    GameObject* raw = obj.get();
    raw->scene_ = &scene();
    if (parent) {
        raw->transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(std::move(obj));
    } else {
        scene().add_root(std::move(obj));
    }
    raw->update_hierarchy_active();
    // Both flags start true, so under an inactive parent the line above turns one false and this
    // copies it, leaving no difference between them.
    raw->in_hierarchy_cache_ = raw->active_in_hierarchy();
    return raw;
}

void GameObject::destroy(GameObject* obj) {
    if (obj && !obj->destroyed_) scene().queue_destroy(obj);
}

void GameObject::destroy(Component* c) {
    if (c && !c->destroyed_) scene().queue_destroy(c);
}

GameObject* GameObject::parent() const {
    return transform_.parent_ ? transform_.parent_->owner_ : nullptr;
}

void GameObject::update_hierarchy_active() {
    const GameObject* p = parent();
    const bool now = active_ && (!p || p->hierarchy_active_);
    if (now == hierarchy_active_) return;  // the children's state depends only on ours: unchanged too
    hierarchy_active_ = now;
    for (auto& child : transform_.children_) child->update_hierarchy_active();
}

void GameObject::set_active(bool on) {
    if (active_ == on) return;
    active_ = on;
    update_hierarchy_active();
    scene().refresh_activation(this);
}

void GameObject::set_layer_recursive(int layer) {
    layer_ = layer;
    for (auto& c : transform_.children_) c->set_layer_recursive(layer);
}

GameObject* GameObject::find(std::string_view path) const {
    Transform* t = transform_.find(path);
    return t ? t->game_object() : nullptr;
}

GameObject* GameObject::find_deep(std::string_view name) const {
    for (const auto& child : transform_.children_) {
        // A destroyed child is skipped together with its whole subtree.
        if (child->is_destroyed()) continue;
        if (child->name() == name) return child.get();
        if (GameObject* d = child->find_deep(name)) return d;
    }
    return nullptr;
}

void GameObject::attach(std::shared_ptr<Component> c) {
    c->owner_ = this;
    c->created_frame_ = time().frame;
    components_.push_back(c);
    Scene& s = scene();
    s.register_component(c);
    c->on_attach();
    if (s.lifecycle_suspended() || !active_in_hierarchy()) return;
    c->awoken_ = true;
    c->awake();
    // awake() may have disabled or destroyed the component, switched the object off or already led
    // to on_enable, so all of it is checked again.
    if (c->enabled_ && !c->destroyed_ && active_in_hierarchy() && !c->enable_called_) {
        c->enable_called_ = true;
        c->on_enable();
    }
}

}  // namespace eng
