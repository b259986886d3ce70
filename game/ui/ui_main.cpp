/*
 * Draws the home screen from the saved progress and starts a level from it. Each opening runs
 * Init, which refreshes the level strip, the shop button and both chests before the base class
 * opens the panel. The chest refreshes also store ready flags, and the chest taps recompute these
 * before acting on them. A start tap spends power first, then leaves a coroutine to play the
 * fly-in and swap this screen for the play panel.
 */
#include "game/ui/ui_main.h"

#include <cmath>

#include "engine/assets/template.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "game/data/static_data.h"
#include "game/data/user_data.h"
#include "game/gameplay/game_manager.h"
#include "game/services/game_services.h"
#include "game/toolkit/toolkit_components.h"
#include "game/ui/ui_hand.h"
#include "game/ui/ui_loading.h"
#include "game/ui/ui_loading_text_anim.h"
#include "game/ui/ui_main_chest.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_novice_guide.h"
#include "game/ui/ui_pause.h"
#include "game/ui/ui_prompt.h"
#include "game/ui/ui_setting.h"
#include "game/ui/ui_top.h"

namespace w = screen_widgets;

eng::Ref<UI_Main> UI_Main::instance;

// Looks each widget up once by name. The helpers accept null, so a widget absent from the template
// just stays unwired.
void UI_Main::awake() {
    instance = this;
    m_StartGame_Btn_Obj = FindWidget("m_StartGame_Btn_Obj");
    m_Panel_Obj = FindWidget("m_Panel_Obj");
    m_LevelList_Obj = FindWidget("m_LevelList_Obj");
    m_LevelChest_Btn_Obj = FindWidget("m_LevelChest_Btn_Obj");
    m_LevelChest_Slider = FindWidget("m_LevelChest_Slider");
    m_LevelChest_Progress_Text = FindWidget("m_LevelChest_Progress_Text");
    m_StarChest_Btn_Obj = FindWidget("m_StarChest_Btn_Obj");
    m_StarChest_Slider = FindWidget("m_StarChest_Slider");
    m_StarChest_Progress_Text = FindWidget("m_StarChest_Progress_Text");
    m_Shop_Btn_Obj = FindWidget("m_Shop_Btn_Obj");
    w::OnClick(m_StartGame_Btn_Obj.get(), [this] { OnClick_StartGame_Btn(); });
    w::OnClick(m_Shop_Btn_Obj.get(), [this] { OnClick_Shop_Btn(); });
    w::OnClick(m_LevelChest_Btn_Obj.get(), [this] { OnClick_LevelChest_Btn(); });
    w::OnClick(m_StarChest_Btn_Obj.get(), [this] { OnClick_StarChest_Btn(); });
}

void UI_Main::OpenPanel() {
    Init();
    UIParent::OpenPanel();  // the top bar
}

void UI_Main::Init() {
    GameManager::SetState(GameState::Init);
    w::SetActive(m_LevelList_Obj.get(), true);
    // Hiding the blocker is what makes the start button usable again: the start sequence leaves it
    // active, and a start tap is ignored while it is.
    w::SetActive(m_Panel_Obj.get(), false);
    OnInit_LevelList();
    OnInit_Btn();
    OnInit_LevelChest();
    OnInit_StarChest();
    // The cabinet picture fills the middle while neither chest has its place there yet.
    const bool chests = (m_LevelChest_Btn_Obj && m_LevelChest_Btn_Obj->active_self()) ||
                        (m_StarChest_Btn_Obj && m_StarChest_Btn_Obj->active_self());
    // Reads the active flags that the two chest refreshes above have just set, so it has to follow
    // them.
    w::SetActive(w::FindDeep(game_object(), "Showcase"), !chests);
}

// Centres by moving the strip to minus the mean x of its visible items. With items at -200, -100,
// 0, 100 and 200 and recent level 1, the first two hide, the mean of the rest is 100 and the strip
// moves to -100. Item positions are relative to the strip, so repeated openings do not drift.
void UI_Main::OnInit_LevelList() {
    eng::GameObject* list = m_LevelList_Obj.get();
    if (!list) return;
    const int r = UserData::GetRecentLevel();
    float sum = 0;
    int shown = 0;
    for (int i = 0; i < list->transform().child_count(); ++i) {
        eng::GameObject* item = w::Child(list, i);
        // Needed before Init, which can hide an item but never shows it again; an item hidden at
        // level 1 may have a number at level 2.
        item->set_active(true);
        if (auto* li = item->get_component<UI_Main_LevelItem>()) li->Init(i, r);
        if (const auto* rt = item->get_component<eng::RectTransform>(); rt && item->active_self())
            sum += rt->anchored_position().x, ++shown;
    }
    // The strip stands centred on what it shows (the first levels hide the items before them).
    if (auto* rt = list->get_component<eng::RectTransform>())
        rt->set_anchored_position(
            {shown ? -sum / static_cast<float>(shown) : 0.0f, rt->anchored_position().y});
}

void UI_Main::OnInit_Btn() {
    eng::GameObject* shop = m_Shop_Btn_Obj.get();
    // The value 1 hides the button; any other value shows it.
    if (StaticData::isOpen_Shop == 1) {  // the shop is switched off everywhere
        w::SetActive(shop, false);
        return;
    }
    w::SetActive(shop, true);
    w::SetActive(w::Child(shop, 0), false);
    w::SetActive(w::Child(shop, 1), true);
    // The random draw is made only while the count is under its limit. Draws of 51 to 99 pass, so
    // the badge then appears on roughly half of the openings.
    const bool badge =
        UserData::GetFreeDrawGoldNum() < StaticData::addGold_LookADNum && eng::random().range(0, 100) > 50;
    w::SetActive(w::Child(shop, 2), badge);
}

// Switches a chest button between its progress look and its ready look. When ready, the slider and
// text keep their previous values. The bounce is switched with the same flag, and disabling it
// also restores the normal scale.
void UI_Main::ShowChest(eng::GameObject* button, eng::GameObject* slider, eng::GameObject* text, bool ready,
                        int value, int target) {
    w::SetActive(w::Child(button, 1), !ready);
    w::SetActive(w::Child(button, 2), !ready);
    w::SetActive(w::Child(button, 3), ready);
    if (!ready) {
        w::SetSlider(slider, static_cast<float>(target), static_cast<float>(value));
        w::SetText(text, std::to_string(value) + " / " + std::to_string(target));
    }
    if (button)
        if (auto* anim = button->get_component_in_children<UI_Main_ChestAnim>(true)) anim->set_enabled(ready);
}

// Targets count total levels, not levels since the last chest. With a step of 10 and two chests
// opened, k is 2 and the target 30: level 29 shows "29 / 30", level 30 is ready. If several chests
// are due, they become claimable one after another as the count moves on.
void UI_Main::OnInit_LevelChest() {
    eng::GameObject* button = m_LevelChest_Btn_Obj.get();
    const int r = UserData::GetRecentLevel();
    levelChestReady_ = false;
    if (r < StaticData::unlockLevel_LevelChest) {
        w::SetActive(button, false);
        return;
    }
    w::SetActive(button, true);
    const int k = MainChest::GetDrawLevelChestNum();
    const int target = (k + 1) * StaticData::levelChestTarget;
    levelChestReady_ = !(MainChest::IsDrawLevelChest(k) || r < target);
    ShowChest(button, m_LevelChest_Slider.get(), m_LevelChest_Progress_Text.get(), levelChestReady_, r,
              target);
}

void UI_Main::OnInit_StarChest() {
    eng::GameObject* button = m_StarChest_Btn_Obj.get();
    // Cleared before the unlock check, so a locked chest can never keep an earlier ready flag.
    starChestReady_ = false;
    if (UserData::GetRecentLevel() < StaticData::unlockLevel_StarChest) {
        w::SetActive(button, false);
        return;
    }
    w::SetActive(button, true);
    const int s = UserData::GetStar();
    starChestReady_ = s >= StaticData::starChestTarget;
    ShowChest(button, m_StarChest_Slider.get(), m_StarChest_Progress_Text.get(), starChestReady_, s,
              StaticData::starChestTarget);
}

void UI_Main::OnClick_StartGame_Btn() {
    // Tested before the spend, so a second tap during the sequence costs no power.
    if (m_Panel_Obj && m_Panel_Obj->active_self()) return;  // the start sequence is already running
    if (!UI_Top::SpendPower(StaticData::levelExpendPower)) {
        UIManager::OpenUI(UIID::UI_AddPower);
        return;
    }
    GameServices::Current().RefreshTopBar(RewardKind::Power);  // the bar shows the spend at once
    start_routine(IOnClick_StartGame_Btn());
}

eng::Routine UI_Main::IOnClick_StartGame_Btn() {
    w::SetActive(m_Panel_Obj.get(), true);
    // The blocker covers this screen only; the top bar above it must not open a panel over the level
    // either, so the whole interface waits while the blocker is up.
    UIManager::BlockTapsWhile(m_Panel_Obj.get());
    if (m_StartGame_Btn_Obj) {
        // From the top bar's power icon (or the button itself when there is no bar) to the button.
        GameServices& services = GameServices::Current();
        // Without a power icon the start point equals the end point, so the fly-in stays at the
        // button.
        const eng::vec3 to = m_StartGame_Btn_Obj->transform().position();
        const eng::GameObject* power = services.RewardTarget(RewardKind::Power);
        services.StartPowerFlyIn(game_object(), power ? GameServices::WorldPosition(power) : to, to);
    }
    co_await eng::wait(1.0);
    UIManager::CloseUIByID(UIID::UI_Top);
    // The play panel opens in front while this screen is still up, so no gap shows between them.
    // The blocker stays active, but it stops blocking taps once its panel is inactive, because
    // TapsBlocked checks the whole hierarchy.
    UIManager::OpenUI(UIID::UI_Play);
    UIManager::CloseUIByID(UIID::UI_Main);
}

void UI_Main::OnClick_Shop_Btn() {
    UIManager::OpenUI(UIID::UI_Shop);
}

void UI_Main::OnClick_LevelChest_Btn() {
    OnInit_LevelChest();  // the save store may have moved on since the display was drawn
    // 0 selects the level chest; the star chest's handler passes 1.
    if (levelChestReady_) GameServices::Current().OpenChest(0);
}

void UI_Main::OnClick_StarChest_Btn() {
    OnInit_StarChest();
    if (starChestReady_) GameServices::Current().OpenChest(1);
}

void UI_Main_LevelItem::Init(int _id, int _curLevel) {
    id = _id;
    // Index 2 carries the current level: at level 5, items 0 to 4 read 3, 4, 5, 6 and 7.
    const int n = id + _curLevel - 2;
    eng::GameObject* label = w::Child(game_object(), 0);
    w::SetActive(label, false);
    w::SetActive(w::Child(game_object(), 1), false);
    if (n <= 0) {
        game_object()->set_active(false);
        return;
    }
    w::SetActive(label, true);
    w::SetText(label, std::to_string(n));
}

void UI_Main_ChestAnim::load(const nlohmann::json& fields, eng::LoadContext& ctx) {
    ctx.read(fields, "amplitude", amplitude);
    ctx.read(fields, "period", period);
}

// One sine swing per period around scale 1. With the defaults, 0.3 s gives phase 0.25 and scale
// 1.08, and 0.9 s gives 0.92. A period of zero or less holds scale 1 and avoids the division.
void UI_Main_ChestAnim::update() {
    t_ += eng::time().delta;
    const float phase = period > 0 ? std::fmod(t_, period) / period : 0;
    const float s = 1 + amplitude * std::sin(phase * 6.2831853f);
    transform().set_local_scale({s, s, 1});
}

// Keeps a chest that stops being ready from freezing mid-swing, and starts the next bounce from
// normal size.
void UI_Main_ChestAnim::on_disable() {
    t_ = 0;
    transform().set_local_scale({1, 1, 1});
}

// The strings are the names templates use for these components, so changing one breaks the
// templates that carry it.
void RegisterScreensAPanels() {
    RegisterToolkitComponents();  // the panels' templates carry the toolkit's ease animations
    eng::ComponentRegistry::add<UI_Main>("UI_Main");
    eng::ComponentRegistry::add<UI_Main_LevelItem>("UI_Main_LevelItem");
    eng::ComponentRegistry::add<UI_Main_ChestAnim>("UI_Main_ChestAnim");
    eng::ComponentRegistry::add<UI_Loading>("UI_Loading");
    eng::ComponentRegistry::add<LoadText_Anim>("LoadText_Anim");
    eng::ComponentRegistry::add<UI_Pause>("UI_Pause");
    eng::ComponentRegistry::add<UI_Setting>("UI_Setting");
    eng::ComponentRegistry::add<UI_Prompt>("UI_Prompt");
    eng::ComponentRegistry::add<UI_NoviceGuide>("UI_NoviceGuide");
    eng::ComponentRegistry::add<UI_Hand>("UI_Hand");
}
