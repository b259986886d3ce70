/*
 * Runs the level-failed screen: opening it asks for an interstitial, records the failed level,
 * plays the fail sound and animates the window in, and its button leads back to the main screen.
 * The leaving_ flag covers one showing, cleared on opening and set by the first tap.
 */
#include "game/ui/ui_fail.h"

#include <string>

#include "game/data/user_data.h"
#include "game/monetisation/advert_odd.h"
#include "game/monetisation/statistic_data.h"
#include "game/services/cm_music.h"
#include "game/services/game_services.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"

eng::Ref<UI_Fail> UI_Fail::instance;

void UI_Fail::awake() {
    instance = this;
    m_Panel_Obj = FindWidget("m_Panel_Obj");
    m_UI_Obj = FindWidget("m_UI_Obj");
    m_ReturnMain_Btn_Obj = FindWidget("m_ReturnMain_Btn_Obj");
    screen_widgets::OnClick(m_ReturnMain_Btn_Obj, [this] { OnClick_ReturnMain_Btn(); });
}

void UI_Fail::OpenPanel() {
    leaving_ = false;
    GameServices::Current().IsShowInterstitial(AdvertOdd::AD_GameFailVar);
    if (StatisticData::instance)
        StatisticData::instance->OnStatistic_LevelFail(std::to_string(UserData::GetRecentLevel()));
    if (CM_Music::instance) CM_Music::instance->OnPlay_Game_Fail(1);
    PlayStandardOpenAnim();
    UIParent::OpenPanel();
}

void UI_Fail::ClosePanel(bool isAnim) {
    if (isAnim) PlayStandardCloseAnim();
    UIParent::ClosePanel(isAnim);
}

void UI_Fail::OnClick_ReturnMain_Btn() {
    // A second tap would otherwise open the main screen and close this one again.
    if (leaving_) return;
    leaving_ = true;
    UIManager::OpenUI(UIID::UI_Main);
    UIManager::CloseUI(game_object(), false);
}
