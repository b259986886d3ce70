/*
 * Leads the player from a row of stars to a thanks window or the store page, then to the win
 * screen. A star reports its index through the static instance, the panel keeps it in starNum, and
 * the confirm button branches on it. The close buttons and the high-rating branch meet in
 * OnClick_Retrun_Btn, where handedOver_ lets one hand-over through per opening. OpenPanel has to
 * run first: the flag starts out true and blocks confirming and leaving until it is cleared.
 */
#include "game/ui/ui_rate.h"

#include "engine/assets/template.h"
#include "engine/driver/driver.h"
#include "engine/platform/settings.h"
#include "engine/platform/url_opener.h"
#include "game/data/static_data.h"
#include "game/data/user_data.h"
#include "game/monetisation/statistic_data.h"
#include "game/toolkit/easy_animation_template_method.h"
#include "game/toolkit/toolkit_components.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_open_chest.h"
#include "game/ui/ui_win.h"

namespace w = screen_widgets;

namespace {
// A null object or one without the ease component is skipped. The direction is written on each
// call because the backdrop uses one component both ways, and a close leaves isReverse true.
void PlayEase(eng::GameObject* obj, bool reverse) {
    auto* anim = obj ? obj->get_component<EasyAnimationTemplateMethod>() : nullptr;
    if (!anim) return;
    anim->isReverse = reverse;
    anim->Play();
}
}  // namespace

// ---- Star item ----

void UI_Rate_Star_Item::awake() {
    w::OnClick(game_object(), [this] { OnClick_StarItem_Btn(); });
}

void UI_Rate_Star_Item::Init(int _id) {
    id = _id;
    w::SetActive(w::Child(game_object(), 1), false);
}

void UI_Rate_Star_Item::OnClick_StarItem_Btn() {
    if (UI_Rate::instance) UI_Rate::instance->OnClickStarItem(id);
}

// ---- Prompt ----

eng::Ref<UI_Rate> UI_Rate::instance;

void UI_Rate::awake() {
    instance = this;
    m_Panel_Obj = FindWidget("m_Panel_Obj");
    m_UI_Obj_1 = FindWidget("m_UI_Obj_1");
    if (eng::GameObject* row = FindWidget("m_Start_List_Tra")) m_Start_List_Tra = &row->transform();
    m_Confirm_Btn_Obj = FindWidget("m_Confirm_Btn_Obj");
    m_Close_Btn_Obj_1 = FindWidget("m_Close_Btn_Obj_1");
    m_UI_Obj_2 = FindWidget("m_UI_Obj_2");
    m_Close_Btn_Obj_2 = FindWidget("m_Close_Btn_Obj_2");
    w::OnClick(m_Confirm_Btn_Obj, [this] { OnClick_Confirm_Btn(); });
    w::OnClick(m_Close_Btn_Obj_1, [this] { OnClick_Close_Btn_1(); });
    w::OnClick(m_Close_Btn_Obj_2, [this] { OnClick_Close_Btn_2(); });
}

void UI_Rate::OpenPanel() {
    handedOver_ = false;
    PlayEase(m_Panel_Obj, false);
    Init();
    UIParent::OpenPanel();
}

void UI_Rate::ClosePanel(bool isAnim) {
    if (isAnim && game_object()->active_in_hierarchy()) PlayEase(m_Panel_Obj, true);
    UIParent::ClosePanel(isAnim);
}

void UI_Rate::Init() {
    w::SetActive(m_Confirm_Btn_Obj, false);
    isClick = false;
    // Both windows go off before the first comes back, so a thanks window left on from the
    // previous opening cannot show beside the stars.
    OnShow_Panel_1_False();
    OnShow_Panel_2_False();
    OnShow_Panel_1_True();
}

void UI_Rate::OnShow_Panel_1_True() {
    w::SetActive(m_UI_Obj_1, true);
    PlayEase(m_UI_Obj_1, false);
    if (!m_Start_List_Tra) return;
    // The child position becomes the star's id, so the order of the row sets the rating: the first
    // child is 0, one star.
    for (int i = 0; i < m_Start_List_Tra->child_count(); ++i)
        if (auto* item = m_Start_List_Tra->child(i)->game_object()->get_component<UI_Rate_Star_Item>())
            item->Init(i);
}

void UI_Rate::OnShow_Panel_1_False() {
    w::SetActive(m_UI_Obj_1, false);
}

void UI_Rate::OnShow_Panel_2_True() {
    // The thanks window shows the stars the player gave, not a fixed row.
    if (eng::GameObject* stars = m_UI_Obj_2 ? m_UI_Obj_2->find("Stars") : nullptr)
        for (int i = 0; i < stars->transform().child_count(); ++i)
            stars->transform().child(i)->game_object()->set_active(i <= starNum);
    w::SetActive(m_UI_Obj_2, true);
    PlayEase(m_UI_Obj_2, false);
}

void UI_Rate::OnShow_Panel_2_False() {
    w::SetActive(m_UI_Obj_2, false);
}

// ---- Choosing ----

void UI_Rate::OnClickStarItem(int id) {
    isClick = true;
    w::SetActive(m_Confirm_Btn_Obj, true);
    starNum = id;
    if (!m_Start_List_Tra) return;
    // The whole row is set on each tap, so a lower choice puts out the higher stars: after id 3
    // (children 0 to 3 lit), id 1 leaves 0 and 1.
    for (int i = 0; i < m_Start_List_Tra->child_count(); ++i)
        w::SetActive(w::Child(m_Start_List_Tra->child(i)->game_object(), 1), i <= id);
}

void UI_Rate::OnClick_Confirm_Btn() {
    if (handedOver_) return;
    if (StatisticData* s = StatisticData::instance) {
        if (isClick)
            s->OnStatistic_OnClick_Rate(starNum);
        else
            s->OnStatistic_NoClickStar();
    }
    // starNum is an index, so 2 (three stars) still goes to the thanks window and 3 (four stars)
    // goes on to the store. handedOver_ stays false on the low branch, which lets the second
    // window's close button open the win screen later.
    if (starNum < 3) {
        UserData::SetIsRate(1);
        OnShow_Panel_1_False();
        OnShow_Panel_2_True();
        return;  // the thanks window stays until closed
    }
    OnClick_Evaluate_Btn();
    OnShow_Panel_1_False();
    OnShow_Panel_2_False();
    OnClick_Retrun_Btn();
}

std::string UI_Rate::RateUrl() {
    return eng::settings().get_string("store_url", StaticData::rateUrl);
}

void UI_Rate::OnClick_Evaluate_Btn() {
    // The stored flag is read before it is set below; the other order would keep the store page
    // from opening. The statistic sent here carries no star index and comes on top of the one sent
    // on confirming.
    if (!UserData::IsRate()) eng::open_url(RateUrl());
    if (StatisticData::instance) StatisticData::instance->OnStatistic_OnClick_Rate();
    UserData::SetIsRate(1);
}

// ---- Leaving: always to the win screen ----

void UI_Rate::OnClick_Close_Btn_1() {
    // Leaves without marking the player rated.
    OnClick_Retrun_Btn();
}

void UI_Rate::OnClick_Close_Btn_2() {
    OnShow_Panel_1_False();
    OnShow_Panel_2_False();
    OnClick_Retrun_Btn();
}

void UI_Rate::OnClick_Retrun_Btn() {
    if (handedOver_) return;  // a second tap while closing must not open the win screen again
    handedOver_ = true;
    UIManager::CloseUI(game_object(), false);
    // Set before the win screen opens, so the opening that follows a high rating skips its interstitial.
    UI_Win::isCanRate = starNum > 2;
    UIManager::OpenUI(UIID::UI_Win);
}

// ---- Registration ----

void RegisterChestRatePanels() {
    RegisterToolkitComponents();  // the templates carry the toolkit's ease animations
    eng::ComponentRegistry::add<UI_OpenChest>("UI_OpenChest");
    eng::ComponentRegistry::add<UI_Rate>("UI_Rate");
    eng::ComponentRegistry::add<UI_Rate_Star_Item>("UI_Rate_Star_Item");
}
