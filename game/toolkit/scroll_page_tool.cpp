/*
 * Snaps a scroll view to evenly spaced pages. InitPageArray turns the grid's children into a table
 * of positions; a finished drag or a direct call then changes just currentPage and
 * targetPagePosition, and update moves the view towards that target while no drag is in progress.
 */
#include "game/toolkit/scroll_page_tool.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/scroll_view.h"
#include "game/data/static_data.h"

void ScrollPageTool::awake() {
    scrollRect = game_object()->get_component<eng::ScrollView>();
    if (!scrollRect) eng::log_error("ScrollPageTool '" + name() + "': no ScrollView on this object");
}

void ScrollPageTool::start() {
    InitPageArray();
}

void ScrollPageTool::InitPageArray() {
    items.clear();
    if (eng::GameObject* grid = uUIGrid.get()) {
        eng::Transform& t = grid->transform();
        for (int i = 0; i < t.child_count(); ++i) items.emplace_back(t.child(i)->game_object());
    } else {
        eng::log_error("ScrollPageTool '" + name() + "': no page grid (uUIGrid) set");
    }
    pageCount = static_cast<int>(items.size());
    pageArray.assign(pageCount, 0.0f);
    if (pageCount < 2) {
        eng::log_error("ScrollPageTool '" + name() + "': needs at least two pages, has " +
                       std::to_string(pageCount));
        currentPage = 0;
        targetPagePosition = 0;
        return;
    }
    const float step = 1.0f / static_cast<float>(pageCount - 1);
    // Five pages give a step of 0.25 and positions 0, 0.25, 0.5, 0.75 and 1, so the view first
    // glides to 0.25.
    for (int i = 0; i < pageCount; ++i) pageArray[i] = step * static_cast<float>(i);
    currentPage = 1;
    targetPagePosition = pageArray[1];
}

void ScrollPageTool::update() {
    eng::ScrollView* view = scrollRect.get();
    if (isDrag || !view) return;
    // At scrollSpeed 8 a 0.02 s frame covers 0.16 of the gap. A 0.2 s frame would give 1.6 and
    // overshoot, so the clamp makes it land on the target.
    const float t = std::clamp(scrollSpeed * eng::time().delta, 0.0f, 1.0f);
    const float pos = view->horizontal_normalized_position();
    view->set_horizontal_normalized_position(pos + (targetPagePosition - pos) * t);
}

void ScrollPageTool::OnBeginDrag(const eng::PointerEventData& eventData) {
    isDrag = true;
    startMouse_x = eventData.press_position.x;  // the whole swipe, from where the finger went down
}

void ScrollPageTool::OnEndDrag(const eng::PointerEventData& eventData) {
    isDrag = false;
    endMouse_x = eventData.position.x;
    const float d = endMouse_x - startMouse_x;
    if (std::fabs(d) <= mouseDis) return;  // too short: the glide brings the view back
    // A press at x 600 released at 500 gives -100, which moves to the next page.
    if (d > 0)
        ToLeft();
    else
        ToRight();
}

void ScrollPageTool::ToLeft() {
    // With isOpen_Shop at 1 the lowest page a swipe reaches is 1.
    if (currentPage < 1 || (StaticData::isOpen_Shop == 1 && currentPage < 2)) return;
    SetCurrentPageIndex(currentPage - 1);
}

void ScrollPageTool::ToRight() {
    // With isOpen_Rank at 1 a swipe can still go from page 0 to page 1, but no further.
    if (currentPage >= pageCount - 1 || (StaticData::isOpen_Rank == 1 && currentPage > 0)) return;
    SetCurrentPageIndex(currentPage + 1);
}

// Checks the range alone, as the shop and rank tests sit in ToLeft and ToRight. The view itself
// moves later, in update.
void ScrollPageTool::SetCurrentPageIndex(int index) {
    if (index < 0 || index >= pageCount) {
        eng::log_error("ScrollPageTool '" + name() + "': page " + std::to_string(index) + " outside 0.." +
                       std::to_string(pageCount - 1));
        return;
    }
    currentPage = index;
    targetPagePosition = pageArray[index];
}

void ScrollPageTool::load(const nlohmann::json& j, eng::LoadContext& ctx) {
    ctx.read(j, "scrollSpeed", scrollSpeed);
    ctx.read(j, "mouseDis", mouseDis);
    ctx.ref(j, "uUIGrid", uUIGrid);
}
