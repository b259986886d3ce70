// TM_Game's reward fly-ins: icons by reward kind (0 gold, 1 power, 2 hint, 3 refresh, 4 freeze), and the
// credit 0.7 s after the start, while the icons are still in flight.
//
// The icons fly on the level builder's award layer, a screen-space canvas drawn above the panels: the
// panel that granted the reward is often closing as they leave it, and the widget they fly to may belong
// to another panel (the top bar, the play panel's booster buttons).
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/ui/canvas.h"
#include "game/data/ui_config.h"
#include "game/gameplay/add_item_anim.h"
#include "game/gameplay/tm_game.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_play.h"
#include "game/ui/ui_top_links.h"

namespace {

eng::GameObject* FindDeep(eng::GameObject* root, const std::string& name) {
    return root ? root->find_deep(name) : nullptr;
}

// The widget a reward kind flies to, or nullptr.
eng::GameObject* AwardTarget(int type) {
    eng::GameObject* top =
        UIManager::Instance ? UIManager::Instance->Uis[static_cast<int>(UIID::UI_Top)].get() : nullptr;
    UI_Play* play = UI_Play::instance;
    switch (type) {
        case 0:
            return FindDeep(top, "m_Gold_Obj");
        case 1:
            return FindDeep(top, "m_Power_Obj");
        case 2:
            return play ? play->m_Hint_Btn_Obj.get() : nullptr;
        case 3:
            return play ? play->m_Refresh_Btn_Obj.get() : nullptr;
        case 4:
            return play ? play->m_CoolTime_Btn_Obj.get() : nullptr;
        default:
            return nullptr;
    }
}

}  // namespace

eng::GameObject* TM_Game::AwardLayer() {
    eng::GameObject* layer = awardLayer_.get();
    if (!layer) {
        // A root canvas lays itself out in local coordinates; the level builder's node sits at the origin.
        layer = eng::GameObject::create(kAwardLayerName, game_object());
        layer->set_layer(eng::layer_from_name("UI"));
        layer->add_component<eng::Canvas>()->sorting_order = kAwardLayerSortingOrder;
        awardLayer_ = layer;
    }
    // Placed for the screen as it is now, so the icons start where they are told to.
    if (auto* canvas = layer->get_component<eng::Canvas>()) canvas->refresh();
    return layer;
}

void TM_Game::StartAwardAnim(int type, int num, eng::vec3 startPos) {
    if (TM_Game* g = instance) g->start_routine(g->IOnAddAwardAnim(type, num, startPos));
}

eng::Routine TM_Game::IOnAddAwardAnim(int type, int num, eng::vec3 startPos) {
    int icons = 0;  // gold always shows three coins, power one icon, boosters one per unit
    if (type == 0)
        icons = 3;
    else if (type == 1)
        icons = 1;
    else if (type >= 2 && type <= 4)
        icons = num;
    const bool hasTemplate = type >= 0 && type < static_cast<int>(m_AddPropAnim_Prefabs.size()) &&
                             !m_AddPropAnim_Prefabs[type].empty();
    eng::GameObject* target = AwardTarget(type);
    const eng::vec3 end = target ? target->transform().position() : startPos;
    eng::GameObject* layer = hasTemplate && icons > 0 ? AwardLayer() : nullptr;
    for (int i = 0; layer && i < icons; ++i) {
        eng::GameObject* icon = UI_Config::LoadObj(m_AddPropAnim_Prefabs[type], layer);
        if (!icon) break;
        if (auto* anim = icon->get_component<AddItem_Anim>())
            anim->OnAnimInit(startPos, end, layer, -1, 0, nullptr, 0);
        else
            eng::GameObject::destroy(icon);
    }

    co_await eng::wait(0.7);

    // Gold and power through the top bar while it shows (its numbers follow), boosters to their buttons.
    if (type >= 0 && type <= 4) TopLinks::CreditAward(type, num);
}
