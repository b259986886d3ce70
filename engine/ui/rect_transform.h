#pragma once
// RectTransform: the layout rectangle of an interface object.
//
// The object's Transform local position stays the single source of truth: it is the pivot's position in
// the parent's local space, measured from the parent's pivot, so game code can move interface objects
// (fly-in icons, tweens) by transform position in screen pixels. anchored_position is derived from it:
// the pivot's offset from the anchor reference point (the anchors' corners blended by the pivot).
//
// Layout runs once per frame before events (ui::layout): when a parent's rectangle has changed since the
// last pass (window resized, anchors edited), the child keeps its anchored position and its local position
// follows. Everything else is computed when read.
//
// Objects without a RectTransform under a canvas act as a full-stretch container (the parent's rectangle
// moved by their local position).
//
// Safe area: on a parent that is the screen or a stretched part of it (a root screen-space canvas, and
// plain containers and rectangles anchored to their parent's four edges down from it), an axis anchored
// to a point is measured within the screen's safe insets (eng::screen().safe_insets), less what the
// parent already stands in from that edge, so top bars and bottom buttons clear a notch and the home
// indicator, while stretched axes (backgrounds) still cover the whole screen.
#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class LoadContext;

// x, y = bottom-left corner; w, h = size.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    vec2 min() const { return {x, y}; }
    vec2 max() const { return {x + w, y + h}; }
    vec2 size() const { return {w, h}; }
    vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    bool contains(vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + w && p.y <= y + h; }
    static Rect from_min_max(vec2 a, vec2 b) { return {a.x, a.y, b.x - a.x, b.y - a.y}; }
    Rect intersect(const Rect& o) const;
    bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
public:
    vec2 anchor_min() const { return anchor_min_; }
    vec2 anchor_max() const { return anchor_max_; }
    vec2 pivot() const { return pivot_; }
    vec2 size_delta() const { return size_delta_; }
    // Setters keep the anchored position (the local position moves).
    void set_anchor_min(vec2 v);
    void set_anchor_max(vec2 v);
    void set_anchors(vec2 min, vec2 max);
    void set_pivot(vec2 v);  // keeps the rectangle in place (moves the local position)
    void set_size_delta(vec2 v) { size_delta_ = v; }
    // Sets the size along one axis (0 = x, 1 = y) whatever the anchors.
    void set_size(int axis, float size);

    vec2 anchored_position() const;
    void set_anchored_position(vec2 p);

    // The rectangle in its own local space (origin at the pivot).
    Rect rect() const;
    Rect rect_in(const Rect& parent) const;  // given the parent's rectangle
    vec2 size() const { return rect().size(); }
    // The four corners in world space (interface world space is screen pixels): bl, tl, tr, br.
    void world_corners(vec3 out[4]) const;

    // Re-applies the anchored position against the parent's current rectangle (see the note above).
    void apply_layout();
    void apply_layout(const Rect& parent);  // the parent's rectangle already worked out

    // {"type": "RectTransform", "anchorMin": [x, y], "anchorMax": [x, y], "pivot": [x, y],
    //  "anchoredPosition": [x, y], "sizeDelta": [w, h]}  ("anchors": [x, y] sets both anchors)
    void load(const nlohmann::json& j, LoadContext& ctx);

private:
    vec2 anchor_reference() const;  // in the parent's local space
    vec2 anchor_reference(const Rect& parent) const;
    void settle() const;  // applies a loaded anchored position once the parent is known

    vec2 anchor_min_{0.5f};
    vec2 anchor_max_{0.5f};
    vec2 pivot_{0.5f};
    vec2 size_delta_{100};
    mutable vec2 last_reference_{0};
    mutable bool pending_ = true;  // last_reference_ not yet taken
    mutable vec2 pending_anchored_{0};
    mutable bool has_pending_anchored_ = false;
};

// The local rectangle of any interface object (see the note above), and of its parent (the screen for a
// root object).
Rect local_rect(const GameObject* obj);
Rect parent_rect(const GameObject* obj);
// The local rectangle given the parent's: a walk down the tree works each one out once.
Rect local_rect_in(const GameObject* obj, const Rect& parent);

}  // namespace eng
