/*
 * Registers the factories that build box and sphere colliders from template JSON.
 */
#include "engine/physics/physics_components.h"

#include "engine/assets/template.h"
#include "engine/physics/collider.h"

namespace eng {

void register_physics_components() {
    ComponentRegistry::add("BoxCollider",
                           [](GameObject& obj, const nlohmann::json& j, LoadContext& ctx) -> Component* {
                               // The component is attached first with its class defaults, a unit
                               // box at the local origin, and the reads then write straight into
                               // its fields.
                               auto* c = obj.add_component<BoxCollider>();
                               ctx.read(j, "center", c->center);
                               ctx.read(j, "size", c->size);
                               return c;
                           });
    ComponentRegistry::add("SphereCollider",
                           [](GameObject& obj, const nlohmann::json& j, LoadContext& ctx) -> Component* {
                               auto* c = obj.add_component<SphereCollider>();
                               ctx.read(j, "center", c->center);
                               // A local radius; the object's scale is applied when a ray is
                               // tested.
                               ctx.read(j, "radius", c->radius);
                               return c;
                           });
}

}  // namespace eng
