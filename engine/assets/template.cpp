/*
 * Turns JSON templates into trees of game objects and remembers which node each object came from,
 * so that it can be cloned later. A path goes through load_doc into a shared cache of parsed
 * documents; run_builder then walks the nodes with a Builder, which creates objects, applies their
 * fields and hands component entries to registered loaders. References between objects are queued
 * in the LoadContext and resolved once the whole tree stands. A build either succeeds and records
 * its origins in the current context, or throws inside, has its objects destroyed and gives null
 * with a message.
 */
#include "engine/assets/template.h"

#include <algorithm>
#include <sstream>
#include <unordered_map>

#include "engine/assets/resources.h"
#include "engine/core/context.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/parse.h"
#include "engine/core/scene.h"

namespace eng {
namespace {

// Built on first use, so a source file may register its loaders during static initialisation
// whatever the order in which the files are initialised.
std::map<std::string, ComponentRegistry::Loader>& loaders() {
    static std::map<std::string, ComponentRegistry::Loader> m;
    return m;
}

// Parsed documents by the exact path text asked for, shared by all contexts. They are const
// because origins and running builds point straight into them.
std::unordered_map<std::string, std::shared_ptr<const nlohmann::json>>& cache() {
    static std::unordered_map<std::string, std::shared_ptr<const nlohmann::json>> c;
    return c;
}

// Which node each instantiated object came from, for clone().
struct Origin {
    // Expires with the object; sweep_origins and clone use this to tell a dead entry from a live
    // one, as the map's key is just an address.
    std::weak_ptr<GameObject> obj;
    std::shared_ptr<const nlohmann::json> doc;  // keeps the node alive
    // Points inside doc, so the two must be set and copied together.
    const nlohmann::json* node;
    // Template path, or the label given to instantiate_json; it leads error messages and is the
    // key doc_for looks up.
    std::string source;
};
// An entry whose object is gone still holds a weak pointer, which keeps the object's make_shared block
// (object and control block) allocated. Such entries are swept whenever the map has doubled since the
// last sweep, so it holds at most about twice the live templated objects and the sweeps cost O(1) per
// object made. Until its sweep a dead object's address cannot be reused, so keys never alias.
constexpr size_t kMinSweepSize = 1024;
// The origins of the current context's objects: keyed by their addresses, they die with the run.
struct TemplateOrigins {
    std::unordered_map<const GameObject*, Origin> map;
    size_t next_sweep_size = kMinSweepSize;
};
// Fetches the slot at each call, so the result follows the current context; do not keep the
// reference across a context change.
std::unordered_map<const GameObject*, Origin>& origins() {
    return context().slot<TemplateOrigins>().map;
}
size_t& next_sweep_size() {
    return context().slot<TemplateOrigins>().next_sweep_size;
}
void sweep_origins() {
    for (auto it = origins().begin(); it != origins().end();)
        it = it->second.obj.expired() ? origins().erase(it) : std::next(it);
    // With 300 entries left the next sweep waits for 1024; with 3000 left it waits for 6000.
    next_sweep_size() = std::max(kMinSweepSize, 2 * origins().size());
}

// Returns the cached document or reads and parses the file, throwing TemplateError on failure.
// Failures are not cached, so a later call tries the file again.
std::shared_ptr<const nlohmann::json> load_doc(std::string_view path) {
    const std::string key(path);
    if (auto it = cache().find(key); it != cache().end()) return it->second;
    auto res = Resources::load_text(path);
    if (!res) throw TemplateError("template '" + key + "' not found under " + Resources::root().string());
    try {
        auto doc = std::make_shared<const nlohmann::json>(nlohmann::json::parse(res->text));
        if (!doc->is_object()) throw TemplateError(res->file.string() + ": a template must be a JSON object");
        // Stored only after the object check, so readers of the cache can rely on an object at the
        // top.
        cache()[key] = doc;
        return doc;
    } catch (const nlohmann::json::exception& e) {
        // A syntax error's message gives the line and column; a number too large for a double has none.
        throw TemplateError(res->file.string() + ": " + e.what());
    }
}

// A caller that asks for the error reports it; otherwise the log does, so it is said once.
void report_error(const std::string& msg, std::string* error) {
    if (error)
        *error = msg;
    else
        log_error(msg);
}

// A missing key leaves out as it was, which is how callers keep their defaults. The length must
// match exactly: [1, 2] for a vec3 throws.
template <int N>
void read_vec(const LoadContext& ctx, const nlohmann::json& j, const char* key, glm::vec<N, float>& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_array() || it->size() != N)
        ctx.fail(std::string("field '") + key + "': expected an array of " + std::to_string(N) + " numbers");
    for (int i = 0; i < N; ++i) {
        if (!(*it)[i].is_number()) ctx.fail(std::string("field '") + key + "': expected numbers");
        out[i] = (*it)[i].get<float>();
    }
}

// State of a single build. It is not reused, since ctx gathers deferred work and made lists the
// objects to record or take back.
struct Builder {
    std::shared_ptr<const nlohmann::json> doc;
    LoadContext ctx;
    std::vector<std::pair<GameObject*, Origin>> made;

    // Creates the object for a node, or builds the template it includes, then applies the node's
    // own fields. It throws on bad input and leaves the clean-up to run_builder.
    GameObject* build(const nlohmann::json& node, GameObject* parent, const std::string& path,
                      const std::string& source, std::shared_ptr<const nlohmann::json> owner_doc, int depth) {
        // Child levels and includes both count, from 0 at the root, so depth 32 is accepted and 33
        // throws. Without the limit a template that includes itself would recurse until the stack
        // ran out.
        if (depth > 32)
            throw TemplateError(source + ": templates nest too deeply (a template includes itself?)");
        if (!node.is_object()) throw TemplateError(source + ": " + path + ": a node must be a JSON object");
        GameObject* obj = nullptr;
        if (auto t = node.find("template"); t != node.end()) {
            if (!t->is_string()) throw TemplateError(source + ": " + path + ": 'template' must be a path");
            const std::string sub = t->get<std::string>();
            std::shared_ptr<const nlohmann::json> sub_doc;
            try {
                sub_doc = load_doc(sub);
            } catch (const TemplateError& e) {
                throw TemplateError(source + ": " + path + ": " + e.what());
            }
            // The included root is built complete, and this node's fields then go on top. If the
            // included template sets position 1 and scale 2 and this node sets position 5, the
            // object ends at position 5 with scale 2. Its recorded origin is the included root
            // node, not this one.
            obj = build(*sub_doc, parent, sub_doc->value("name", std::string("?")), sub, sub_doc, depth + 1);
        } else {
            obj = GameObject::create(node.value("name", std::string("GameObject")), parent);
            made.push_back({obj, Origin{obj->weak_from_this(), owner_doc, &node, source}});
        }
        // Set after the nested build, which leaves its own source and path in ctx; otherwise
        // errors in this node would name the included template.
        ctx.source = source;
        ctx.node = path;
        apply(node, *obj, depth);
        return obj;
    }

    // Runs once per node, so an object made through an include passes here again for each
    // including node. Fields that are absent must therefore leave the object's present state
    // alone.
    void apply(const nlohmann::json& node, GameObject& obj, int depth) {
        if (auto n = node.find("name"); n != node.end() && n->is_string())
            obj.set_name(n->get<std::string>());
        if (auto l = node.find("layer"); l != node.end()) {
            if (!l->is_string()) ctx.fail("field 'layer': expected a layer name");
            const int layer = layer_from_name(l->get<std::string>());
            if (layer < 0) ctx.fail("field 'layer': no free layer for '" + l->get<std::string>() + "'");
            obj.set_layer(layer);
        }
        // Starts from the current position rather than zero, so a node without the field keeps
        // what an included template set.
        vec3 v = obj.transform().local_position();
        ctx.read(node, "position", v);
        obj.transform().set_local_position(v);
        // Tested for presence first because e starts at zero, and setting it regardless would wipe
        // an included template's rotation.
        if (node.contains("rotation")) {
            vec3 e{0};
            ctx.read(node, "rotation", e);
            obj.transform().set_local_euler_angles(e);
        }
        v = obj.transform().local_scale();
        ctx.read(node, "scale", v);
        obj.transform().set_local_scale(v);

        if (auto comps = node.find("components"); comps != node.end()) {
            if (!comps->is_array()) ctx.fail("'components' must be an array");
            for (size_t i = 0; i < comps->size(); ++i) {
                const auto& cj = (*comps)[i];
                const std::string type = cj.is_object() ? cj.value("type", std::string()) : std::string();
                auto it = loaders().find(type);
                if (it == loaders().end())
                    ctx.fail("components[" + std::to_string(i) + "]: unknown component type '" + type + "'");
                // The type is added to the path for the loader's error messages, as in "Panel/Icon
                // (Image)", and taken off again before the next component.
                const std::string saved = ctx.node;
                ctx.node = saved + " (" + type + ")";
                // defer_paths copies this pointer, so it has to be set before the loader runs;
                // references are then searched from the component's own object.
                ctx.object = &obj;
                it->second(obj, cj, ctx);
                ctx.node = saved;
            }
        }
        if (auto ch = node.find("children"); ch != node.end()) {
            if (!ch->is_array()) ctx.fail("'children' must be an array");
            // Copies, because building a child overwrites both fields in ctx; they are put back
            // after each child.
            const std::string source = ctx.source, here = ctx.node;
            for (const auto& c : *ch) {
                const std::string child_path = here + "/" + c.value("name", std::string("?"));
                build(c, &obj, child_path, source, doc_for(source), depth + 1);
                ctx.source = source;
                ctx.node = here;
            }
        }
        // Active last, so that a node switched off in the template is built and then hidden.
        if (auto a = node.find("active"); a != node.end()) {
            if (!a->is_boolean()) ctx.fail("field 'active': expected true or false");
            obj.set_active(a->get<bool>());
        }
    }

    // Finds the document that owns children of the given source, which may be an included template
    // rather than the one the build began with. A source that is not in the cache falls back to
    // the builder's own document.
    std::shared_ptr<const nlohmann::json> doc_for(const std::string& source) {
        auto it = cache().find(source);
        return it != cache().end() ? it->second : doc;
    }
};

// Builds with the lifecycle suspended, so objects are not woken half made or with unresolved
// references. Returns the root, or null after undoing the build and reporting the error.
GameObject* run_builder(Builder& b, const nlohmann::json& node, GameObject* parent, const std::string& source,
                        std::string* error) {
    Scene& s = scene();
    s.suspend_lifecycle();
    GameObject* root = nullptr;
    try {
        // root stays null until the whole tree is built; the handler uses that to tell a failed
        // build from a failed deferred step.
        root = b.build(node, parent, node.value("name", std::string("?")), source, b.doc, 0);
        // Must come before the deferred functions, which fall back to searching from the root.
        b.ctx.root = root;
        for (auto& fn : b.ctx.deferred_) fn();
    } catch (const std::exception& e) {
        // Take back everything that was made, without waking it.
        for (auto& [obj, origin] : b.made) origins().erase(obj);
        // With a root, the failure came from a deferred step and destroying the root covers the
        // tree. Without one, the objects made so far are searched for those at the top, with no
        // parent or directly under the caller's; the others hang below them.
        if (root) {
            GameObject::destroy(root);
        } else {
            for (auto& [obj, origin] : b.made)
                if (!obj->parent() || obj->parent() == parent) GameObject::destroy(obj);
        }
        s.resume_lifecycle(nullptr);
        s.end_frame();
        const std::string msg = std::string(e.what());
        report_error(msg, error);
        return nullptr;
    }
    // Recorded only on success and before resume_lifecycle, so code that runs on waking can
    // already clone these objects.
    for (auto& [obj, origin] : b.made) origins()[obj] = std::move(origin);
    if (origins().size() >= next_sweep_size()) sweep_origins();
    s.resume_lifecycle(root);
    return root;
}

}  // namespace

void LoadContext::fail(const std::string& what) const {
    throw TemplateError(source + ": " + node + ": " + what);
}

// Queues a lookup of paths and passes the objects found to set, in the same order. One path that
// cannot be found fails the whole build.
void LoadContext::defer_paths(const char* key, std::vector<std::string> paths,
                              std::function<void(const std::vector<GameObject*>&)> set) {
    // The object and the error prefix are copied now, because ctx will have moved on to other
    // nodes by the time the function runs.
    GameObject* self = object;
    const std::string where = source + ": " + node + ": field '" + key + "'";
    // The root is known once the whole tree is built, when this runs; the context outlives the build.
    defer([this, self, paths = std::move(paths), where, set = std::move(set)] {
        std::vector<GameObject*> found;
        for (const std::string& p : paths) {
            // An empty path means the component's own object. Others are searched from that object
            // first and from the root second, so a nearby match wins over one elsewhere in the
            // tree.
            GameObject* o = !self ? nullptr : p.empty() ? self : self->find(p);
            if (!o && root && !p.empty()) o = root->name() == p ? root : root->find(p);
            if (!o) throw TemplateError(where + ": no object '" + p + "'");
            found.push_back(o);
        }
        set(found);
    });
}

// out is written after the loader has returned, so it must be a field of the component or
// something else that outlives the build, never a local. An absent or empty path leaves it
// unchanged.
void LoadContext::ref(const nlohmann::json& j, const char* key, GameObject*& out) {
    std::string path;
    read(j, key, path);
    if (!path.empty())
        defer_paths(key, {path}, [&out](const std::vector<GameObject*>& found) { out = found[0]; });
}

void LoadContext::ref(const nlohmann::json& j, const char* key, Ref<GameObject>& out) {
    std::string path;
    read(j, key, path);
    if (!path.empty())
        defer_paths(key, {path}, [&out](const std::vector<GameObject*>& found) { out = found[0]; });
}

// Here an empty entry inside the list stands for the component's own object, while an absent or
// empty list leaves out unchanged. Repeated paths give repeated entries.
void LoadContext::ref(const nlohmann::json& j, const char* key, std::vector<Ref<GameObject>>& out) {
    std::vector<std::string> paths;
    read(j, key, paths);
    if (paths.empty()) return;
    defer_paths(key, std::move(paths),
                [&out](const std::vector<GameObject*>& found) { out.assign(found.begin(), found.end()); });
}

// As in the other overloads, an absent key keeps the caller's default while a wrong type, null
// included, throws. Whole numbers are accepted here.
void LoadContext::read(const nlohmann::json& j, const char* key, float& out) const {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_number()) fail(std::string("field '") + key + "': expected a number");
    out = it->get<float>();
}
// A number written as 3.0 is parsed as floating point and so is refused.
void LoadContext::read(const nlohmann::json& j, const char* key, int& out) const {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_number_integer()) fail(std::string("field '") + key + "': expected a whole number");
    out = it->get<int>();
}
void LoadContext::read(const nlohmann::json& j, const char* key, bool& out) const {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_boolean()) fail(std::string("field '") + key + "': expected true or false");
    out = it->get<bool>();
}
void LoadContext::read(const nlohmann::json& j, const char* key, std::string& out) const {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_string()) fail(std::string("field '") + key + "': expected a text");
    out = it->get<std::string>();
}
void LoadContext::read(const nlohmann::json& j, const char* key, vec2& out) const {
    read_vec<2>(*this, j, key, out);
}
void LoadContext::read(const nlohmann::json& j, const char* key, vec3& out) const {
    read_vec<3>(*this, j, key, out);
}
// Accepts a hex colour text, three numbers or four. Three numbers get alpha 1, so [1, 0.5, 0]
// gives (1, 0.5, 0, 1); any other length reaches read_vec<4>, which reports that it wants four.
void LoadContext::read(const nlohmann::json& j, const char* key, vec4& out) const {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (it->is_string()) {
        const std::string s = it->get<std::string>();
        const auto c = parse_hex_colour(s);
        if (!c)
            fail(std::string("field '") + key + "': bad colour '" + s +
                 "' (expected \"#rrggbb\" or \"#rrggbbaa\")");
        out = *c;
        return;
    }
    if (it->is_array() && it->size() == 3) {
        vec3 v;
        read_vec<3>(*this, j, key, v);
        out = vec4(v, 1);
        return;
    }
    read_vec<4>(*this, j, key, out);
}
void LoadContext::read(const nlohmann::json& j, const char* key, std::vector<std::string>& out) const {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_array()) fail(std::string("field '") + key + "': expected an array of texts");
    // The array replaces the default list rather than adding to it, so [] empties it.
    out.clear();
    for (auto& e : *it) {
        if (!e.is_string()) fail(std::string("field '") + key + "': expected an array of texts");
        out.push_back(e.get<std::string>());
    }
}

// Registering a type again replaces its earlier loader.
void ComponentRegistry::add(const std::string& type, Loader loader) {
    loaders()[type] = std::move(loader);
}
bool ComponentRegistry::has(const std::string& type) {
    return loaders().count(type) > 0;
}

// Throws TemplateError where instantiate would return null. The reference lasts only as long as
// something holds the document, so do not keep it across clear_cache.
const nlohmann::json& Templates::get(std::string_view path) {
    return *load_doc(path);
}

// Looks for the file only: it does not parse it, nor count a document supplied through
// keep_parsed.
bool Templates::exists(std::string_view path) {
    return Resources::find(path).has_value();
}

// Puts a document parsed elsewhere into the cache, so load_doc need not read the file. One already
// cached stays, which keeps references to it good, and anything but an object is dropped.
void Templates::keep_parsed(std::string_view path, nlohmann::json doc) {
    if (!doc.is_object()) return;
    cache().try_emplace(std::string(path), std::make_shared<const nlohmann::json>(std::move(doc)));
}

// Objects already made can still be cloned, since their origins hold their own share of the
// documents.
void Templates::clear_cache() {
    cache().clear();
}

// Includes dead objects whose entries have not been swept yet, so it can exceed the number alive.
size_t Templates::tracked_objects() {
    return origins().size();
}

// Loading has its own handler because nothing has been made at that point and there is no scene
// work to undo.
GameObject* Templates::instantiate(std::string_view path, GameObject* parent, std::string* error) {
    Builder b;
    try {
        b.doc = load_doc(path);
    } catch (const std::exception& e) {
        report_error(e.what(), error);
        return nullptr;
    }
    return run_builder(b, *b.doc, parent, std::string(path), error);
}

GameObject* Templates::instantiate_json(const nlohmann::json& node, GameObject* parent,
                                        std::string_view source, std::string* error) {
    Builder b;
    // Copied because the origins will point into this document long after the caller's node may be
    // gone.
    b.doc = std::make_shared<const nlohmann::json>(node);
    return run_builder(b, *b.doc, parent, std::string(source), error);
}

// Builds a fresh object from the original's template node, then copies the root's local transform
// and active flag. Other changes made since, to components or children for instance, are not
// carried over.
GameObject* Templates::clone(GameObject* original, GameObject* parent, std::string* error) {
    auto it = original ? origins().find(original) : origins().end();
    if (it != origins().end() && it->second.obj.expired()) {
        origins().erase(it);
        it = origins().end();
    }
    if (it == origins().end()) {
        if (error) *error = "object did not come from a template";
        return nullptr;
    }
    Builder b;
    // Shares the document so that the node stays alive through the build, whatever happens to the
    // original's entry.
    b.doc = it->second.doc;
    // The build adds to the origins map, which may rehash and invalidate the iterator, so it must
    // not be used after this call.
    GameObject* copy = run_builder(b, *it->second.node, parent, it->second.source, error);
    if (copy) {
        copy->transform().set_local_position(original->transform().local_position());
        copy->transform().set_local_rotation(original->transform().local_rotation());
        copy->transform().set_local_scale(original->transform().local_scale());
        copy->set_active(original->active_self());
    }
    return copy;
}

}  // namespace eng
