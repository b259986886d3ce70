#pragma once
// UI_Loading: the start-up loading panel. Its bar fills from 0 to maxValue at loadingSpeed per second
// (2 s with the defaults), then the panel closes and opens the main screen. The advertising controller may
// end it early through OnClose when its app-open advert is dismissed; the bar stops then, so the main
// screen opens once. While the bar fills, the main screen's and top bar's sprites and labels are made
// ahead of time, a little each frame.
#include "engine/core/handle.h"
#include "game/ui/ui_parent.h"

class UI_Loading : public UIParent {
public:
    static eng::Ref<UI_Loading> instance;  // reads null once the panel is destroyed

    eng::Ref<eng::GameObject> m_Panel_Obj;         // full-screen background
    eng::Ref<eng::GameObject> m_Loading_Slider;    // the bar
    eng::Ref<eng::GameObject> m_LoadingInfo_Text;  // a random tip

    int infoSum = 0;         // number of tips "txt_loading_info_0" .. infoSum - 1
    float loadingSpeed = 5;  // bar units per second
    float maxValue = 10;     // bar length
    float curValue = 0;
    bool isStart = false;

    void OpenPanel() override;
    void ClosePanel(bool isAnim) override;
    void Init();
    // Closes the loading panel and opens the main screen; nothing when the panel is already hidden.
    void OnClose();

    void load(const nlohmann::json& fields, eng::LoadContext& ctx);

protected:
    void awake() override;
    void update() override;
};
