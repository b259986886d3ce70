#pragma once
// Slider: a value between min and max set by pressing or dragging along the element (left to right).
// The fill rectangle's right anchor and the handle's anchors follow the normalised value. whole_numbers
// rounds every value. on_value_changed runs when the value changes, from code or from the pointer.
#include <nlohmann/json_fwd.hpp>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/signal.h"

namespace eng {

class RectTransform;

class Slider : public Selectable, public DragHandler {
public:
    float min_value = 0;
    float max_value = 1;
    bool whole_numbers = false;
    Signal<float> on_value_changed;

    float value() const { return value_; }
    // Clamped to [min, max] (and rounded with whole_numbers); moves the fill and handle.
    void set_value(float v);
    // Sets the value without notifying listeners.
    void set_value_without_notify(float v);
    float normalized_value() const;
    void set_normalized_value(float t);

    void set_fill_rect(GameObject* fill) {
        fill_ = fill ? fill->shared_handle() : nullptr;
        update_visuals();
    }
    void set_handle_rect(GameObject* handle) {
        handle_ = handle ? handle->shared_handle() : nullptr;
        update_visuals();
    }
    GameObject* fill_rect() const { return fill_.lock().get(); }
    GameObject* handle_rect() const { return handle_.lock().get(); }

    void on_pointer_down(const PointerEventData& e) override;
    void on_begin_drag(const PointerEventData& e) override;
    void on_drag(const PointerEventData& e) override;

    // {"type": "Slider", "min": 0, "max": 1, "value": 0, "wholeNumbers": false, "interactable": true,
    //  "fillRect": "Fill Area/Fill", "handleRect": "Handle Slide Area/Handle"}  (paths from this object)
    void load(const nlohmann::json& j, LoadContext& ctx);

private:
    void set_internal(float v, bool notify);
    void update_visuals();
    void set_from_pointer(vec2 screen_point);
    float value_ = 0;
    std::weak_ptr<GameObject> fill_, handle_;
};

}  // namespace eng
