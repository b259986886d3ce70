#pragma once
// ScrollPageTool: turns a horizontal scroll view into a pager. The pages are the children of uUIGrid,
// page i sits at normalised position i / (pageCount - 1), and the view starts on the second page. A drag
// that ends more than mouseDis screen pixels from where it began moves one page (however fast or far it
// went); a shorter one leaves the page as it was. Between drags the view glides towards the current
// page, covering scrollSpeed × frame time of the remaining distance each frame, and the scroll view's
// own inertia is cancelled. StaticData::isOpen_Shop locks page 0 and StaticData::isOpen_Rank locks every
// page past 1.
//
// The layout must give at least two pages. With fewer the pager logs it and stays on page 0 instead of
// dividing by zero or indexing past the end.
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/event_system.h"

namespace eng {
class GameObject;
class LoadContext;
class ScrollView;
}  // namespace eng

class ScrollPageTool : public eng::Component, public eng::DragHandler {
public:
    float scrollSpeed = 8;                         // glide: fraction of the remaining distance per second
    float mouseDis = 50;                           // screen pixels a drag must exceed to change page
    eng::Ref<eng::GameObject> uUIGrid;             // its children are the pages
    eng::Ref<eng::ScrollView> scrollRect;          // the scroll view on this object
    std::vector<float> pageArray;                  // normalised horizontal position of each page
    float targetPagePosition = 0;                  // where the view glides to
    bool isDrag = false;                           // a drag is in progress
    int pageCount = 0;                             // number of pages
    int currentPage = 0;                           // current page, 0 based
    std::vector<eng::Ref<eng::GameObject>> items;  // the pages, in child order
    float startMouse_x = 0;                        // pointer x at the start of the drag
    float endMouse_x = 0;                          // pointer x at the end of the drag

    void InitPageArray();
    void OnBeginDrag(const eng::PointerEventData& eventData);
    void OnEndDrag(const eng::PointerEventData& eventData);
    void ToLeft();
    void ToRight();
    int GetCurrentPageIndex() const { return currentPage; }
    int GetTotalPages() const { return pageCount; }
    void SetCurrentPageIndex(int index);

    void on_begin_drag(const eng::PointerEventData& e) override { OnBeginDrag(e); }
    void on_end_drag(const eng::PointerEventData& e) override { OnEndDrag(e); }

    // {"type": "ScrollPageTool", "uUIGrid": "Viewport/Content/Grid", "scrollSpeed": 8, "mouseDis": 50}
    void load(const nlohmann::json& j, eng::LoadContext& ctx);

protected:
    void awake() override;
    void start() override;
    void update() override;
};
