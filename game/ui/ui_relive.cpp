#include "game/ui/ui_relive.h"

#include "engine/assets/template.h"
#include "game/data/static_data.h"
#include "game/data/user_data.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/tm_game.h"
#include "game/monetisation/advert_odd.h"
#include "game/services/game_services.h"
#include "game/toolkit/toolkit_components.h"
#include "game/ui/ui_fail.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"

eng::Ref<UI_Relive> UI_Relive::instance;

void UI_Relive::awake() {
    instance = this;
    m_Panel_Obj = FindWidget("m_Panel_Obj");
    m_UI_Obj = FindWidget("m_UI_Obj");
    m_Close_Btn_Obj = FindWidget("m_Close_Btn_Obj");
    m_AddTime_Obj = FindWidget("m_AddTime_Obj");
    m_AddGameTime_Text = FindWidget("m_AddGameTime_Text");
    m_Relive_Btn_Obj = FindWidget("m_Relive_Btn_Obj");
    m_RelivePrice_Text = FindWidget("m_RelivePrice_Text");
    m_FreeRelive_Btn_Obj = FindWidget("m_FreeRelive_Btn_Obj");
    m_AddGold_Btn_Obj = FindWidget("m_AddGold_Btn_Obj");
    m_AddGoldNum_Text = FindWidget("m_AddGoldNum_Text");
    m_LookNum_Text = FindWidget("m_LookNum_Text");
    screen_widgets::OnClick(m_Relive_Btn_Obj, [this] { OnClick_Relive_Btn(); });
    screen_widgets::OnClick(m_FreeRelive_Btn_Obj, [this] { OnClick_FreeRelive_Btn(); });
    screen_widgets::OnClick(m_AddGold_Btn_Obj, [this] { OnClick_AddGold_Btn(); });
    screen_widgets::OnClick(m_Close_Btn_Obj, [this] { OnClick_Close_Btn(); });
}

// ---- Opening and closing ----

void UI_Relive::OpenPanel() {
    offering_ = true;
    GameServices::Current().IsShowInterstitial(AdvertOdd::AD_OpenReliveVar);
    PlayStandardOpenAnim();
    Init();
    UIParent::OpenPanel();
}

void UI_Relive::ClosePanel(bool isAnim) {
    if (!game_object()->active_in_hierarchy()) return;  // a hidden panel has nothing to close
    offering_ = false;
    GameServices::Current().IsShowInterstitial(AdvertOdd::AD_CloseReliveVar);
    if (isAnim) PlayStandardCloseAnim();
    UIParent::ClosePanel(isAnim);
}

void UI_Relive::Init() {
    screen_widgets::SetActive(m_Relive_Btn_Obj, true);
    screen_widgets::SetActive(m_FreeRelive_Btn_Obj, UserData::GetFreeRelive() > 0);
    screen_widgets::SetActive(m_Close_Btn_Obj, false);  // IInit shows it once the offer is filled in
    OnInit_AddGold();
    start_routine(IInit());
}

eng::Routine UI_Relive::IInit() {
    screen_widgets::SetText(m_AddGameTime_Text, "+" + std::to_string(StaticData::reliveAddGameTime));
    screen_widgets::SetText(m_RelivePrice_Text, std::to_string(StaticData::relivePrice));
    screen_widgets::SetActive(m_Close_Btn_Obj, true);
    co_return;
}

void UI_Relive::OnInit_AddGold() {
    const int watched = UserData::GetFreeDrawGoldNum();
    const bool left = watched < StaticData::addGold_LookADNum;
    if (left) {
        screen_widgets::SetText(m_AddGoldNum_Text, "+" + std::to_string(StaticData::lookAD_AddGoldNum));
        screen_widgets::SetText(m_LookNum_Text, std::to_string(StaticData::addGold_LookADNum - watched));
    }
    screen_widgets::SetActive(m_AddGold_Btn_Obj, left);
}

// ---- Relive ----

void UI_Relive::OnClick_Relive_Btn() {
    if (!offering_) return;
    // Short of gold, the shortage prompt shows and the offer stays.
    if (!GameServices::Current().SpendGold(StaticData::relivePrice)) return;
    Relive();
}

void UI_Relive::OnClick_FreeRelive_Btn() {
    if (!offering_ || UserData::GetFreeRelive() <= 0) return;
    GameServices::Current().RequestRewardedVideo("Relive_ADs", [ref = eng::Ref<UI_Relive>(this)] {
        if (UI_Relive* self = ref.get()) self->OnFreeRelive();
    });
}

void UI_Relive::OnFreeRelive() {
    // A reward that arrives after the offer was settled (or once none are left) pays nothing.
    if (!offering_ || UserData::GetFreeRelive() <= 0) return;
    UserData::SetFreeRelive(UserData::GetFreeRelive() - 1);
    Relive();
}

void UI_Relive::Relive() {
    offering_ = false;
    // Through the level builder, which hands it to the play panel; without one, to the play panel itself
    // (a missing panel is logged).
    if (TM_Game::instance)
        TM_Game::instance->OnGame_Relive();
    else
        GameServices::Current().GameRelive();
    UIManager::CloseUI(game_object(), true);
    // The top bar came up for the gold; play has none.
    UIManager::CloseUIByID(UIID::UI_Top);
}

// ---- Gold by advert ----

void UI_Relive::OnClick_AddGold_Btn() {
    if (!offering_ || UserData::GetFreeDrawGoldNum() >= StaticData::addGold_LookADNum) return;
    GameServices::Current().RequestRewardedVideo("Relive_AddGold", [ref = eng::Ref<UI_Relive>(this)] {
        if (UI_Relive* self = ref.get()) self->OnAddGold();
    });
}

void UI_Relive::OnAddGold() {
    // An advert watched is paid, also when the panel was closed while the reward was on its way (the
    // advertising controller hands it over 0.5 s after the advert closes). Only the shared daily count,
    // used up elsewhere while the advert ran, stops it.
    if (UserData::GetFreeDrawGoldNum() >= StaticData::addGold_LookADNum) return;
    GameServices::Current().AddAwardAnim(RewardKind::Gold, StaticData::lookAD_AddGoldNum,
                                         GameServices::WorldPosition(m_AddGold_Btn_Obj));
    UserData::SetFreeDrawGoldNum(UserData::GetFreeDrawGoldNum() + 1);
    OnInit_AddGold();
}

// ---- Decline ----

void UI_Relive::OnClick_Close_Btn() {
    if (!offering_) return;
    OnClose();
}

void UI_Relive::OnClose() {
    // The fail panel takes the window's place at once: a relive window shrinking behind it would show
    // its header above the fail panel's.
    UIManager::CloseUI(game_object(), false);
    UIManager::OpenUI(UIID::UI_Fail);
    GameManager::SetState(GameState::Result);
}

void RegisterRelivePanels() {
    RegisterToolkitComponents();  // the relive template carries the toolkit's ease animations
    eng::ComponentRegistry::add<UI_Relive>("UI_Relive");
    eng::ComponentRegistry::add<UI_Fail>("UI_Fail");
}
