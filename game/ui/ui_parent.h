#pragma once
// UIParent: the base of every panel. OpenPanel() rebuilds what the panel shows and brings up its companion
// panel; ClosePanel(isAnim) hides it, after 0.5 s when animated so the reverse animation can play.
// Widgets named m_* in the template are bound by name when the panel wakes; a missing one is reported
// with the template and widget name.
//
// A panel that is closing takes no taps: its buttons (wired through screen_widgets::OnClick) ignore
// presses from the animated close until the panel opens again, so a second tap on a button that
// spends, pays or restarts cannot run it twice.
#include <string>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "game/ui/uiid.h"

class UIParent : public eng::Component {
public:
    UIID m_Top_UIID = UIID::UI_None;  // companion panel opened with this one (usually the top bar)
    UIID siruiid = UIID::UI_None;     // own identifier, written on every open
    UIID fromuiid = UIID::UI_None;    // identifier given as fromid on the last open

    virtual void OpenPanel();
    virtual void ClosePanel(bool isAnim);

    // True from an animated ClosePanel until the panel is hidden or opened again.
    bool IsClosing() const { return closing_; }
    // Whether a tap on `widget` should reach its handler: the interface is not blocked (UIManager) and
    // the panel the widget belongs to is not closing.
    static bool AcceptsTap(const eng::GameObject* widget);

    void SetUiId(UIID id) { siruiid = id; }
    UIID GetUiId() const { return siruiid; }
    void SetFromUiId(UIID id) { fromuiid = id; }
    UIID GetFromUiId() const { return fromuiid; }

    // The standard panel animation on m_Panel_Obj and m_UI_Obj (where present).
    void PlayStandardOpenAnim();
    void PlayStandardCloseAnim();

    // Template fields common to panels: {"type": "UI_Win", "topUIID": "UI_Top"}.
    void load(const nlohmann::json& fields, eng::LoadContext& ctx);

protected:
    // A descendant object by name; logs an error naming the panel and the widget when absent.
    eng::GameObject* FindWidget(const std::string& name) const;
    // The component T on the named descendant (nullptr and an error line when either is missing).
    template <class T>
    T* FindWidgetComponent(const std::string& name) const {
        eng::GameObject* o = FindWidget(name);
        if (!o) return nullptr;
        T* c = o->get_component<T>();
        if (!c) ReportMissing(name + " (component)");
        return c;
    }
    void ReportMissing(const std::string& what) const;

private:
    friend class UIManager;  // clears the closing state when it opens the panel
    eng::Routine IClosePanel(bool isAnim);
    bool closing_ = false;
};
