#pragma once
// UI_Prompt: a short message that closes itself showTime seconds after Init. Opened without Init it
// stays until closed; re-opened while shown, it starts its time afresh.
#include "engine/core/handle.h"
#include "game/ui/ui_parent.h"

class UI_Prompt : public UIParent {
public:
    static eng::Ref<UI_Prompt> instance;  // reads null once the panel is destroyed

    eng::Ref<eng::GameObject> m_Prompt_Obj;        // the message box
    eng::Ref<eng::GameObject> m_Prompt_Info_Text;  // its text

    float showTime = 1.5f;
    float time = 0;
    bool isStart = false;

    void OpenPanel() override;
    // Shows the message "txt_prompt_info_<type>" (0: not enough gold) and starts the time.
    void Init(int _type);
    void OnUpdate_Show();
    void OnClose();

    void load(const nlohmann::json& fields, eng::LoadContext& ctx);

protected:
    void awake() override;
    void update() override { OnUpdate_Show(); }
};
