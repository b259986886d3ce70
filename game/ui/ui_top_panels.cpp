/*
 * Registers the component types under the names that templates refer to them by, so it has to run
 * before a template of one of these panels is instantiated.
 */
#include "game/ui/ui_top_panels.h"

#include "engine/assets/template.h"
#include "game/toolkit/toolkit_components.h"
#include "game/ui/ui_add_power.h"
#include "game/ui/ui_top.h"
#include "game/ui/ui_win.h"
#include "game/ui/ui_win_add_star_anim.h"

void RegisterTopPanels() {
    RegisterToolkitComponents();  // the add-power panel's template carries the toolkit's ease animations
    eng::ComponentRegistry::add<UI_Top>("UI_Top");
    eng::ComponentRegistry::add<UI_AddPower>("UI_AddPower");
    eng::ComponentRegistry::add<UI_Win>("UI_Win");
    eng::ComponentRegistry::add<UI_Win_AddStarAnim>("UI_Win_AddStarAnim");
}
