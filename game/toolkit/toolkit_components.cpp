/*
 * Enters the four EasyAnimation components, Rotate and UIAnimation in the engine's component
 * registry; the strings are the type names templates use, so a changed string no longer matches
 * existing template data.
 */
#include "game/toolkit/toolkit_components.h"

#include "engine/assets/template.h"
#include "game/toolkit/easy_animation.h"
#include "game/toolkit/ui_animation.h"

void RegisterToolkitComponents() {
    eng::ComponentRegistry::add<EasyAnimation_Enlarge>("EasyAnimation_Enlarge");
    eng::ComponentRegistry::add<EasyAnimation_Fade>("EasyAnimation_Fade");
    eng::ComponentRegistry::add<EasyAnimation_Move>("EasyAnimation_Move");
    eng::ComponentRegistry::add<EasyAnimation_Rotate>("EasyAnimation_Rotate");
    eng::ComponentRegistry::add<Rotate>("Rotate");
    eng::ComponentRegistry::add<UIAnimation>("UIAnimation");
}
