#pragma once
// UI_Fail: the level is lost. Opening it reports the fail (interstitial weight, analytics event with the
// recent level, the fail jingle); its one button leads home. The play panel beneath stays open: the main
// screen covers it and the next start rebuilds it. The gold collected in the level is never banked.
#include "engine/core/handle.h"
#include "game/ui/ui_parent.h"

class UI_Fail : public UIParent {
public:
    static eng::Ref<UI_Fail> instance;  // reads null once the panel is destroyed

    eng::GameObject* m_Panel_Obj = nullptr;           // dimmed backdrop
    eng::GameObject* m_UI_Obj = nullptr;              // the window
    eng::GameObject* m_ReturnMain_Btn_Obj = nullptr;  // home

    void OpenPanel() override;
    void ClosePanel(bool isAnim) override;
    void OnClick_ReturnMain_Btn();

protected:
    void awake() override;

private:
    bool leaving_ = false;  // home was tapped; the close is under way
};
