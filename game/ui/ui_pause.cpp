/*
 * Handles the three ways out of a pause: resume, home and restart. All three end the pause through
 * OnClose, which closes the top bar and this panel and sets the state to Playing. Restart can stop
 * early, before OnClose, when the power cannot be paid.
 */
#include "game/ui/ui_pause.h"

#include "game/data/static_data.h"
#include "game/gameplay/game_manager.h"
#include "game/monetisation/advert_odd.h"
#include "game/services/game_services.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_play.h"
#include "game/ui/ui_top.h"

eng::Ref<UI_Pause> UI_Pause::instance;

void UI_Pause::awake() {
    instance = this;
    m_Panel_Obj = FindWidget("m_Panel_Obj");
    m_UI_Obj = FindWidget("m_UI_Obj");
    m_Close_Btn_Obj = FindWidget("m_Close_Btn_Obj");
    m_Main_Btn_Obj = FindWidget("m_Main_Btn_Obj");
    m_Restart_Btn_Obj = FindWidget("m_Restart_Btn_Obj");
    screen_widgets::OnClick(m_Close_Btn_Obj.get(), [this] { OnClick_Close_Btn(); });
    screen_widgets::OnClick(m_Main_Btn_Obj.get(), [this] { OnClick_Main_Btn(); });
    screen_widgets::OnClick(m_Restart_Btn_Obj.get(), [this] { OnClick_Restart_Btn(); });
}

void UI_Pause::OpenPanel() {
    PlayStandardOpenAnim();
    UIParent::OpenPanel();
}

void UI_Pause::ClosePanel(bool isAnim) {
    PlayStandardCloseAnim();
    UIParent::ClosePanel(isAnim);
}

void UI_Pause::OnClick_Close_Btn() {
    if (IsClosing()) return;
    GameServices::Current().IsShowInterstitial(AdvertOdd::AD_ReturnGame);
    OnClose();
}

// The state returns to Playing as soon as the close is requested, so the level's clock runs again
// while this panel is still animating out.
void UI_Pause::OnClose() {
    UIManager::CloseUIByID(UIID::UI_Top);
    UIManager::CloseUI(game_object(), true);
    GameManager::SetState(GameState::Playing);
}

void UI_Pause::OnClick_Main_Btn() {
    if (IsClosing()) return;
    GameServices::Current().IsShowInterstitial(AdvertOdd::AD_ReturnMain_Pause);
    // Has to run before the main screen opens: OnClose sets Playing and would otherwise overwrite
    // the state that screen sets.
    OnClose();
    // The main screen sets the state back to Init, so the level beneath it stays still.
    UIManager::OpenUI(UIID::UI_Main);
}

void UI_Pause::OnClick_Restart_Btn() {
    if (IsClosing()) return;  // the decision is made; a second tap spends nothing
    if (!UI_Top::SpendPower(StaticData::levelExpendPower)) {
        UIManager::OpenUI(UIID::UI_AddPower);  // the pause panel stays, the game stays paused
        return;
    }
    GameServices::Current().IsShowInterstitial(AdvertOdd::AD_RestartGame);
    if (UI_Play::instance) UI_Play::instance->OnGame_Restart();
    OnClose();
}
