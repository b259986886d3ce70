#pragma once
// Template field helpers shared by the gameplay components: lists of object paths resolved once the
// template's tree exists.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace gameplay_fields {

// Reads `key` as a list of paths below `self` ("" = self) into `out` after the tree is built; a path
// that names nothing fails the template with the field and the path.
inline void ReadPaths(const nlohmann::json& fields, eng::LoadContext& ctx, const char* key,
                      eng::GameObject* self, std::vector<eng::Ref<eng::GameObject>>& out) {
    std::vector<std::string> paths;
    ctx.read(fields, key, paths);
    if (paths.empty()) return;
    const std::string where = ctx.source + ": " + ctx.node + ": " + key;
    ctx.defer([self, paths, where, &out] {
        out.clear();
        for (const std::string& p : paths) {
            eng::GameObject* o = p.empty() ? self : self->find(p);
            if (!o) throw eng::TemplateError(where + ": no object \"" + p + "\"");
            out.emplace_back(o);
        }
    });
}

// Reads `key` as one path below `self` into `out` after the tree is built.
inline void ReadPath(const nlohmann::json& fields, eng::LoadContext& ctx, const char* key,
                     eng::GameObject* self, eng::Ref<eng::GameObject>& out) {
    std::string path;
    ctx.read(fields, key, path);
    if (path.empty()) return;
    const std::string where = ctx.source + ": " + ctx.node + ": " + key;
    ctx.defer([self, path, where, &out] {
        eng::GameObject* o = self->find(path);
        if (!o) throw eng::TemplateError(where + ": no object \"" + path + "\"");
        out = eng::Ref<eng::GameObject>(o);
    });
}

}  // namespace gameplay_fields
