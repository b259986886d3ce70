#pragma once
// ScrollView: a content rectangle moved inside a viewport by dragging, with inertia after release and
// elastic edges (the content can be pulled past its end, resisting more the farther it goes, and springs
// back), or clamped edges. normalized_position is (0, 0) at the bottom-left end of the content and
// (1, 1) at the top-right; on an axis where the content is not larger than the viewport it reads 0.
// Clip the viewport with a RectMask. Scroll bars show the visible part (size) and position (value), and
// dragging them scrolls.
//
// Scrollbar: a handle moved along a track; value 0..1 (left to right, or bottom to top) and size 0..1.
#include <nlohmann/json_fwd.hpp>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/signal.h"

namespace eng {

class Scrollbar;

class ScrollView : public Component, public DragHandler {
public:
    enum class Movement { Elastic, Clamped, Unrestricted };

    bool horizontal = true;
    bool vertical = true;
    Movement movement = Movement::Elastic;
    float elasticity = 0.1f;  // seconds to spring back
    bool inertia = true;
    float deceleration_rate = 0.135f;  // velocity kept per second
    Signal<vec2> on_value_changed;

    void set_content(GameObject* c) { content_ = c ? c->shared_handle() : nullptr; }
    void set_viewport(GameObject* v) { viewport_ = v ? v->shared_handle() : nullptr; }
    GameObject* content() const { return content_.lock().get(); }
    GameObject* viewport() const;  // the viewport, or this object when none is set
    void set_horizontal_scrollbar(Scrollbar* s);
    void set_vertical_scrollbar(Scrollbar* s);

    vec2 normalized_position() const;
    void set_normalized_position(vec2 p);
    float horizontal_normalized_position() const { return normalized_position().x; }
    float vertical_normalized_position() const { return normalized_position().y; }
    void set_horizontal_normalized_position(float v);
    void set_vertical_normalized_position(float v);

    vec2 velocity() const { return velocity_; }
    void set_velocity(vec2 v) { velocity_ = v; }
    void stop_movement() { velocity_ = vec2(0); }
    bool is_dragging() const { return dragging_; }

    // Content and viewport bounds in the viewport's local space.
    Rect content_bounds() const;
    Rect view_bounds() const;

    void on_begin_drag(const PointerEventData& e) override;
    void on_drag(const PointerEventData& e) override;
    void on_end_drag(const PointerEventData& e) override;

    // {"type": "ScrollView", "content": "Viewport/Content", "viewport": "Viewport", "horizontal": false,
    //  "vertical": true, "movement": "elastic"|"clamped"|"unrestricted", "elasticity": 0.1, "inertia": true,
    //  "decelerationRate": 0.135, "horizontalScrollbar": "path", "verticalScrollbar": "path"}
    void load(const nlohmann::json& j, LoadContext& ctx);

protected:
    void late_update() override;

private:
    vec2 offset_for(vec2 delta) const;  // how far the content must move to be back in bounds
    void move_content(vec2 delta);      // viewport-local units
    void set_content_position(vec2 p);
    vec2 content_position() const;
    vec2 to_view_local(vec2 screen) const;
    void update_scrollbars();

    std::weak_ptr<GameObject> content_, viewport_;
    std::weak_ptr<Component> hbar_, vbar_;
    vec2 velocity_{0};
    vec2 drag_start_content_{0}, drag_start_pointer_{0};
    vec2 prev_position_{0};
    bool dragging_ = false;
    bool has_prev_ = false;
};

class Scrollbar : public Selectable, public DragHandler {
public:
    enum class Direction { LeftToRight, BottomToTop };
    Direction direction = Direction::BottomToTop;
    Signal<float> on_value_changed;

    float value() const { return value_; }
    void set_value(float v);
    void set_value_without_notify(float v);
    float size() const { return size_; }
    void set_size(float s);
    void set_handle_rect(GameObject* h) {
        handle_ = h ? h->shared_handle() : nullptr;
        update_visuals();
    }
    GameObject* handle_rect() const { return handle_.lock().get(); }

    void on_pointer_down(const PointerEventData& e) override;
    void on_begin_drag(const PointerEventData& e) override;
    void on_drag(const PointerEventData& e) override;

    // {"type": "Scrollbar", "direction": "bottomToTop"|"leftToRight", "value": 0, "size": 0.2,
    //  "handleRect": "Sliding Area/Handle"}
    void load(const nlohmann::json& j, LoadContext& ctx);

private:
    void update_visuals();
    void set_from_pointer(vec2 screen, bool keep_grab);
    float value_ = 0, size_ = 0.2f;
    float grab_offset_ = 0;
    std::weak_ptr<GameObject> handle_;
};

}  // namespace eng
