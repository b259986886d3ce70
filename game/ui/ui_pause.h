#pragma once
// UI_Pause: the pause panel over the play panel. Resume goes back to play, home leaves for the main screen
// (the play panel stays beneath it), restart charges one power and rebuilds the level; each reports its
// interstitial weight.
#include "engine/core/handle.h"
#include "game/ui/ui_parent.h"

class UI_Pause : public UIParent {
public:
    static eng::Ref<UI_Pause> instance;  // reads null once the panel is destroyed

    eng::Ref<eng::GameObject> m_Panel_Obj;
    eng::Ref<eng::GameObject> m_UI_Obj;
    eng::Ref<eng::GameObject> m_Close_Btn_Obj;    // resume
    eng::Ref<eng::GameObject> m_Main_Btn_Obj;     // home
    eng::Ref<eng::GameObject> m_Restart_Btn_Obj;  // restart for one power

    void OpenPanel() override;
    void ClosePanel(bool isAnim) override;
    void OnClick_Close_Btn();
    void OnClick_Main_Btn();
    void OnClick_Restart_Btn();
    // Closes the top bar and this panel, and the level plays on.
    void OnClose();

protected:
    void awake() override;
};
