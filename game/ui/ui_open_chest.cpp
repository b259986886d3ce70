/*
 * Runs one chest from tap to payout. Open brings the panel up through UIManager and then calls
 * Init, which picks the chest image, fetches the booster pool and moves step_ to Closed. The Open
 * button rolls the contents into propID, propNum and goldNum, and the Claim button pays exactly
 * those fields before the chest is used up. Both handlers test step_ first, and OpenPanel leaves
 * it at Claimed, so Init has to follow every open.
 */
#include "game/ui/ui_open_chest.h"

#include <algorithm>
#include <string>

#include "game/data/static_data.h"
#include "game/data/user_data.h"
#include "game/monetisation/advert_odd.h"
#include "game/services/game_services.h"
#include "game/ui/ui_main.h"
#include "game/ui/ui_main_chest.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_win.h"

namespace w = screen_widgets;

eng::Ref<UI_OpenChest> UI_OpenChest::instance;

void UI_OpenChest::awake() {
    instance = this;
    m_Panel_Obj = FindWidget("m_Panel_Obj");
    m_UI_Obj = FindWidget("m_UI_Obj");
    m_Chest_Obj_1 = FindWidget("m_Chest_Obj_1");
    m_Chest_Obj_2 = FindWidget("m_Chest_Obj_2");
    m_Item_List_Obj = FindWidget("m_Item_List_Obj");
    m_Open_Btn_Obj = FindWidget("m_Open_Btn_Obj");
    m_Claim_Btn_Obj = FindWidget("m_Claim_Btn_Obj");
    w::OnClick(m_Open_Btn_Obj, [this] { OnClick_Open_Btn(); });
    w::OnClick(m_Claim_Btn_Obj, [this] { OnClick_Claim_Btn(); });
}

UI_OpenChest* UI_OpenChest::Open(int type) {
    eng::GameObject* obj = UIManager::OpenUI(UIID::UI_OpenChest);
    auto* panel = obj ? obj->get_component<UI_OpenChest>() : nullptr;
    if (panel) panel->Init(type);
    return panel;
}

// ---- Opening and closing ----

void UI_OpenChest::OpenPanel() {
    step_ = Step::Claimed;  // Init starts the opening proper
    PlayStandardOpenAnim();
    UIParent::OpenPanel();
}

void UI_OpenChest::ClosePanel(bool isAnim) {
    // Dropped to Claimed before the animation starts, so neither button does anything while the
    // window is still visible.
    step_ = Step::Claimed;
    if (isAnim && game_object()->active_in_hierarchy()) PlayStandardCloseAnim();
    UIParent::ClosePanel(isAnim);
}

void UI_OpenChest::Init(int _type) {
    GameServices::Current().IsShowInterstitial(AdvertOdd::AD_OpenChest);
    w::SetActive(m_Item_List_Obj, false);
    type = _type;
    w::SetActive(m_Chest_Obj_2, type == 1);
    w::SetActive(m_Chest_Obj_1, type != 1);
    w::SetActive(m_Open_Btn_Obj, true);
    w::SetActive(m_Claim_Btn_Obj, false);
    OnInit_PropList();
    step_ = Step::Closed;
}

// Only propID is cleared. propNum and goldNum keep the previous chest's amounts until the next
// roll, and step_ keeps them from being paid in between.
void UI_OpenChest::OnInit_PropList() {
    m_Prop_List = UI_Win::PropPool(UserData::GetRecentLevel());
    propID = 0;
}

eng::GameObject* UI_OpenChest::Cell(int index) const {
    return w::Child(m_Item_List_Obj, index);
}

// ---- Open: the same roll as the win screen's chest ----

void UI_OpenChest::OnClick_Open_Btn() {
    if (step_ != Step::Closed) return;
    step_ = Step::Opened;
    w::SetActive(m_Chest_Obj_1, false);
    w::SetActive(m_Chest_Obj_2, false);
    eng::GameObject* propCell = Cell(1);
    if (m_Prop_List.empty()) {
        w::SetActive(propCell, false);
    } else {
        w::SetActive(propCell, true);
        // The size is passed as the upper bound, so this relies on RandomRange leaving that bound
        // out: a pool of three must give index 0, 1 or 2.
        propID = m_Prop_List[UI_Win::RandomRange(0, static_cast<int>(m_Prop_List.size()))];
        propNum = UI_Win::RandomRange(StaticData::openChest_MinPropNum, StaticData::openChest_MaxPropNum);
        w::SetSprite(w::Child(propCell, 0), GameServices::Current().RewardSprite(propID));
        w::SetText(w::Child(propCell, 1), "+" + std::to_string(propNum));
    }
    goldNum = UI_Win::RandomRange(StaticData::openChest_MinGoldNum, StaticData::openChest_MaxGoldNum);
    w::SetText(w::Child(Cell(0), 1), "+" + std::to_string(goldNum));
    w::SetActive(m_Item_List_Obj, true);
    w::SetActive(m_Open_Btn_Obj, false);
    w::SetActive(m_Claim_Btn_Obj, true);
}

// ---- Claim ----

void UI_OpenChest::OnClick_Claim_Btn() {
    if (step_ != Step::Opened) return;
    GameServices::Current().IsShowInterstitial(AdvertOdd::AD_CloseChest);
    // An empty pool rolled nothing, and propNum may then still hold an earlier chest's amount, so
    // the pool is tested before anything is credited.
    if (RewardKind kind{}; !m_Prop_List.empty() && ToRewardKind(propID, &kind) && IsBooster(kind))
        GameServices::Current().Credit(kind, propNum);  // the play panel's button follows
    // Closes with an empty pool too, as the win screen's claim does: the chest is spent either way.
    const eng::vec3 goldFrom = GameServices::WorldPosition(Cell(0));
    UIManager::CloseUI(game_object(), true);  // also ends this opening (step_ = Claimed)
    ConsumeChest();
    // The gold is credited when the coins arrive.
    GameServices::Current().AddAwardAnim(RewardKind::Gold, goldNum, goldFrom);
}

void UI_OpenChest::ConsumeChest() {
    // Only the target is taken off and surplus stars carry over: if the target were 20, a total of
    // 26 would leave 6 towards the next chest. The main screen is redrawn after the data changes,
    // since it would otherwise show the old total.
    if (type == 1) {
        // A star chest is only offered at the target; never leave a negative total behind.
        UserData::SetStar(std::max(0, UserData::GetStar() - StaticData::starChestTarget));
        if (UI_Main::instance) UI_Main::instance->OnInit_StarChest();
    } else {
        MainChest::SetIsDrawLevelChest(MainChest::GetDrawLevelChestNum(), 1);
        if (UI_Main::instance) UI_Main::instance->OnInit_LevelChest();
    }
}
