/*
 * Turns pointer positions and values set from code into one clamped value and shows it by moving
 * anchors. Pointer events become a fraction of the track's width, then a value, and join the
 * setters in set_internal, which stores, redraws and notifies. Loading takes the same path without
 * notifying, once the child objects can be looked up.
 */
#include "engine/ui/slider.h"

#include <cmath>

#include "engine/assets/template.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui.h"

namespace eng {

float Slider::normalized_value() const {
    // Equal limits give 0 instead of dividing by zero. A reversed range works too: min 10, max 0
    // and value 3 give -7 / -10 = 0.7.
    return max_value == min_value ? 0 : clamp01((value_ - min_value) / (max_value - min_value));
}

void Slider::set_normalized_value(float t) {
    set_value(lerp(min_value, max_value, clamp01(t)));
}

void Slider::set_value(float v) {
    set_internal(v, true);
}

void Slider::set_value_without_notify(float v) {
    set_internal(v, false);
}

void Slider::set_internal(float v, bool notify) {
    // std::clamp needs its limits in order, and min_value may be the larger.
    const float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
    // NaN would pass through the clamp and then compare as changed each time.
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (whole_numbers) v = std::round(v);
    const bool changed = v != value_;
    value_ = v;
    update_visuals();
    // Runs last, so listeners find the new value stored and the handle moved.
    if (changed && notify) on_value_changed.invoke(value_);
}

void Slider::update_visuals() {
    const float t = normalized_value();
    if (auto f = fill_.lock())
        if (auto* rt = f->get_component<RectTransform>())
            rt->set_anchors({0, rt->anchor_min().y}, {t, rt->anchor_max().y});
    // Equal x anchors pin the handle to one point of the track; its y anchors are kept.
    if (auto h = handle_.lock())
        if (auto* rt = h->get_component<RectTransform>())
            rt->set_anchors({t, rt->anchor_min().y}, {t, rt->anchor_max().y});
}

void Slider::set_from_pointer(vec2 p) {
    if (!is_interactable()) return;
    Rect r;
    // The handle's track (its parent) when there is one, else the slider itself.
    GameObject* track = game_object();
    if (auto h = handle_.lock(); h && h->parent()) track = h->parent();
    if (!ui::screen_rect(track, &r) || r.w <= 0) return;
    set_normalized_value((p.x - r.x) / r.w);
}

void Slider::on_pointer_down(const PointerEventData& e) {
    Selectable::on_pointer_down(e);
    set_from_pointer(e.position);
}

void Slider::on_begin_drag(const PointerEventData& e) {
    set_from_pointer(e.position);
}

void Slider::on_drag(const PointerEventData& e) {
    set_from_pointer(e.position);
}

void Slider::load(const nlohmann::json& j, LoadContext& ctx) {
    load_selectable(j, ctx);
    ctx.read(j, "min", min_value);
    ctx.read(j, "max", max_value);
    ctx.read(j, "wholeNumbers", whole_numbers);
    float v = min_value;
    ctx.read(j, "value", v);
    std::string fill, handle;
    ctx.read(j, "fillRect", fill);
    ctx.read(j, "handleRect", handle);
    const std::string where = ctx.source + ": " + ctx.node;
    // The paths name objects below this one, so the lookup is deferred. where is copied now to
    // keep this node's name for the error text.
    ctx.defer([this, fill, handle, v, where] {
        auto find = [&](const std::string& path, const char* field) -> GameObject* {
            if (path.empty()) return nullptr;
            GameObject* o = game_object()->find(path);
            if (!o)
                throw TemplateError(where + ": field '" + field + "': no object '" + path +
                                    "' under the slider");
            return o;
        };
        if (GameObject* f = find(fill, "fillRect")) fill_ = f->shared_handle();
        if (GameObject* h = find(handle, "handleRect")) handle_ = h->shared_handle();
        set_value_without_notify(v);
    });
    value_ = v;
}

}  // namespace eng
