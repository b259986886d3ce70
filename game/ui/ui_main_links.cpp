/*
 * Forwards requests from the panels to the advertising controller, the top bar and the fly-in
 * animation, checking that each target exists before using it.
 */
#include "game/ui/ui_main_links.h"

#include "engine/core/game_object.h"
#include "game/data/ui_config.h"
#include "game/gameplay/add_item_anim.h"
#include "game/gameplay/tm_game.h"
#include "game/monetisation/game_advert.h"
#include "game/ui/ui_top.h"

// Calling an empty std::function throws std::bad_function_call, so test it before the call.
std::function<void(int)> ScreenLinks::openChest;

void ScreenLinks::IsShowInterstitial(float weight) {
    if (GameAdvert::instance) GameAdvert::instance->IsShowInterstitial(weight);
}

eng::GameObject* ScreenLinks::TopPowerObj() {
    return UI_Top::instance ? UI_Top::instance->m_Power_Obj : nullptr;
}

void ScreenLinks::StartPowerFlyIn(eng::GameObject* parent, eng::vec3 to) {
    TM_Game* g = TM_Game::instance;
    if (!g || g->m_SubPowerAnim_Prefab.empty()) return;
    eng::GameObject* icon = UI_Config::LoadObj(g->m_SubPowerAnim_Prefab, parent);
    auto* anim = icon ? icon->get_component<AddItem_Anim>() : nullptr;
    if (!anim) return;
    eng::GameObject* power = TopPowerObj();
    // Without a power icon the start and end points coincide, so the icon appears at the target
    // without travelling.
    anim->OnAnimInit(power ? power->transform().position() : to, to, parent, -1, 0, nullptr, 0);
}
