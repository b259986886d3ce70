#pragma once
// The interface event system: ray casts against interface elements and pointer notifications.
//
// Each frame (Phase::Events) it reads eng::input():
//   press    the topmost element under the pointer is pressed; the nearest PointerDownHandler at or
//            above it hears on_pointer_down.
//   held     once the pointer has moved farther than the drag threshold (10 reference pixels) from the
//            press, the nearest DragHandler at or above the pressed element hears on_begin_drag, then
//            on_drag every frame, and on_end_drag at release. Pressed buttons let go when a drag starts.
//   release  on_pointer_up; then, when no drag happened and the element under the pointer has the same
//            nearest PointerClickHandler as the press did, on_pointer_click.
// "Nearest handler" means every enabled handler component on the first object, going up from the hit,
// that has one. Targets are held weakly: a handler destroyed mid-gesture is skipped.
//
// An element takes ray casts when it is a Graphic with raycast_target on, active and enabled, inside its
// rectangle and those of every RectMask above it, and no CanvasGroup above it has blocks_raycasts off.
#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class GameObject;
class Graphic;
class Component;

struct PointerEventData {
    vec2 position{0};               // screen pixels, origin bottom-left
    vec2 press_position{0};         // where the press began
    vec2 delta{0};                  // movement since the previous frame
    GameObject* pressed = nullptr;  // the element the press hit (may be null)
    bool dragging = false;
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void on_pointer_down(const PointerEventData& e) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void on_pointer_up(const PointerEventData& e) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void on_pointer_click(const PointerEventData& e) = 0;
};
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void on_begin_drag(const PointerEventData&) {}
    virtual void on_drag(const PointerEventData&) {}
    virtual void on_end_drag(const PointerEventData&) {}
};

// An interface element hit by a ray cast (named apart from the physics hit: one program, two meanings).
struct UiRaycastHit {
    GameObject* object = nullptr;
    Graphic* graphic = nullptr;
};

class EventSystem {
public:
    // Elements under a screen point, topmost first.
    std::vector<UiRaycastHit> raycast_all(vec2 screen_point) const;
    // The topmost element under the point, or null ("is this tap on the interface?").
    GameObject* element_under(vec2 screen_point) const;
    bool is_pointer_over_ui() const;

    // Movement (screen pixels) past which a press becomes a drag.
    float drag_threshold() const;
    float drag_threshold_reference = 10;

    // One frame of pointer handling (Phase::Events).
    void process();
    // Forgets the gesture in progress (at the end of each gesture; a restart gets a fresh event system).
    void reset();

    bool dragging() const { return dragging_; }
    // The object the current press hit (null when none or released).
    GameObject* pressed_object() const;

private:
    std::weak_ptr<GameObject> pressed_;
    std::vector<std::weak_ptr<Component>> down_targets_;  // PointerDown/Up handlers (component handles)
    std::vector<std::weak_ptr<Component>> click_targets_;
    std::vector<std::weak_ptr<Component>> drag_targets_;
    vec2 press_position_{0}, last_position_{0};
    bool holding_ = false;
    bool dragging_ = false;
    bool moved_far_ = false;
};

// The current context's event system (engine/core/context.h).
EventSystem& event_system();

}  // namespace eng
