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

namespace {

template <class ParentRect>
Rect local_rect_with(const GameObject* obj, ParentRect parent) {
    if (!obj) return {};
    if (auto* rt = obj->get_component<RectTransform>()) return rt->rect_in(parent());
    if (auto* c = obj->get_component<Canvas>(); c && c->is_root()) {
        const vec2 s = c->canvas_size();
        return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
    }
    // A plain container: the parent's rectangle, seen from this object's origin.
    Rect p = parent();
    const vec3 lp = obj->transform().local_position();
    p.x -= lp.x;
    p.y -= lp.y;
    return p;
}

}  // namespace

Rect local_rect(const GameObject* obj) {
    return local_rect_with(obj, [obj] { return parent_rect(obj); });
}

Rect local_rect_in(const GameObject* obj, const Rect& parent) {
    return local_rect_with(obj, [&parent] { return parent; });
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

namespace {

// The root screen-space canvas when OBJ's rectangle is the screen or a stretched part of it: the canvas
// itself, or plain containers and rectangles anchored to their parent's four edges (anchors 0 to 1) down
// from it. MARGINS gets how far the rectangle stands in from each screen edge (left, top, right, bottom,
// in canvas units; a panel shortened above the banner stands in at the bottom). Null otherwise.
const Canvas* screen_filler_canvas(const GameObject* obj, vec4* margins) {
    *margins = vec4(0);
    for (; obj; obj = obj->parent()) {
        if (const Canvas* c = obj->get_component<Canvas>(); c && c->is_root())
            return c->render_mode == Canvas::RenderMode::ScreenSpace ? c : nullptr;
        if (const auto* rt = obj->get_component<RectTransform>()) {
            if (rt->anchor_min() != vec2(0) || rt->anchor_max() != vec2(1)) return nullptr;
            const vec2 pos = rt->anchored_position(), sd = rt->size_delta(), p = rt->pivot();
            const vec2 lower = pos - p * sd, upper = -(pos + (vec2(1) - p) * sd);
            *margins += vec4(lower.x, upper.y, upper.x, lower.y);
        }
    }
    return nullptr;
}

}  // namespace

vec2 RectTransform::anchor_reference() const {
    return anchor_reference(parent_rect(game_object()));
}

vec2 RectTransform::anchor_reference(const Rect& p) const {
    vec2 lo = p.min(), hi = p.max();
    // On a parent that fills the screen, an axis anchored to a point (a top bar, a bottom button) is
    // placed within the safe area, clear of a notch and the home indicator; a stretched axis (a
    // background) still covers the whole screen.
    const vec4 insets = screen().safe_insets;
    vec4 margins;
    if (insets != vec4(0))
        if (const Canvas* c = screen_filler_canvas(game_object()->parent(), &margins)) {
            // left, top, right, bottom; what the parent's own margins already leave clear counts
            const vec4 in = glm::max(vec4(0), insets / c->scale_factor() - glm::max(vec4(0), margins));
            const vec2 from_lo(in.x, in.w), from_hi(in.z, in.y);
            for (int axis = 0; axis < 2; ++axis) {
                if (anchor_min_[axis] != anchor_max_[axis]) continue;
                const float a = lo[axis] + from_lo[axis], b = hi[axis] - from_hi[axis];
                lo[axis] = std::min(a, (a + b) * 0.5f);
                hi[axis] = std::max(b, lo[axis]);
            }
        }
    const vec2 a = anchor_min_ + (anchor_max_ - anchor_min_) * pivot_;
    return lo + (hi - lo) * a;
}

Rect RectTransform::rect() const {
    return rect_in(parent_rect(game_object()));
}

Rect RectTransform::rect_in(const Rect& p) const {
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
    apply_layout(parent_rect(game_object()));
}

void RectTransform::apply_layout(const Rect& parent) {
    if (pending_) {
        settle();
        return;
    }
    const vec2 ref = anchor_reference(parent);
    if (ref == last_reference_) return;
    vec3 lp = game_object()->transform().local_position();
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
