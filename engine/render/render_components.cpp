/*
 * Registers a factory for each component name used here, which adds the component to the object
 * and then reads its JSON settings. Each read is given a field or local that already holds a
 * starting value. Plain fields are read in place, while mesh and material values pass through
 * locals and setters.
 */
#include "engine/render/render_components.h"

#include "engine/assets/template.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_group.h"
#include "engine/render/mesh_renderer.h"

namespace eng {

void register_render_components() {
    ComponentRegistry::add(
        "MeshRenderer", [](GameObject& obj, const nlohmann::json& j, LoadContext& ctx) -> Component* {
            auto* r = obj.add_component<MeshRenderer>();
            std::string mesh;
            ctx.read(j, "mesh", mesh);
            // The string starts out empty, so this catches an empty descriptor as well as one the
            // read left untouched.
            if (mesh.empty()) ctx.fail("MeshRenderer needs a 'mesh' descriptor");
            // Going through set_mesh also renews the change stamp and works out the level of
            // detail shape.
            r->set_mesh(mesh);
            vec4 c = r->material.color(), oc = r->material.outline_color();
            float outline = 0, gloss = r->material.get_float("_Gloss", 0.35f), emission = 0;
            ctx.read(j, "color", c);
            ctx.read(j, "outline", outline);
            ctx.read(j, "outlineColor", oc);
            ctx.read(j, "gloss", gloss);
            ctx.read(j, "emission", emission);
            // All five values are written back, including those that still hold what they started
            // with.
            r->material.set_color("_Color", c);
            r->material.set_float("_Outline", outline);
            r->material.set_color("_OutlineColor", oc);
            r->material.set_float("_Gloss", gloss);
            r->material.set_float("_Emission", emission);
            // Later changes to these flags need no setter: MeshGroup::add_part packs both into the
            // list its group compares each frame.
            ctx.read(j, "castShadows", r->cast_shadows);
            ctx.read(j, "receiveShadows", r->receive_shadows);
            return r;
        });
    ComponentRegistry::add("MeshGroup",
                           [](GameObject& obj, const nlohmann::json& j, LoadContext& ctx) -> Component* {
                               auto* g = obj.add_component<MeshGroup>();
                               // Direct writes are enough here too: a group compares its bake
                               // settings with those of its last build, and contact_item reads
                               // contact_shadow on each call.
                               ctx.read(j, "bake", g->bake);
                               ctx.read(j, "bakeLight", g->bake_light);
                               ctx.read(j, "contactShadow", g->contact_shadow);
                               ctx.read(j, "bakeShadeCentre", g->shade_centre);
                               ctx.read(j, "bakeShadeSize", g->shade_size);
                               // The bake normalises this vector, which has no meaning at zero
                               // length. The check compares against a small length instead of
                               // exact zero, and applies even with bake off.
                               if (glm::length(g->bake_light) < 1e-6f)
                                   ctx.fail("MeshGroup 'bakeLight' must not be zero");
                               return g;
                           });
    ComponentRegistry::add("Camera",
                           [](GameObject& obj, const nlohmann::json& j, LoadContext& ctx) -> Component* {
                               auto* c = obj.add_component<Camera>();
                               ctx.read(j, "fieldOfView", c->field_of_view);
                               ctx.read(j, "near", c->near_clip);
                               ctx.read(j, "far", c->far_clip);
                               ctx.read(j, "clearColor", c->clear_color);
                               ctx.read(j, "depth", c->depth);
                               return c;
                           });
    ComponentRegistry::add("Light",
                           [](GameObject& obj, const nlohmann::json& j, LoadContext& ctx) -> Component* {
                               // No direction is read: to_directional takes it from the object's
                               // forward axis, so turning the object aims the light.
                               auto* l = obj.add_component<Light>();
                               ctx.read(j, "color", l->color);
                               ctx.read(j, "ambient", l->ambient);
                               ctx.read(j, "ground", l->ground);
                               ctx.read(j, "rim", l->rim);
                               ctx.read(j, "shadows", l->shadows);
                               return l;
                           });
}

}  // namespace eng
