#include "game/ui/ui_top.h"

#include <algorithm>

#include "game/data/static_data.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"
#include "game/services/game_services.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"

eng::Ref<UI_Top> UI_Top::instance;

void UI_Top::awake() {
    instance = this;
    m_Setting_Btn_Obj = FindWidget("m_Setting_Btn_Obj");
    m_Power_Obj = FindWidget("m_Power_Obj");
    m_PowerNum_Text = FindWidget("m_PowerNum_Text");
    m_Infinite_Img_Obj = FindWidget("m_Infinite_Img_Obj");
    m_PowerRecoveryTime_Text = FindWidget("m_PowerRecoveryTime_Text");
    m_FullInfo_Obj = FindWidget("m_FullInfo_Obj");
    m_AddPower_Btn_Obj = FindWidget("m_AddPower_Btn_Obj");
    m_Gold_Obj = FindWidget("m_Gold_Obj");
    m_GoldNum_Text = FindWidget("m_GoldNum_Text");
    m_AddGold_Btn_Obj = FindWidget("m_AddGold_Btn_Obj");
    screen_widgets::OnClick(m_AddPower_Btn_Obj, [this] { OnClick_AddPower_Btn(); });
    screen_widgets::OnClick(m_AddGold_Btn_Obj, [this] { OnClick_AddGold_Btn(); });
    screen_widgets::OnClick(m_Setting_Btn_Obj, [this] { OnClick_Setting_Btn(); });
}

void UI_Top::OpenPanel() {
    OnInit_Power();
    OnInit_Gold();
    UIParent::OpenPanel();
}

void UI_Top::Init() {
    OnInit_Power();
    OnInit_Gold();
}

void UI_Top::fixed_update() {
    OnUpdate_RecoverPower();
}

int UI_Top::ElapsedSinceStamp() {
    // A clock set back leaves the stamp alone: the countdown stays full until real time passes the
    // stamp, so setting the clock forward again pays nothing twice.
    return std::max(0, UI_Config::GetTimeDifference(UserData::GetTodayTime("power")));
}

std::string UI_Top::CountdownText(int secondsLeft) {
    // A point overdue by 3 seconds shows as zero, not as a negative time.
    return UI_Config::GetTimeText_Minute(static_cast<float>(std::max(0, secondsLeft)));
}

// ---- Power ----

void UI_Top::OnInit_Power() {
    const bool infinite = UserData::IsInfinitePower();
    screen_widgets::SetActive(m_PowerNum_Text, !infinite);
    if (!infinite) screen_widgets::SetText(m_PowerNum_Text, std::to_string(UserData::GetPower()));
    screen_widgets::SetActive(m_Infinite_Img_Obj, infinite);
    // This may grant overdue points, which rewrites the count just drawn.
    IsRecoverPower();
}

void UI_Top::IsRecoverPower() {
    // Cleared first, so a full store leaves it off; the path that counts down sets it again.
    isRecovery = false;
    powerNum = UserData::GetPower();
    const bool infinite = UserData::IsInfinitePower();
    if (powerNum >= StaticData::maxPower) {
        // At full power there is no countdown, so an unlimited spell uses the time label and the
        // full marker gives way to it.
        screen_widgets::SetActive(m_FullInfo_Obj, !infinite);
        screen_widgets::SetActive(m_PowerRecoveryTime_Text, infinite);
        if (infinite) ShowInfiniteTime();
        return;
    }
    const int P = StaticData::powerRecoveryTime;
    const int e = ElapsedSinceStamp();
    // With P = 600 and e = 1500, 2 points come back and the other 300 seconds are lost. Exactly e
    // = P falls through to a countdown at zero, which OnUpdate_RecoverPower pays out. P > 0 guards
    // the division.
    if (e > P && P > 0) {
        // Every whole period since the stamp comes back at once; the part of a period left over is dropped.
        UserData::SetTodayTime("power");
        // This calls back into IsRecoverPower. With the stamp just renewed, e is near zero, so the
        // second pass normally ends in the full or the countdown branch instead of granting again.
        OnAddPower(e / P);
        return;
    }
    screen_widgets::SetText(m_PowerRecoveryTime_Text, CountdownText(P - e));
    screen_widgets::SetActive(m_PowerRecoveryTime_Text, true);
    screen_widgets::SetActive(m_FullInfo_Obj, false);
    isRecovery = true;
    // The spell's time replaces the countdown in the same label, while isRecovery stays set
    // underneath.
    if (infinite) ShowInfiniteTime();
}

void UI_Top::ShowInfiniteTime() {
    const float left = UserData::GetInfinitePower();
    // Exactly 3600 seconds still uses the minute form.
    screen_widgets::SetText(m_PowerRecoveryTime_Text, left > 3600 ? UI_Config::GetTimeText_Hour(left)
                                                                  : UI_Config::GetTimeText_Minute(left));
}

void UI_Top::OnUpdate_RecoverPower() {
    if (UserData::IsInfinitePower()) {
        screen_widgets::SetActive(m_PowerRecoveryTime_Text, true);
        ShowInfiniteTime();
        return;
    }
    // The unlimited spell ran out while the bar was up: back to the count and the countdown.
    if (m_Infinite_Img_Obj && m_Infinite_Img_Obj->active_self()) {
        OnInit_Power();
        return;
    }
    if (!isRecovery) return;
    screen_widgets::SetActive(m_PowerRecoveryTime_Text, true);
    screen_widgets::SetActive(m_FullInfo_Obj, false);
    const int P = StaticData::powerRecoveryTime;
    const int e = ElapsedSinceStamp();
    screen_widgets::SetText(m_PowerRecoveryTime_Text, CountdownText(P - e));
    if (P - e <= 0) {
        // Exactly one point per completed countdown, even after the clock jumped while the bar was up;
        // the next countdown starts from a full period.
        UserData::SetTodayTime("power");
        OnAddPower(1);
    }
}

void UI_Top::OnAddPower(int _num) {
    UserData::AddPower(_num);
    powerNum = UserData::GetPower();
    // The label is inactive under unlimited power; OnInit_Power fills it in when it is shown
    // again.
    if (m_PowerNum_Text && m_PowerNum_Text->active_self())
        screen_widgets::SetText(m_PowerNum_Text, std::to_string(powerNum));
    IsRecoverPower();
}

// Touches the store and no widget, so it works without a bar; a caller that has one must redraw
// it, as OnSubPower does.
bool UI_Top::SpendPower(int _num) {
    // Spending from a full store starts the recovery period now; an old stamp would otherwise hand the
    // spent point back by the catch-up rule as soon as the bar opens.
    if (!UserData::IsInfinitePower() && UserData::GetPower() >= StaticData::maxPower)
        UserData::SetTodayTime("power");
    return UserData::SubPower(_num);
}

bool UI_Top::OnSubPower(int _num) {
    const bool spent = SpendPower(_num);
    if (!spent) {
        UIManager::OpenUI(UIID::UI_AddPower);
        return false;
    }
    // Redraws the count and, through IsRecoverPower, starts the countdown when this spend took the
    // store below full.
    OnInit_Power();
    return true;
}

// ---- Gold ----

void UI_Top::OnInit_Gold() {
    screen_widgets::SetText(m_GoldNum_Text, UI_Config::OnNumConversions(UserData::GetGold(), 2));
}

void UI_Top::OnAddGold(int _num) {
    UserData::AddGold(_num);
    OnInit_Gold();
}

bool UI_Top::OnSubGold(int _num) {
    // SubGold both decides and spends, so the balance is not tested separately here; a refusal
    // leaves the gold text alone.
    if (UserData::SubGold(_num)) {
        OnInit_Gold();
        return true;
    }
    GameServices::Current().ShowPrompt(0);
    return false;
}

// ---- Buttons ----

void UI_Top::OnClick_AddPower_Btn() {
    // Under unlimited power the click opens neither the panel nor the prompt.
    if (UserData::IsInfinitePower()) return;
    if (UserData::GetPower() < StaticData::maxPower)
        UIManager::OpenUI(UIID::UI_AddPower);
    else
        GameServices::Current().ShowPrompt(kPrompt_PowerFull);  // say why nothing opens
}

void UI_Top::OnClick_AddGold_Btn() {
    if (StaticData::isOpen_Shop == 1) return;  // the shop is switched off: the button stays, and waits
    UIManager::OpenUI(UIID::UI_Shop);
}

void UI_Top::OnClick_Setting_Btn() {
    UIManager::OpenUI(UIID::UI_Setting);
}

bool UI_Top::IsShown() {
    // A bar under an inactive parent counts as not shown, because active_in_hierarchy takes the
    // parents into account.
    eng::GameObject* obj = instance ? instance->game_object() : nullptr;
    return obj && obj->active_in_hierarchy();
}
