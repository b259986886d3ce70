/*
 * Shows the current power and recovery countdown, and turns either offer into a reward fly-in
 * followed by a close. Widget lookup in awake comes first, since it wires the buttons and records
 * the authored layout that later layouts are computed from. Opening runs Init, which fills the
 * texts and decides from the current power whether the gold row appears; after that the per-frame
 * update refreshes only the countdown and the count. Both offers, the close button and full power
 * leave through the same Close.
 */
#include "game/ui/ui_add_power.h"

#include "engine/ui/rect_transform.h"
#include "game/data/static_data.h"
#include "game/data/user_data.h"
#include "game/services/game_services.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_top.h"

eng::Ref<UI_AddPower> UI_AddPower::instance;

void UI_AddPower::awake() {
    instance = this;
    m_Panel_Obj = FindWidget("m_Panel_Obj");
    m_UI_Obj = FindWidget("m_UI_Obj");
    m_CurPowerNum_Text = FindWidget("m_CurPowerNum_Text");
    m_RecoveryTime_Text = FindWidget("m_RecoveryTime_Text");
    m_FreeAddPower_Item_Obj = FindWidget("m_FreeAddPower_Item_Obj");
    m_ADsAddPowerNum_Text = FindWidget("m_ADsAddPowerNum_Text");
    m_FreeAddPower_Btn_Obj = FindWidget("m_FreeAddPower_Btn_Obj");
    m_BuyPower_Item_Obj = FindWidget("m_BuyPower_Item_Obj");
    m_GoldAddPowerNum_Text = FindWidget("m_GoldAddPowerNum_Text");
    m_BuyPower_Btn_Obj = FindWidget("m_BuyPower_Btn_Obj");
    m_BuyPrice_Text = FindWidget("m_BuyPrice_Text");
    m_Close_Btn_Obj = FindWidget("m_Close_Btn_Obj");
    screen_widgets::OnClick(m_FreeAddPower_Btn_Obj, [this] { OnClick_FreeAddPower_Btn(); });
    screen_widgets::OnClick(m_BuyPower_Btn_Obj, [this] { OnClick_BuyPower_Btn(); });
    screen_widgets::OnClick(m_Close_Btn_Obj, [this] { OnClick_Close_Btn(); });

    // The layout is measured here, before LayOutRows has moved anything. If the window or either
    // row is missing, rowPositions_ stays empty and LayOutRows leaves the window as authored.
    auto* window = m_UI_Obj ? m_UI_Obj->get_component<eng::RectTransform>() : nullptr;
    auto* free =
        m_FreeAddPower_Item_Obj ? m_FreeAddPower_Item_Obj->get_component<eng::RectTransform>() : nullptr;
    auto* buy = m_BuyPower_Item_Obj ? m_BuyPower_Item_Obj->get_component<eng::RectTransform>() : nullptr;
    if (window && free && buy) {
        windowSize_ = window->size_delta();
        // Y grows upwards, so the upper row minus the lower gives a positive step: rows at 40 and
        // -120 give 160.
        buyRowStep_ = free->anchored_position().y - buy->anchored_position().y;
        // Only direct children are recorded; deeper widgets move along with their parent.
        for (int i = 0; i < m_UI_Obj->transform().child_count(); ++i) {
            eng::GameObject* c = m_UI_Obj->transform().child(i)->game_object();
            if (auto* r = c->get_component<eng::RectTransform>())
                rowPositions_.emplace_back(c, r->anchored_position());
        }
    }
}

void UI_AddPower::LayOutRows(bool withBuyRow) {
    auto* window = m_UI_Obj ? m_UI_Obj->get_component<eng::RectTransform>() : nullptr;
    if (!window || rowPositions_.empty()) return;
    // The window stays centred where it is: shrinking it by the row's step moves its top down by half the
    // step, and every row follows the top.
    const float shrink = withBuyRow ? 0.0f : buyRowStep_;
    // Size and positions are computed from the authored values, not the current ones, so repeated
    // calls don't add up. With an authored height of 800 and a step of 160, hiding the row gives a
    // height of 640 and lowers each child by 80; showing it again restores both.
    window->set_size_delta({windowSize_.x, windowSize_.y - shrink});
    for (auto& [obj, pos] : rowPositions_)
        if (auto* r = obj->get_component<eng::RectTransform>())
            r->set_anchored_position({pos.x, pos.y - shrink / 2});
}

void UI_AddPower::OpenPanel() {
    PlayStandardOpenAnim();
    Init();
    UIParent::OpenPanel();
}

void UI_AddPower::ClosePanel(bool isAnim) {
    if (isAnim) PlayStandardCloseAnim();
    UIParent::ClosePanel(isAnim);
}

// Several paths can ask for a close, the per-frame check among them, so repeats are dropped here
// rather than at each caller.
void UI_AddPower::Close() {
    if (IsClosing() || !game_object()->active_in_hierarchy()) return;  // already on its way out
    UIManager::CloseUI(game_object(), true);
}

void UI_AddPower::Init() {
    const int power = UserData::GetPower();
    screen_widgets::SetText(m_CurPowerNum_Text, std::to_string(power));
    screen_widgets::SetText(m_ADsAddPowerNum_Text, "+" + std::to_string(StaticData::ADAddPower));
    screen_widgets::SetText(m_GoldAddPowerNum_Text, "+" + std::to_string(StaticData::buyAddPower));
    // Time left is the recovery time less the time since the stamp: 300 with 120 elapsed would
    // leave 180.
    const int left = StaticData::powerRecoveryTime - UI_Top::ElapsedSinceStamp();
    screen_widgets::SetText(m_RecoveryTime_Text, UI_Top::CountdownText(left));
    if (left <= 0 && power >= StaticData::maxPower) {
        Close();
        return;
    }
    // Decided when Init runs; a point recovered while the panel is open doesn't remove the row,
    // because update never lays the rows out again.
    const bool offerGold = power == 0;
    screen_widgets::SetActive(m_BuyPower_Item_Obj, offerGold);
    LayOutRows(offerGold);
    if (offerGold) screen_widgets::SetText(m_BuyPrice_Text, std::to_string(StaticData::buyPowerPrice));
}

void UI_AddPower::update() {
    if (IsClosing()) return;
    OnUpdate_RecoveryTime();
}

void UI_AddPower::OnUpdate_RecoveryTime() {
    const int left = StaticData::powerRecoveryTime - UI_Top::ElapsedSinceStamp();
    screen_widgets::SetText(m_RecoveryTime_Text, UI_Top::CountdownText(left));
    // The top bar's fixed step usually grants the point (and restarts the stamp) before this runs, so the
    // count is followed every frame rather than only when the countdown reads zero.
    const int power = UserData::GetPower();
    screen_widgets::SetText(m_CurPowerNum_Text, std::to_string(power));
    if (power >= StaticData::maxPower) Close();
}

void UI_AddPower::OnClick_FreeAddPower_Btn() {
    if (IsClosing()) return;
    // The callback may arrive after the panel is destroyed, so it holds a Ref and does nothing
    // once that reads null; a captured raw pointer would dangle.
    GameServices::Current().RequestRewardedVideo("AddPower", [ref = eng::Ref<UI_AddPower>(this)] {
        if (UI_AddPower* self = ref.get()) self->OnAddPower_1();
    });
}

// No power is added to UserData here, because the fly-in credits it; adding it here as well would
// pay twice.
void UI_AddPower::OnAddPower_1() {
    GameServices::Current().AddAwardAnim(RewardKind::Power, StaticData::ADAddPower,
                                         GameServices::WorldPosition(m_FreeAddPower_Btn_Obj));
    Close();
}

void UI_AddPower::OnClick_BuyPower_Btn() {
    if (IsClosing()) return;  // the pack is bought; a second tap charges nothing
    // The gold is taken before anything is granted. When SubGold refuses, the prompt shows and the
    // panel stays open with both offers.
    if (!UserData::SubGold(StaticData::buyPowerPrice)) {
        GameServices::Current().ShowPrompt(0);
        return;
    }
    GameServices::Current().RefreshTopBar(RewardKind::Gold);
    OnAddPower_2();
}

void UI_AddPower::OnAddPower_2() {
    // The fly-in starts at the advert button, as on the advert path.
    GameServices::Current().AddAwardAnim(RewardKind::Power, StaticData::buyAddPower,
                                         GameServices::WorldPosition(m_FreeAddPower_Btn_Obj));
    Close();
}

void UI_AddPower::OnClick_Close_Btn() {
    Close();
}
