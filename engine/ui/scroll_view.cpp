/*
 * Pans content inside a viewport by dragging, inertia and scroll bars, and implements the bars
 * themselves. Positions and corrections are worked out in the viewport's local space, then
 * converted to the content's parent space when it is moved. Drag events move the content at once;
 * the late update afterwards measures its speed, or after release applies spring and inertia, then
 * reports changes and refreshes the bars. Bars and view drive each other, and the silent value
 * setter keeps that from looping.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/template.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui.h"

namespace eng {
namespace {

// How far an elastic edge lets the content go when pulled OVERSTRETCH past it.
float rubber(float overstretch, float view_size) {
    // The result approaches the view size but never reaches it: pulling 100 past the edge of a 400
    // view gives about 48. The sign follows the pull.
    if (view_size <= 0) return 0;
    return (1 - 1 / (std::abs(overstretch) * 0.55f / view_size + 1)) * view_size *
           (overstretch < 0 ? -1.0f : 1.0f);
}

Rect bounds_in(const mat4& m, const Rect& r) {
    vec2 lo{1e30f}, hi{-1e30f};
    // All four corners are needed because a rotation can make any of them the extreme one.
    for (vec2 c : {r.min(), r.max(), vec2(r.x, r.y + r.h), vec2(r.x + r.w, r.y)}) {
        const vec2 p = vec2(m * vec4(c, 0, 1));
        lo = glm::min(lo, p), hi = glm::max(hi, p);
    }
    return Rect::from_min_max(lo, hi);
}

}  // namespace

GameObject* ScrollView::viewport() const {
    auto v = viewport_.lock();
    // The scroll view's own object serves as viewport when none is set or the set one is gone.
    return v ? v.get() : game_object();
}

Rect ScrollView::view_bounds() const {
    return local_rect(viewport());
}

Rect ScrollView::content_bounds() const {
    GameObject* c = content();
    // With no content, the view's own bounds make it count as fitting exactly: the normalized
    // position is 0 and the bars are full size.
    if (!c) return view_bounds();
    const mat4 m = viewport()->transform().world_to_local() * c->transform().local_to_world();
    return bounds_in(m, local_rect(c));
}

vec2 ScrollView::offset_for(vec2 delta) const {
    // Returns the correction to add after moving by delta so that no gap shows at an edge. For a
    // view of 0..300, content 500 wide at x 20 gives -20, and at x -250 it ends at 250 and gives
    // +50. A disabled axis gets 0.
    vec2 off{0};
    if (movement == Movement::Unrestricted || !content()) return off;
    const Rect v = view_bounds();
    Rect c = content_bounds();
    c.x += delta.x, c.y += delta.y;
    if (horizontal) {
        // Content narrower than the view stays at the left edge.
        if (c.w <= v.w || c.x > v.x)
            off.x = v.x - c.x;
        else if (c.x + c.w < v.x + v.w)
            off.x = v.x + v.w - (c.x + c.w);
    }
    if (vertical) {
        // Content shorter than the view stays at the top edge.
        if (c.h <= v.h || c.y + c.h < v.y + v.h)
            off.y = v.y + v.h - (c.y + c.h);
        else if (c.y > v.y)
            off.y = v.y - c.y;
    }
    return off;
}

void ScrollView::move_content(vec2 delta) {
    GameObject* c = content();
    if (!c || delta == vec2(0)) return;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    // Viewport-local delta to the content's parent space.
    const vec3 world = vec3(viewport()->transform().local_to_world() * vec4(delta, 0, 0));
    vec3 local = world;
    if (Transform* p = c->transform().parent()) local = vec3(p->world_to_local() * vec4(world, 0));
    c->transform().set_local_position(c->transform().local_position() + local);
}

vec2 ScrollView::content_position() const {
    return content_bounds().min();
}

void ScrollView::set_content_position(vec2 p) {
    move_content(p - content_position());
}

vec2 ScrollView::to_view_local(vec2 screen) const {
    Canvas* cv = canvas_of(viewport());
    mat4 m(1);
    if (cv) cv->world_to_screen_mapping(&m);
    // Undoes the whole path from viewport to world to screen. Without a canvas, m stays the
    // identity and screen points count as world points.
    const mat4 inv = glm::inverse(m * viewport()->transform().local_to_world());
    return vec2(inv * vec4(screen, 0, 1));
}

vec2 ScrollView::normalized_position() const {
    const Rect v = view_bounds(), c = content_bounds();
    vec2 n{0};
    // 0 is the left or bottom end and 1 the right or top end: a view of 300 over content of 500
    // shifted by -50 gives 50/200 = 0.25. Content that fits gives 0, and content pulled past an
    // edge goes outside 0..1.
    if (c.w > v.w) n.x = (v.x - c.x) / (c.w - v.w);
    if (c.h > v.h) n.y = (v.y - c.y) / (c.h - v.h);
    return n;
}

void ScrollView::set_normalized_position(vec2 n) {
    const Rect v = view_bounds(), c = content_bounds();
    vec2 delta{0};
    // The inverse of normalized_position; an axis whose content fits is left alone. Listeners are
    // not called here: late_update notices the move and reports it.
    if (c.w > v.w) delta.x = (v.x - n.x * (c.w - v.w)) - c.x;
    if (c.h > v.h) delta.y = (v.y - n.y * (c.h - v.h)) - c.y;
    move_content(delta);
    // Leftover inertia would carry the content away from the requested position.
    velocity_ = vec2(0);
    update_scrollbars();
}

void ScrollView::set_horizontal_normalized_position(float x) {
    set_normalized_position({x, normalized_position().y});
}

void ScrollView::set_vertical_normalized_position(float y) {
    set_normalized_position({normalized_position().x, y});
}

void ScrollView::on_begin_drag(const PointerEventData& e) {
    dragging_ = true;
    velocity_ = vec2(0);
    drag_start_pointer_ =
        to_view_local(e.press_position);  // the content follows from where the finger went down
    drag_start_content_ = content_position();
}

void ScrollView::on_drag(const PointerEventData& e) {
    if (!dragging_) return;
    // The target is derived from the start of the drag, not from the last frame, so rounding and
    // edge corrections do not add up.
    const vec2 target = drag_start_content_ + (to_view_local(e.position) - drag_start_pointer_);
    vec2 delta = target - content_position();
    const vec2 off = offset_for(delta);
    const Rect v = view_bounds();
    // Adding off alone would put the content on the edge; subtracting rubber(off) lets it stick
    // out by the damped amount. With a view of 400 pulled 100 too far, off is -100 and the content
    // ends about 48 past the edge.
    if (movement == Movement::Elastic) {
        // Past an edge the content follows the finger less and less.
        if (off.x != 0) delta.x += off.x - rubber(off.x, v.w);
        if (off.y != 0) delta.y += off.y - rubber(off.y, v.h);
    } else if (movement == Movement::Clamped) {
        delta += off;
    }
    move_content(delta);
}

void ScrollView::on_end_drag(const PointerEventData&) {
    dragging_ = false;
}

void ScrollView::late_update() {
    // Unscaled time keeps scrolling alive when game time is slowed or stopped.
    const float dt = time().unscaled_delta;
    const vec2 pos = content_position();
    if (dt > 0) {
        if (dragging_) {
            // Smooths the measured speed; at 60 frames per second each frame counts for a sixth. A
            // finger held still therefore bleeds the speed away before release.
            if (inertia && has_prev_)
                velocity_ = glm::mix(velocity_, (pos - prev_position_) / dt, std::min(1.0f, dt * 10));
        } else {
            const vec2 off = offset_for(vec2(0));
            vec2 move{0};
            for (int a = 0; a < 2; ++a) {
                if (movement == Movement::Elastic && off[a] != 0) {
                    // Spring back over about `elasticity` seconds.
                    const float k = 1 - std::exp(-dt * 4 / std::max(elasticity, 1e-3f));
                    move[a] = std::abs(off[a]) < 0.5f ? off[a] : off[a] * k;
                    velocity_[a] = 0;
                } else if (inertia && velocity_[a] != 0) {
                    // deceleration_rate is the fraction of speed left after one second; with 0.1,
                    // a speed of 1000 drops to 100. Below 1 unit per second the motion stops.
                    velocity_[a] *= std::pow(deceleration_rate, dt);
                    if (std::abs(velocity_[a]) < 1) velocity_[a] = 0;
                    move[a] = velocity_[a] * dt;
                } else {
                    velocity_[a] = 0;
                }
            }
            // Trims the inertial step so that it ends on the edge instead of passing it.
            if (movement == Movement::Clamped) move += offset_for(move);
            move_content(move);
        }
    }
    const vec2 now = content_position();
    // Compares positions across frames, so drags, bars and moves from code are all reported here.
    // The first update has nothing to compare with and stays silent.
    if (has_prev_ && now != prev_position_) on_value_changed.invoke(normalized_position());
    // Stores the position read before the listeners ran, so a move made by a listener is reported
    // on the next frame.
    prev_position_ = now;
    has_prev_ = true;
    update_scrollbars();
}

void ScrollView::set_horizontal_scrollbar(Scrollbar* s) {
    hbar_ = s ? s->shared_handle() : nullptr;
    // The bar may outlive this view, so the listener holds it weakly.
    if (s)
        s->on_value_changed.add_listener([w = weak_from_this()](float v) {
            if (auto c = w.lock()) static_cast<ScrollView*>(c.get())->set_horizontal_normalized_position(v);
        });
}

void ScrollView::set_vertical_scrollbar(Scrollbar* s) {
    vbar_ = s ? s->shared_handle() : nullptr;
    if (s)
        s->on_value_changed.add_listener([w = weak_from_this()](float v) {
            if (auto c = w.lock()) static_cast<ScrollView*>(c.get())->set_vertical_normalized_position(v);
        });
}

void ScrollView::update_scrollbars() {
    const Rect v = view_bounds(), c = content_bounds();
    const vec2 n = normalized_position();
    if (auto b = hbar_.lock()) {
        auto* s = static_cast<Scrollbar*>(b.get());
        // The handle's share of the track is the visible share of the content: 300 of 500 gives
        // 0.6.
        s->set_size(c.w > 0 ? std::clamp(v.w / c.w, 0.0f, 1.0f) : 1);
        // Notifying here would call the bar's listener, which sets the view's position and comes
        // back to this method.
        s->set_value_without_notify(n.x);
    }
    if (auto b = vbar_.lock()) {
        auto* s = static_cast<Scrollbar*>(b.get());
        s->set_size(c.h > 0 ? std::clamp(v.h / c.h, 0.0f, 1.0f) : 1);
        s->set_value_without_notify(n.y);
    }
}

void ScrollView::load(const nlohmann::json& j, LoadContext& ctx) {
    std::string content_path, viewport_path, hbar, vbar, mv = "elastic";
    ctx.read(j, "content", content_path);
    ctx.read(j, "viewport", viewport_path);
    ctx.read(j, "horizontal", horizontal);
    ctx.read(j, "vertical", vertical);
    ctx.read(j, "movement", mv);
    if (mv == "elastic")
        movement = Movement::Elastic;
    else if (mv == "clamped")
        movement = Movement::Clamped;
    else if (mv == "unrestricted")
        movement = Movement::Unrestricted;
    else
        ctx.fail("field 'movement': expected \"elastic\", \"clamped\" or \"unrestricted\", got \"" + mv +
                 "\"");
    ctx.read(j, "elasticity", elasticity);
    ctx.read(j, "inertia", inertia);
    ctx.read(j, "decelerationRate", deceleration_rate);
    ctx.read(j, "horizontalScrollbar", hbar);
    ctx.read(j, "verticalScrollbar", vbar);
    // Copied now because the deferred step reports its errors without the context.
    const std::string where = ctx.source + ": " + ctx.node;
    // The paths name objects below this one, so the lookup waits until they exist.
    ctx.defer([this, content_path, viewport_path, hbar, vbar, where] {
        auto find = [&](const std::string& path, const char* field) -> GameObject* {
            if (path.empty()) return nullptr;
            GameObject* o = game_object()->find(path);
            if (!o)
                throw TemplateError(where + ": field '" + field + "': no object '" + path +
                                    "' under the scroll view");
            return o;
        };
        set_content(find(content_path, "content"));
        if (GameObject* v = find(viewport_path, "viewport")) set_viewport(v);
        auto bar = [&](const std::string& path, const char* field) -> Scrollbar* {
            GameObject* o = find(path, field);
            if (!o) return nullptr;
            auto* s = o->get_component<Scrollbar>();
            if (!s) throw TemplateError(where + ": field '" + field + "': '" + path + "' has no Scrollbar");
            return s;
        };
        set_horizontal_scrollbar(bar(hbar, "horizontalScrollbar"));
        set_vertical_scrollbar(bar(vbar, "verticalScrollbar"));
    });
}

// ---- Scrollbar ----

void Scrollbar::set_value(float v) {
    v = clamp01(v);
    const bool changed = v != value_;
    value_ = v;
    update_visuals();
    // The value is stored and the handle moved before listeners hear of it; setting the same value
    // again is silent.
    if (changed) on_value_changed.invoke(value_);
}

void Scrollbar::set_value_without_notify(float v) {
    value_ = clamp01(v);
    update_visuals();
}

void Scrollbar::set_size(float s) {
    size_ = clamp01(s);
    update_visuals();
}

void Scrollbar::update_visuals() {
    auto h = handle_.lock();
    if (!h) return;
    auto* rt = h->get_component<RectTransform>();
    if (!rt) return;
    // The handle slides over the part of the track it does not cover: value 0.5 with size 0.2
    // spans 0.4 to 0.6. These become its anchors, so it follows the track when that is resized.
    const float lo = value_ * (1 - size_), hi = lo + size_;
    if (direction == Direction::BottomToTop)
        rt->set_anchors({0, lo}, {1, hi});
    else
        rt->set_anchors({lo, 0}, {hi, 1});
}

void Scrollbar::set_from_pointer(vec2 p, bool keep_grab) {
    if (!is_interactable()) return;
    Rect r;
    GameObject* track = game_object();
    // Handle anchors are relative to its parent, so pointer positions must be measured along that
    // same rectangle.
    if (auto h = handle_.lock(); h && h->parent()) track = h->parent();
    if (!ui::screen_rect(track, &r)) return;
    const int a = direction == Direction::BottomToTop ? 1 : 0;
    const float len = a ? r.h : r.w, start = a ? r.y : r.x;
    // A full-size handle has no room to move, and the division by 1 - size_ below would be by
    // zero.
    if (len <= 0 || size_ >= 1) return;
    const float t = (p[a] - start) / len;  // 0..1 along the track
    if (!keep_grab) {
        const float lo = value_ * (1 - size_);
        // A press on the handle keeps where it was grabbed; a press on the track centres the handle.
        grab_offset_ = (t >= lo && t <= lo + size_) ? t - lo : size_ * 0.5f;
    }
    // Inverts the handle placement. With value 0.5 and size 0.2, a press at 0.45 grabs at 0.05 and
    // leaves the value at 0.5; a press at 0.8 centres the handle and gives 0.7/0.8 = 0.875.
    // Positions beyond the track are clamped by set_value.
    set_value((t - grab_offset_) / (1 - size_));
}

void Scrollbar::on_pointer_down(const PointerEventData& e) {
    Selectable::on_pointer_down(e);
    set_from_pointer(e.position, false);
}

void Scrollbar::on_begin_drag(const PointerEventData& e) {
    // Keeps the grab offset taken at the press; taking it again here would lose the movement made
    // before the drag began.
    set_from_pointer(e.position, true);
}

void Scrollbar::on_drag(const PointerEventData& e) {
    set_from_pointer(e.position, true);
}

void Scrollbar::load(const nlohmann::json& j, LoadContext& ctx) {
    load_selectable(j, ctx);
    std::string dir = "bottomToTop", handle;
    ctx.read(j, "direction", dir);
    if (dir == "bottomToTop")
        direction = Direction::BottomToTop;
    else if (dir == "leftToRight")
        direction = Direction::LeftToRight;
    else
        ctx.fail("field 'direction': expected \"bottomToTop\" or \"leftToRight\", got \"" + dir + "\"");
    ctx.read(j, "value", value_);
    ctx.read(j, "size", size_);
    ctx.read(j, "handleRect", handle);
    const std::string where = ctx.source + ": " + ctx.node;
    ctx.defer([this, handle, where] {
        // Without a handle the bar still takes presses, measured along its own rectangle.
        if (handle.empty()) return;
        GameObject* o = game_object()->find(handle);
        if (!o)
            throw TemplateError(where + ": field 'handleRect': no object '" + handle +
                                "' under the scroll bar");
        set_handle_rect(o);
    });
}

}  // namespace eng
