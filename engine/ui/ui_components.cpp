/*
 * Maps the component names used in templates to their C++ types, so it has to run before a
 * template that uses these names is loaded.
 */
#include "engine/ui/ui_components.h"

#include "engine/assets/template.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"

namespace eng {

void register_ui_components() {
    ComponentRegistry::add<Canvas>("Canvas");
    ComponentRegistry::add<CanvasGroup>("CanvasGroup");
    ComponentRegistry::add<RectTransform>("RectTransform");
    ComponentRegistry::add<RectMask>("RectMask");
    // A second name for the same type, so templates may use either spelling.
    ComponentRegistry::add<RectMask>("Mask");
    ComponentRegistry::add<Image>("Image");
    ComponentRegistry::add<Text>("Text");
    ComponentRegistry::add<Button>("Button");
    ComponentRegistry::add<Slider>("Slider");
    ComponentRegistry::add<ScrollView>("ScrollView");
    ComponentRegistry::add<Scrollbar>("Scrollbar");
}

}  // namespace eng
