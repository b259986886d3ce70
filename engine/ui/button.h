#pragma once
// Selectable: the pressed and disabled looks shared by buttons and sliders. While pressed the element and
// its children draw scaled to pressed_scale about their centre and tinted by pressed_tint; when not
// interactable (its own flag, or a CanvasGroup above with interactable off) they draw dimmed by
// disabled_tint and take no clicks. The look changes drawing only, never the transform (tweens own it).
//
// Button: on_click listeners run when a press is released over the same button without dragging.
#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/ui/event_system.h"
#include "engine/ui/signal.h"

namespace eng {

class LoadContext;

class Selectable : public Component, public PointerDownHandler, public PointerUpHandler {
public:
    bool interactable = true;
    float pressed_scale = 0.95f;
    vec4 pressed_tint{0.82f, 0.82f, 0.82f, 1};
    vec4 disabled_tint{0.55f, 0.55f, 0.55f, 0.9f};

    bool is_interactable() const;
    bool pressed() const { return pressed_ && is_interactable(); }

    void on_pointer_down(const PointerEventData& e) override;
    void on_pointer_up(const PointerEventData& e) override;

    // "interactable", "pressedScale", "pressedTint", "disabledTint"
    void load_selectable(const nlohmann::json& j, LoadContext& ctx);

protected:
    void on_disable() override { pressed_ = false; }

private:
    bool pressed_ = false;
};

class Button : public Selectable, public PointerClickHandler {
public:
    Signal<> on_click;

    void on_pointer_click(const PointerEventData& e) override;
    // Runs the listeners as a click would (when interactable and active).
    void click();

    // {"type": "Button", "interactable": true, "pressedScale": 0.95}
    void load(const nlohmann::json& j, LoadContext& ctx);
};

}  // namespace eng
