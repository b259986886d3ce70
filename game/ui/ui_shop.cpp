/*
 * Offers gold for watching adverts and shows a sold-out notice when no item is left. The panel
 * gathers its items once in awake; each opening switches them off and on so that they refresh
 * themselves, then checks for any still active. A free gold item works out its remaining number
 * from a daily count in UserData that other panels share. A finished advert comes back through
 * OnFreeDraw, which raises the count, awards the gold and refreshes the item.
 */
#include "game/ui/ui_shop.h"

#include "engine/assets/template.h"
#include "engine/core/log.h"
#include "game/data/static_data.h"
#include "game/data/user_data.h"
#include "game/services/game_services.h"
#include "game/toolkit/toolkit_components.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_rank.h"
#include "game/ui/ui_text_anim.h"

namespace w = screen_widgets;

eng::Ref<UI_Shop> UI_Shop::instance;

void UI_Shop::awake() {
    instance = this;
    m_Panel_Obj = FindWidget("m_Panel_Obj");
    m_UI_Obj = FindWidget("m_UI_Obj");
    m_Close_Btn_Obj = FindWidget("m_Close_Btn_Obj");
    m_SoldOut_Obj = FindWidget("m_SoldOut_Obj");
    w::OnClick(m_Close_Btn_Obj, [this] { OnClick_Close_Btn(); });
    // Every item under the panel, active or not, so a hidden one can be shown again.
    std::vector<eng::GameObject*> stack{game_object()};
    // Depth-first walk with its own stack. Items are kept as references that can read null once
    // the object is destroyed, so the loops over items_ check before use.
    while (!stack.empty()) {
        eng::GameObject* cur = stack.back();
        stack.pop_back();
        for (int i = 0; i < cur->transform().child_count(); ++i) {
            eng::GameObject* c = cur->transform().child(i)->game_object();
            if (c->get_component<UI_Shop_Item_3>() || c->get_component<UI_Shop_Item_1>())
                items_.emplace_back(c);
            stack.push_back(c);
        }
    }
}

void UI_Shop::OpenPanel() {
    PlayStandardOpenAnim();
    for (const auto& ref : items_)
        if (eng::GameObject* item = ref.get()) {
            // Re-enabling runs the item's Init, which hides it again when today's adverts are used up.
            item->set_active(false);
            item->set_active(true);
        }
    // An item hiding itself in the loop can trigger this check while later items are still in
    // their old state; this last call sees them all settled.
    OnInit_SoldOut();
    UIParent::OpenPanel();
}

// With an empty list, or with each item switched off, any stays false and the notice shows.
void UI_Shop::OnInit_SoldOut() {
    bool any = false;
    for (const auto& ref : items_)
        if (eng::GameObject* item = ref.get()) any = any || item->active_self();
    w::SetActive(m_SoldOut_Obj, !any);
}

void UI_Shop::ClosePanel(bool isAnim) {
    if (isAnim && game_object()->active_in_hierarchy()) PlayStandardCloseAnim();
    UIParent::ClosePanel(isAnim);
}

void UI_Shop::OnClick_Close_Btn() {
    UIManager::CloseUI(game_object(), false);
}

// ---- The free gold item ----

void UI_Shop_Item_3::load(const nlohmann::json& fields, eng::LoadContext& ctx) {
    ctx.read(fields, "goldNum", goldNum);
    int t = static_cast<int>(btnType);
    ctx.read(fields, "btnType", t);
    if (t != static_cast<int>(ShopBtnType::FreeDraw_Btn)) ctx.fail("field 'btnType': unknown button type");
    btnType = static_cast<ShopBtnType>(t);
}

// Names and fields pair up by index, so a new widget needs an entry in both and a higher loop
// limit. A missing one is logged and stays null.
void UI_Shop_Item_3::awake() {
    const char* names[] = {"m_GoldNum_Text", "m_FreeDraw_Btn_Obj", "m_FreeDrawNum_Text"};
    eng::GameObject** fields[] = {&m_GoldNum_Text, &m_FreeDraw_Btn_Obj, &m_FreeDrawNum_Text};
    for (int i = 0; i < 3; ++i) {
        *fields[i] = w::FindDeep(game_object(), names[i]);
        if (!*fields[i])
            eng::log_error("shop item '" + game_object()->name() + "' (Prefabs/UI/UI_Shop): missing widget " +
                           names[i]);
    }
}

void UI_Shop_Item_3::start() {
    if (wired_) return;
    wired_ = true;
    w::OnClick(m_FreeDraw_Btn_Obj, [this] { OnClick_FreeDraw_Btn(); });
}

void UI_Shop_Item_3::on_enable() {
    Init();
}

void UI_Shop_Item_3::Init() {
    w::SetText(m_GoldNum_Text, std::to_string(goldNum));
    // Hidden first, so an item of another button type leaves it off. With a limit of 5 and 2
    // watched, it comes back showing 3.
    w::SetActive(m_FreeDraw_Btn_Obj, false);
    if (btnType != ShopBtnType::FreeDraw_Btn) return;
    const int watched = UserData::GetFreeDrawGoldNum();
    if (watched < StaticData::addGold_LookADNum) {
        w::SetText(m_FreeDrawNum_Text, std::to_string(StaticData::addGold_LookADNum - watched));
        w::SetActive(m_FreeDraw_Btn_Obj, true);
    } else {
        game_object()->set_active(false);  // used up for today
        // Only the shop this item sits under is told; an item placed elsewhere leaves the notice
        // alone.
        if (UI_Shop* shop = UI_Shop::instance;
            shop && game_object()->transform().is_child_of(&shop->transform()))
            shop->OnInit_SoldOut();
    }
}

void UI_Shop_Item_3::OnClick_FreeDraw_Btn() {
    // Checked before the request, so the player does not sit through an advert that could not pay.
    // The callback holds a reference because the item may be gone when the reward arrives.
    if (UserData::GetFreeDrawGoldNum() >= StaticData::addGold_LookADNum) return;
    GameServices::Current().RequestRewardedVideo("Shop_FreeDraw", [ref = eng::Ref<UI_Shop_Item_3>(this)] {
        if (UI_Shop_Item_3* self = ref.get()) self->OnFreeDraw();
    });
}

void UI_Shop_Item_3::OnFreeDraw() {
    // The shared daily count may have been used up on another panel while the advert ran.
    if (UserData::GetFreeDrawGoldNum() >= StaticData::addGold_LookADNum) return;
    // Raised before Init reads it: with a limit of 5, the fifth advert makes the count 5 and Init
    // hides the item.
    UserData::SetFreeDrawGoldNum(UserData::GetFreeDrawGoldNum() + 1);
    OnAddGold();
    Init();
}

void UI_Shop_Item_3::OnAddGold() {
    if (goldNum > 0)
        GameServices::Current().AddAwardAnim(RewardKind::Gold, goldNum,
                                             GameServices::WorldPosition(m_GoldNum_Text));
}

void RegisterShopRankPanels() {
    RegisterToolkitComponents();  // the templates carry the toolkit's ease animations
    eng::ComponentRegistry::add<UI_Shop>("UI_Shop");
    eng::ComponentRegistry::add<UI_Shop_Item_1>("UI_Shop_Item_1");
    eng::ComponentRegistry::add<UI_Shop_Item_3>("UI_Shop_Item_3");
    eng::ComponentRegistry::add<UI_Rank>("UI_Rank");
    eng::ComponentRegistry::add<UI_Rank_Item>("UI_Rank_Item");
    eng::ComponentRegistry::add<UI_TextAnim>("UI_TextAnim");
}
