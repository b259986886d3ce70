/*
 * Shows a numbered message and closes the panel by itself; OpenPanel clears the timer, Init arms
 * it, and update counts until OnClose.
 */
#include "game/ui/ui_prompt.h"

#include "engine/core/time.h"
#include "game/data/ui_config.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"

eng::Ref<UI_Prompt> UI_Prompt::instance;

void UI_Prompt::load(const nlohmann::json& fields, eng::LoadContext& ctx) {
    UIParent::load(fields, ctx);
    ctx.read(fields, "showTime", showTime);
}

void UI_Prompt::awake() {
    instance = this;
    m_Prompt_Obj = FindWidget("m_Prompt_Obj");
    m_Prompt_Info_Text = FindWidget("m_Prompt_Info_Text");
}

void UI_Prompt::OpenPanel() {
    // Must come before Init, which arms the timer but leaves time as it is.
    isStart = false;
    time = 0;
    UIParent::OpenPanel();
}

void UI_Prompt::Init(int _type) {
    screen_widgets::SetText(m_Prompt_Info_Text.get(),
                            UI_Config::GetTxt("txt_prompt_info_" + std::to_string(_type)));
    isStart = true;
}

void UI_Prompt::OnUpdate_Show() {
    if (!isStart) return;
    time += eng::time().delta;
    if (time >= showTime) OnClose();
}

void UI_Prompt::OnClose() {
    // Disarmed here so that later updates don't close the panel again.
    isStart = false;
    UIManager::CloseUI(game_object(), false);
}
