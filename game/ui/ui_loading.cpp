#include "game/ui/ui_loading.h"

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/ui/ui.h"
#include "game/data/ui_config.h"
#include "game/services/text_node.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"

eng::Ref<UI_Loading> UI_Loading::instance;

void UI_Loading::load(const nlohmann::json& fields, eng::LoadContext& ctx) {
    UIParent::load(fields, ctx);
    ctx.read(fields, "infoSum", infoSum);
    ctx.read(fields, "loadingSpeed", loadingSpeed);
    ctx.read(fields, "maxValue", maxValue);
}

void UI_Loading::awake() {
    instance = this;
    m_Panel_Obj = FindWidget("m_Panel_Obj");
    m_Loading_Slider = FindWidget("m_Loading_Slider");
    m_LoadingInfo_Text = FindWidget("m_LoadingInfo_Text");
}

void UI_Loading::OpenPanel() {
    Init();
    UIParent::OpenPanel();
    // The main screen and its top bar come next: their sprites (the cabinet picture and the backdrop are
    // the big ones) and labels are made behind the bar, a little each frame, instead of all in the frame
    // that shows them. They are made now, switched off, as opening them would make them.
    // A label takes its language's text when it wakes, which a panel made switched off has not done yet:
    // it is given that same text now (waking sets it again, unchanged) for the warm-up to shape and
    // rasterise. Texts the screens set when they open (level numbers, counts) are
    // still made when first drawn.
    for (UIID id : {UIID::UI_Main, UIID::UI_Top}) {
        eng::GameObject* panel = UIManager::GetUi(id);
        if (!panel) continue;
        for (TextNode* label : panel->get_components_in_children<TextNode>(true)) label->UpdateText();
        eng::ui::warm(panel);
    }
}

void UI_Loading::ClosePanel(bool isAnim) {
    isStart = false;
    UIParent::ClosePanel(isAnim);
}

void UI_Loading::Init() {
    isStart = false;
    if (infoSum > 0)
        screen_widgets::SetText(
            m_LoadingInfo_Text.get(),
            UI_Config::GetTxt("txt_loading_info_" + std::to_string(eng::random().range(0, infoSum))));
    // Back to zero on every opening; a curValue left at maxValue would end the panel on its first
    // update.
    curValue = 0;
    screen_widgets::SetSlider(m_Loading_Slider.get(), maxValue, 0);
    isStart = true;
}

void UI_Loading::update() {
    if (!isStart) return;
    // The limit is tested before the step, so the full bar is drawn once before the panel closes:
    // at 9.9 of 10 a step of 0.2 gives 10.1, and the next update closes.
    if (curValue >= maxValue) {
        isStart = false;
        OnClose();
    } else {
        curValue += eng::time().delta * loadingSpeed;
    }
    screen_widgets::SetSlider(m_Loading_Slider.get(), maxValue, curValue);
}

void UI_Loading::OnClose() {
    // An early close from the advertising controller and the bar's own end must not both open the main
    // screen: once hidden, the panel has nothing left to close.
    if (!game_object()->active_in_hierarchy()) return;
    isStart = false;
    // Closing also sets the current panel id, so the main screen opens second and its id is the
    // one that stays.
    UIManager::CloseUIByID(UIID::UI_Loading);
    UIManager::OpenUI(UIID::UI_Main);
}
