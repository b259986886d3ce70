#pragma once
// Templates (prefabs): JSON trees of objects, instantiated into the scene.
//
//   {
//     "name": "UI_Win", "active": true, "layer": "UI",
//     "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "Image", "color": [1, 1, 1, 1] } ],
//     "children": [ { "name": "m_Close_Btn_Obj", ... }, { "template": "Prefabs/UI/Coin", "name": "Coin" } ]
//   }
//
// A node with "template" instantiates that template in its place; its other keys override the root's
// name, active flag, layer and transform, and add components and children. Component types are looked up
// in the registry, which every module fills with register_*_components() at start (no static
// initialisers: a static library would drop them). While a tree is built, components do not wake; once it
// is complete, awake/on_enable run for the whole tree, parents first, so awake() can find children by name.
// Errors name the template, the node path and the field; a failed instantiation creates nothing.
// The parsed documents and the registry are kept for the process; which node each object came from (for
// clone()) is kept by the current context, so a new run starts with none. Loaders take references to
// other objects of the tree by path with LoadContext::ref.
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"

namespace eng {

struct TemplateError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Passed to component loaders: where in which template we are, and fix-ups to run once the tree exists.
class LoadContext {
public:
    std::string source;  // template path
    std::string node;    // node path inside it, "UI_Win/m_Close_Btn_Obj"
    GameObject* root = nullptr;
    GameObject* object = nullptr;  // the object whose components are loading

    // Runs after the whole tree is built, before anything wakes (to resolve references by path).
    void defer(std::function<void()> fn) { deferred_.push_back(std::move(fn)); }
    [[noreturn]] void fail(const std::string& what) const;

    // Typed field readers: leave `out` unchanged when the key is absent; throw TemplateError naming the
    // field when it is present with the wrong shape.
    void read(const nlohmann::json& j, const char* key, float& out) const;
    void read(const nlohmann::json& j, const char* key, int& out) const;
    void read(const nlohmann::json& j, const char* key, bool& out) const;
    void read(const nlohmann::json& j, const char* key, std::string& out) const;
    void read(const nlohmann::json& j, const char* key, vec2& out) const;
    void read(const nlohmann::json& j, const char* key, vec3& out) const;
    void read(const nlohmann::json& j, const char* key,
              vec4& out) const;  // colours: [r, g, b] or [r, g, b, a], or "#rrggbb[aa]"
    void read(const nlohmann::json& j, const char* key, std::vector<std::string>& out) const;

    // References by object path, filled once the tree is built (before anything wakes). A path is looked
    // up below the loading object ("" in a list is the object itself), then from the template's root (its
    // own name or a path below it). An absent key or an empty path leaves `out` as it is; a list replaces
    // it. A path that names nothing fails the template, naming the template, node, key and path.
    void ref(const nlohmann::json& j, const char* key, GameObject*& out);
    void ref(const nlohmann::json& j, const char* key, Ref<GameObject>& out);
    void ref(const nlohmann::json& j, const char* key, std::vector<Ref<GameObject>>& out);
    // The component C on the object at the path; `type` names C in the error when the object has none.
    template <class C>
    void ref(const nlohmann::json& j, const char* key, Ref<C>& out, const char* type) {
        std::string path;
        read(j, key, path);
        if (path.empty()) return;
        const std::string where =
            source + ": " + node + ": field '" + key + "': '" + path + "' has no " + type;
        defer_paths(key, {path}, [&out, where](const std::vector<GameObject*>& found) {
            C* c = found[0]->get_component<C>();
            if (!c) throw TemplateError(where);
            out = c;
        });
    }

    std::vector<std::function<void()>> deferred_;

private:
    // Once the tree is built: looks up each path for `key` and hands the objects, in order, to `set`.
    void defer_paths(const char* key, std::vector<std::string> paths,
                     std::function<void(const std::vector<GameObject*>&)> set);
};

class ComponentRegistry {
public:
    using Loader = std::function<Component*(GameObject& obj, const nlohmann::json& fields, LoadContext& ctx)>;
    static void add(const std::string& type, Loader loader);
    // Registers T, loading its fields with T::load(fields, ctx) when T has one.
    template <class T>
    static void add(const std::string& type) {
        add(type, [](GameObject& obj, const nlohmann::json& fields, LoadContext& ctx) -> Component* {
            T* c = obj.add_component<T>();
            if constexpr (requires(T & t) { t.load(fields, ctx); }) c->load(fields, ctx);
            return c;
        });
    }
    static bool has(const std::string& type);
};

class Templates {
public:
    // The parsed template at a resource path ("Prefabs/UI/UI_Main"), cached. Throws TemplateError.
    static const nlohmann::json& get(std::string_view path);
    // Instantiates a template under parent (nullptr = scene root). On error fills *error when given
    // (the caller reports it), else logs it, and returns nullptr with nothing created.
    static GameObject* instantiate(std::string_view path, GameObject* parent = nullptr,
                                   std::string* error = nullptr);
    static GameObject* instantiate_json(const nlohmann::json& node, GameObject* parent,
                                        std::string_view source, std::string* error = nullptr);
    // A copy of an object that came from a template (or a template child), built from the same node, with
    // the original's local transform and active flag. nullptr when the object did not come from a template.
    static GameObject* clone(GameObject* original, GameObject* parent, std::string* error = nullptr);
    static bool exists(std::string_view path);
    // Keeps DOC as the parsed template at PATH unless one is cached: for a caller that has parsed the
    // file already (the game's start-up check reads every template), so that loading does not parse it
    // again. DOC must be an object, as a template is.
    static void keep_parsed(std::string_view path, nlohmann::json doc);
    // Forgets the parsed documents (after template files changed); objects made already keep theirs.
    static void clear_cache();
    // Objects whose origin is kept for clone(): the live ones and destroyed ones awaiting the next sweep
    // (at most about twice the live ones). For memory checks.
    static size_t tracked_objects();
};

}  // namespace eng
