#pragma once
// GameObject: a named node of the scene with a transform, an active flag, a layer and components.
//
// Objects are owned by their parent's transform (root objects by the scene). Destroying is deferred to
// the end of the frame: destroy() marks the object at once (Ref<> then yields nullptr, routines stop,
// updates skip it) and the end of the frame delivers on_disable/on_destroy and frees it.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/transform.h"

namespace eng {

class Scene;

class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    // Creates an object under `parent` (nullptr = scene root) in the current scene.
    static GameObject* create(std::string name, GameObject* parent = nullptr);
    // Requests destruction of the object and its children at the end of this frame.
    static void destroy(GameObject* obj);
    // Removes one component at the end of the frame.
    static void destroy(Component* c);

    explicit GameObject(std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    GameObject* parent() const;

    bool active_self() const { return active_; }
    // The object and all its ancestors are active. Kept up to date by set_active and re-parenting (the
    // activation cascade), so asking costs nothing however deep the object sits.
    bool active_in_hierarchy() const { return hierarchy_active_; }
    void set_active(bool on);

    int layer() const { return layer_; }
    void set_layer(int layer) { layer_ = layer; }
    void set_layer_recursive(int layer);

    bool is_destroyed() const { return destroyed_; }
    std::shared_ptr<GameObject> shared_handle() { return shared_from_this(); }

    template <class T, class... Args>
    T* add_component(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    // Adds an already constructed component (used by the template loader's registry).
    Component* add_component(std::shared_ptr<Component> c) {
        Component* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    template <class T>
    T* get_component() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
        return out;
    }
    // Depth first, this object first. Inactive objects are included only with include_inactive.
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const {
        std::vector<T*> all = get_components_in_children<T>(include_inactive);
        return all.empty() ? nullptr : all.front();
    }
    template <class T>
    std::vector<T*> get_components_in_children(bool include_inactive = false) const {
        std::vector<T*> out;
        collect_in_children<T>(out, include_inactive);
        return out;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    // A descendant by name or path ("A/B"), active or not.
    GameObject* find(std::string_view path) const;
    // The first descendant with this name at any depth (depth first, in sibling order), active or not.
    GameObject* find_deep(std::string_view name) const;

private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    template <class T>
    void collect_in_children(std::vector<T*>& out, bool include_inactive) const {
        if (!include_inactive && !active_in_hierarchy()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
        for (auto& child : transform_.children_) child->collect_in_children<T>(out, include_inactive);
    }
    void attach(std::shared_ptr<Component> c);
    // Recomputes active_in_hierarchy from the parent and passes a change down to the children.
    void update_hierarchy_active();

    std::string name_;
    Transform transform_;
    std::vector<std::shared_ptr<Component>> components_;
    bool active_ = true;
    bool destroyed_ = false;
    bool hierarchy_active_ = true;    // this and every ancestor active (see active_in_hierarchy)
    bool in_hierarchy_cache_ = true;  // last delivered activeInHierarchy state
    int layer_ = 0;
    Scene* scene_ = nullptr;
};

}  // namespace eng
