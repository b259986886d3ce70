/*
 * Computes interface rectangles from anchors, pivot and size delta, and keeps each object's local
 * position in step with its parent's rectangle. Rectangles are not stored: each query climbs
 * through the parents until it meets a root canvas or the screen. The last anchor reference point
 * is remembered, so a layout pass can shift the object by just the amount that point moved. The
 * first reference is taken late, once the parent is known.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/ui/canvas.h"

namespace eng {

Rect Rect::intersect(const Rect& o) const {
    const vec2 a = glm::max(min(), o.min()), b = glm::min(max(), o.max());
    // Rectangles that do not overlap give size zero, not a negative size: x ranges 0..10 and
    // 20..30 yield x 20, width 0.
    return Rect::from_min_max(a, glm::max(a, b));
}

Rect local_rect(const GameObject* obj) {
    if (!obj) return {};
    // A RectTransform wins over a canvas on the same object.
    if (auto* rt = obj->get_component<RectTransform>()) return rt->rect();
    if (auto* c = obj->get_component<Canvas>(); c && c->is_root()) {
        const vec2 s = c->canvas_size();
        return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
    }
    // A plain container: the parent's rectangle, seen from this object's origin.
    Rect p = parent_rect(obj);
    // With a parent rectangle starting at x -400 and this object at local x 50, the rectangle
    // starts at -450 as seen from here.
    const vec3 lp = obj->transform().local_position();
    p.x -= lp.x;
    p.y -= lp.y;
    return p;
}

Rect parent_rect(const GameObject* obj) {
    GameObject* parent = obj ? obj->parent() : nullptr;
    if (!parent) {
        const Screen& s = screen();
        return {0, 0, float(s.width), float(s.height)};
    }
    return local_rect(parent);
}

void RectTransform::settle() const {
    // Runs once. A loaded anchored position overwrites the local position; without one, the local
    // position stands and only the reference is recorded.
    if (!pending_) return;
    pending_ = false;
    last_reference_ = anchor_reference();
    if (has_pending_anchored_) {
        has_pending_anchored_ = false;
        vec3 lp = game_object()->transform().local_position();
        lp.x = last_reference_.x + pending_anchored_.x;
        lp.y = last_reference_.y + pending_anchored_.y;
        game_object()->transform().set_local_position(lp);
    }
}

vec2 RectTransform::anchor_reference() const {
    const Rect p = parent_rect(game_object());
    // Anchors 0.2 and 0.6 with pivot 0.25 blend to 0.3; in a parent starting at -400 and 800 wide,
    // the reference is x -160.
    const vec2 a = anchor_min_ + (anchor_max_ - anchor_min_) * pivot_;
    return p.min() + p.size() * a;
}

Rect RectTransform::rect() const {
    const Rect p = parent_rect(game_object());
    // The anchors' span takes a share of the parent and the delta is added: a parent width of 800,
    // anchors 0 and 1 and a delta of -40 give 760. With both anchors equal, the delta is the size.
    const vec2 size = p.size() * (anchor_max_ - anchor_min_) + size_delta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

vec2 RectTransform::anchored_position() const {
    settle();
    const vec3 lp = game_object()->transform().local_position();
    return vec2(lp) - anchor_reference();
}

void RectTransform::set_anchored_position(vec2 p) {
    // Uses up any loaded position first; otherwise a later settle would overwrite the one set
    // here.
    settle();
    const vec2 ref = anchor_reference();
    vec3 lp = game_object()->transform().local_position();
    lp.x = ref.x + p.x;
    lp.y = ref.y + p.y;
    game_object()->transform().set_local_position(lp);
    last_reference_ = ref;
}

void RectTransform::apply_layout() {
    if (pending_) {
        settle();
        return;
    }
    const vec2 ref = anchor_reference();
    if (ref == last_reference_) return;
    vec3 lp = game_object()->transform().local_position();
    // Shifting by the reference's movement keeps moves made directly on the transform: when the
    // reference goes from 400 to 500, local x 420 becomes 520 and the anchored offset stays 20.
    lp.x += ref.x - last_reference_.x;
    lp.y += ref.y - last_reference_.y;
    game_object()->transform().set_local_position(lp);
    last_reference_ = ref;
}

void RectTransform::set_anchor_min(vec2 v) {
    set_anchors(v, anchor_max_);
}
void RectTransform::set_anchor_max(vec2 v) {
    set_anchors(anchor_min_, v);
}
void RectTransform::set_anchors(vec2 min, vec2 max) {
    // Must be read before the anchors change, because it is measured from the reference they
    // define.
    const vec2 ap = anchored_position();
    anchor_min_ = min;
    anchor_max_ = max;
    set_anchored_position(ap);
}

void RectTransform::set_pivot(vec2 v) {
    // The rectangle stays where it is on screen: move the pivot's position by the pivot change.
    const Rect r = rect();
    vec3 lp = game_object()->transform().local_position();
    const vec2 shift = (v - pivot_) * r.size();
    const vec3 s = game_object()->transform().local_scale();
    // The shift is in local units, so it is scaled into the parent's space. Going from pivot 0.5
    // to 0 on a width of 200 at scale 1 moves local x by -100.
    lp.x += shift.x * s.x;
    lp.y += shift.y * s.y;
    settle();
    pivot_ = v;
    game_object()->transform().set_local_position(lp);
    // With spread anchors the pivot also moves the reference; taking it anew stops the next layout
    // pass from shifting the object.
    last_reference_ = anchor_reference();
}

void RectTransform::set_size(int axis, float size) {
    const Rect p = parent_rect(game_object());
    // Solves rect() for the delta: size 500 in a parent of 800 with an anchor span of 0.5 needs
    // 100. The size still follows the parent later when the span is not zero.
    size_delta_[axis] = size - p.size()[axis] * (anchor_max_[axis] - anchor_min_[axis]);
}

void RectTransform::world_corners(vec3 out[4]) const {
    const Rect r = rect();
    const mat4 m = game_object()->transform().local_to_world();
    out[0] = vec3(m * vec4(r.x, r.y, 0, 1));
    out[1] = vec3(m * vec4(r.x, r.y + r.h, 0, 1));
    out[2] = vec3(m * vec4(r.x + r.w, r.y + r.h, 0, 1));
    out[3] = vec3(m * vec4(r.x + r.w, r.y, 0, 1));
}

void RectTransform::load(const nlohmann::json& j, LoadContext& ctx) {
    // Read first, so that anchorMin or anchorMax can override one of the pair.
    if (j.contains("anchors")) {
        ctx.read(j, "anchors", anchor_min_);
        anchor_max_ = anchor_min_;
    }
    ctx.read(j, "anchorMin", anchor_min_);
    ctx.read(j, "anchorMax", anchor_max_);
    ctx.read(j, "pivot", pivot_);
    ctx.read(j, "sizeDelta", size_delta_);
    if (j.contains("anchoredPosition")) {
        ctx.read(j, "anchoredPosition", pending_anchored_);
        has_pending_anchored_ = true;
    }
    // Settle once the tree (and so the parent's rectangle) is complete.
    ctx.defer([w = weak_from_this()] {
        if (auto c = w.lock()) static_cast<RectTransform*>(c.get())->settle();
    });
}

}  // namespace eng
