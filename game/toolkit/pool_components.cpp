/*
 * Puts the two pooling components and the pager into the engine's component registry, each under
 * its own class name.
 */
#include "game/toolkit/pool_components.h"

#include "engine/assets/template.h"
#include "game/toolkit/obj_pool.h"
#include "game/toolkit/scroll_page_tool.h"
#include "game/toolkit/spawn_pool.h"

void RegisterPoolComponents() {
    eng::ComponentRegistry::add<SpawnPool>("SpawnPool");
    eng::ComponentRegistry::add<ObjPool>("ObjPool");
    eng::ComponentRegistry::add<ScrollPageTool>("ScrollPageTool");
}
