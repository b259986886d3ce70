// TM_Game's reward fly-ins: icons by reward kind (0 gold, 1 power, 2 hint, 3 refresh, 4 freeze), and the
// credit 0.7 s after the start, while the icons are still in flight.
#include <string>

#include "engine/core/game_object.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"
#include "game/gameplay/add_item_anim.h"
#include "game/gameplay/tm_game.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_play.h"

std::function<void(int)> TM_Game::topBarAddGold;
std::function<void(int)> TM_Game::topBarAddPower;

namespace {

eng::GameObject* FindDeep(eng::GameObject* root, const std::string& name) {
    return root ? root->find_deep(name) : nullptr;
}

bool TopBarShowing() {
    eng::GameObject* top =
        UIManager::Instance ? UIManager::Instance->Uis[static_cast<int>(UIID::UI_Top)].get() : nullptr;
    return top && top->active_in_hierarchy();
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
    for (int i = 0; hasTemplate && i < icons; ++i) {
        eng::GameObject* icon = UI_Config::LoadObj(m_AddPropAnim_Prefabs[type], game_object());
        if (!icon) break;
        if (auto* anim = icon->get_component<AddItem_Anim>())
            anim->OnAnimInit(startPos, end, game_object(), -1, 0, nullptr, 0);
        else
            eng::GameObject::destroy(icon);
    }

    co_await eng::wait(0.7);

    switch (type) {
        case 0:
            if (TopBarShowing() && topBarAddGold)
                topBarAddGold(num);
            else
                UserData::AddGold(num);
            break;
        case 1:
            if (TopBarShowing() && topBarAddPower)
                topBarAddPower(num);
            else
                UserData::AddPower(num);
            break;
        case 2:
            UserData::SetHintNum(UserData::GetHintNum() + num);
            if (UI_Play::instance) UI_Play::instance->OnInit_Hint_Btn();
            break;
        case 3:
            UserData::SetRefreshNum(UserData::GetRefreshNum() + num);
            if (UI_Play::instance) UI_Play::instance->OnInit_Refresh_Btn();
            break;
        case 4:
            UserData::SetCoolTimeNum(UserData::GetCoolTimeNum() + num);
            if (UI_Play::instance) UI_Play::instance->OnInit_CoolTime_Btn();
            break;
        default:
            break;
    }
}
