/*
 * Turns pointer state into down, drag, up and click calls on interface components. A press is kept
 * as state between calls of process: pointer down finds the handlers and stores them, later calls
 * compare the position with the press point, and release notifies them and clears everything. The
 * handler lists hold components weakly and are checked again before each call, since a handler may
 * destroy or disable another.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/context.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/ui/ui.h"

namespace eng {
namespace {

// Every enabled handler of type H on the first object at or above OBJ that has one.
template <class H>
std::vector<std::weak_ptr<Component>> nearest(GameObject* obj) {
    std::vector<std::weak_ptr<Component>> out;
    // The search stops at the first object with a match, so handlers further up do not also
    // receive the event. A null object gives an empty list.
    for (GameObject* o = obj; o; o = o->parent()) {
        for (auto& c : o->components())
            if (dynamic_cast<H*>(c.get()) && c->is_active_and_enabled() && !c->is_destroyed())
                out.push_back(c);
        if (!out.empty()) break;
    }
    return out;
}

template <class H, class F>
void send(const std::vector<std::weak_ptr<Component>>& targets, F&& f) {
    // The locked pointer keeps the component alive while its handler runs. The cast lets a list
    // gathered for one interface be used for another: down targets without an up handler are
    // skipped.
    for (auto& w : targets)
        if (auto c = w.lock(); c && !c->is_destroyed() && c->is_active_and_enabled())
            if (auto* h = dynamic_cast<H*>(c.get())) f(*h);
}

bool same_targets(const std::vector<std::weak_ptr<Component>>& a,
                  const std::vector<std::weak_ptr<Component>>& b) {
    if (a.size() != b.size()) return false;
    // Comparing ownership also works for expired pointers. Two empty lists count as equal, so
    // process checks for an empty click list first.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].owner_before(b[i]) || b[i].owner_before(a[i])) return false;
    return true;
}

}  // namespace

std::vector<UiRaycastHit> EventSystem::raycast_all(vec2 p) const {
    std::vector<UiRaycastHit> hits;
    const std::vector<ui::Element> all = ui::walk();
    // Walking backwards puts the last element first in the hits, and that is the one element_under
    // returns.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!it->raycastable || !it->hit_rect.contains(p)) continue;
        if (it->draw.clipped && !it->draw.clip.contains(p)) continue;
        hits.push_back({it->object, it->graphic});
    }
    return hits;
}

GameObject* EventSystem::element_under(vec2 p) const {
    const std::vector<UiRaycastHit> hits = raycast_all(p);
    return hits.empty() ? nullptr : hits.front().object;
}

bool EventSystem::is_pointer_over_ui() const {
    return element_under(input().pointer_position()) != nullptr;
}

float EventSystem::drag_threshold() const {
    const Screen& s = screen();
    // On a 540×1200 screen the ratios are 0.5 and 0.625, so the threshold is half its reference
    // value.
    return drag_threshold_reference * std::min(float(s.width) / 1080.0f, float(s.height) / 1920.0f);
}

GameObject* EventSystem::pressed_object() const {
    auto p = pressed_.lock();
    return p && !p->is_destroyed() ? p.get() : nullptr;
}

void EventSystem::reset() {
    pressed_.reset();
    down_targets_.clear();
    click_targets_.clear();
    drag_targets_.clear();
    holding_ = dragging_ = moved_far_ = false;
}

void EventSystem::process() {
    const Input& in = input();
    PointerEventData e;
    e.position = in.pointer_position();
    e.press_position = press_position_;
    // Without a held press the last position is stale, so the delta is zero.
    e.delta = holding_ ? e.position - last_position_ : vec2(0);

    if (in.pointer_down()) {
        reset();
        holding_ = true;
        press_position_ = e.press_position = e.position;
        GameObject* hit = element_under(e.position);
        if (hit) pressed_ = hit->shared_handle();
        e.pressed = hit;
        down_targets_ = nearest<PointerDownHandler>(hit);
        click_targets_ = nearest<PointerClickHandler>(hit);
        // Each interface is searched separately, so a button inside a scrolling area can take the
        // click while an ancestor takes the drag.
        drag_targets_ = nearest<DragHandler>(hit);
        send<PointerDownHandler>(down_targets_, [&](PointerDownHandler& h) { h.on_pointer_down(e); });
        last_position_ = e.position;
        return;
    }
    if (!holding_) return;
    e.pressed = pressed_object();

    // Once set, moved_far_ lasts until the press ends. Returning to the press point does not bring
    // the click back, even when nothing handles drags.
    if (!moved_far_ && glm::length(e.position - press_position_) > drag_threshold()) {
        moved_far_ = true;
        if (!drag_targets_.empty()) {
            dragging_ = true;
            e.dragging = true;
            // The press turns into a drag: buttons let go of their pressed look.
            send<PointerUpHandler>(down_targets_, [&](PointerUpHandler& h) { h.on_pointer_up(e); });
            // Emptying the list prevents a second up call at release.
            down_targets_.clear();
            send<DragHandler>(drag_targets_, [&](DragHandler& h) { h.on_begin_drag(e); });
        }
    }
    e.dragging = dragging_;
    // The delta covers only the movement since the previous call. With a threshold of 10 and two
    // moves of 6 in one direction, the second begins the drag and reports 6, not 12.
    if (dragging_ && e.delta != vec2(0))
        send<DragHandler>(drag_targets_, [&](DragHandler& h) { h.on_drag(e); });

    if (in.pointer_up()) {
        // Up is sent before the click, so a button has dropped its pressed state by the time its
        // listeners run.
        send<PointerUpHandler>(down_targets_, [&](PointerUpHandler& h) { h.on_pointer_up(e); });
        if (dragging_) {
            send<DragHandler>(drag_targets_, [&](DragHandler& h) { h.on_end_drag(e); });
        } else if (!moved_far_ && !click_targets_.empty()) {
            // A click needs the release over the element that was pressed (or one with the same handler).
            const auto now = nearest<PointerClickHandler>(element_under(e.position));
            if (same_targets(now, click_targets_))
                send<PointerClickHandler>(click_targets_,
                                          [&](PointerClickHandler& h) { h.on_pointer_click(e); });
        }
        reset();
        return;
    }
    last_position_ = e.position;
}

EventSystem& event_system() {
    return context().slot<EventSystem>();
}

}  // namespace eng
