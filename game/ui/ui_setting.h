#pragma once
// UI_Setting: the sound and vibration switches. Each button shows its "on" look (sprite 1) or its "off"
// look (sprite 0) on child 0, always as the save store has it. "Privacy choices" shows the advert
// consent form again; the new answer replaces the old one. "Licences" opens the third-party notices
// shipped with the game (assets/Licences) in the browser.
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "game/ui/ui_parent.h"

class UI_Setting : public UIParent {
public:
    eng::Ref<eng::GameObject> m_Panel_Obj;
    eng::Ref<eng::GameObject> m_UI_Obj;
    eng::Ref<eng::GameObject> m_Close_Btn_Obj;
    eng::Ref<eng::GameObject> m_Sound_Btn_Obj;
    std::vector<std::string> m_Sound_Sprites;  // [0] off, [1] on
    eng::Ref<eng::GameObject> m_Shake_Btn_Obj;
    std::vector<std::string> m_Shake_Sprites;  // [0] off, [1] on
    eng::Ref<eng::GameObject> m_Privacy_Btn_Obj;
    eng::Ref<eng::GameObject> m_Licences_Btn_Obj;

    void OpenPanel() override;
    void ClosePanel(bool isAnim) override;
    void Init();
    void OnInit_Sound_Btn();
    void OnInit_Shake_Btn();
    void OnClick_Sound_Btn();
    void OnClick_Shake_Btn();
    void OnClick_Privacy_Btn();
    void OnClick_Licences_Btn();
    void OnClick_Close_Btn();

    void load(const nlohmann::json& fields, eng::LoadContext& ctx);

protected:
    void awake() override;
};
