/*
 * Tracks a press from pointer down to pointer up, while a click depends only on the button being
 * active and interactable at the moment it fires, whether it comes from the pointer or from code.
 */
#include "engine/ui/button.h"

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace eng {

bool Selectable::is_interactable() const {
    return interactable && groups_allow_interaction(game_object());
}

void Selectable::on_pointer_down(const PointerEventData&) {
    // A press begun while not interactable stays unlatched even if interaction returns before
    // release.
    pressed_ = is_interactable();
}

void Selectable::on_pointer_up(const PointerEventData&) {
    pressed_ = false;
}

void Selectable::load_selectable(const nlohmann::json& j, LoadContext& ctx) {
    ctx.read(j, "interactable", interactable);
    ctx.read(j, "pressedScale", pressed_scale);
    ctx.read(j, "pressedTint", pressed_tint);
    ctx.read(j, "disabledTint", disabled_tint);
}

void Button::on_pointer_click(const PointerEventData&) {
    click();
}

void Button::click() {
    if (!is_active_and_enabled() || !is_interactable()) return;
    on_click.invoke();
}

void Button::load(const nlohmann::json& j, LoadContext& ctx) {
    load_selectable(j, ctx);
}

}  // namespace eng
