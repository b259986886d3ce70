/*
 * Routes panel requests to a replaceable static function when one is set, and otherwise to the
 * live game object if it exists. A set link takes over completely, except in PropSprite, where an
 * empty answer still falls through to the built-in names. Links and instances are looked up on
 * each call, so a link can be set or cleared between calls. Awards that cannot be animated end in
 * CreditAward, which changes the balances directly.
 */
#include "game/ui/ui_top_links.h"

#include "engine/core/game_object.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"
#include "game/gameplay/add_item_anim.h"
#include "game/gameplay/tm_game.h"
#include "game/monetisation/game_advert.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_play.h"
#include "game/ui/ui_prompt.h"
#include "game/ui/ui_top.h"

std::function<void(const std::string&, std::function<void()>)> TopLinks::requestRewardedVideo;
std::function<void(float)> TopLinks::isShowInterstitial;
std::function<void(int, int, eng::vec3)> TopLinks::addAwardAnim;
std::function<void(eng::GameObject*, eng::vec3, eng::vec3)> TopLinks::startPowerFlyIn;
std::function<std::string(int)> TopLinks::propSprite;
std::function<void(int)> TopLinks::showPrompt;

// The callback is moved into whichever branch takes the request, so it is handed over once and
// must not be used here afterwards.
void TopLinks::RequestRewardedVideo(const std::string& awardName, std::function<void()> onReward) {
    if (requestRewardedVideo)
        requestRewardedVideo(awardName, std::move(onReward));
    else if (GameAdvert::instance)
        GameAdvert::instance->ShowRequestRewardBasedVideo(awardName, std::move(onReward));
}

void TopLinks::IsShowInterstitial(float weight) {
    if (isShowInterstitial)
        isShowInterstitial(weight);
    else if (GameAdvert::instance)
        GameAdvert::instance->IsShowInterstitial(weight);
}

// The level object must be active in the hierarchy, not merely exist. While it is inactive the
// award skips the animation and is credited at once.
void TopLinks::AddAwardAnim(int type, int num, eng::vec3 startPos) {
    if (addAwardAnim)
        addAwardAnim(type, num, startPos);
    else if (TM_Game::instance && TM_Game::instance->game_object()->active_in_hierarchy())
        TM_Game::instance->OnAddAwardAnim(type, num, startPos);
    else
        CreditAward(type, num);
}

void TopLinks::StartPowerFlyIn(eng::GameObject* parent, eng::vec3 from, eng::vec3 to) {
    if (startPowerFlyIn) {
        startPowerFlyIn(parent, from, to);
        return;
    }
    TM_Game* g = TM_Game::instance;
    // The fly-in is display only: no power is deducted here, so returning without an icon costs
    // nothing but the effect.
    if (!g || g->m_SubPowerAnim_Prefab.empty()) return;
    eng::GameObject* icon = UI_Config::LoadObj(g->m_SubPowerAnim_Prefab, parent);
    if (auto* anim = icon ? icon->get_component<AddItem_Anim>() : nullptr)
        anim->OnAnimInit(from, to, parent, -1, 0, nullptr, 0);
}

std::string TopLinks::PropSprite(int kind) {
    std::string name;
    if (propSprite)
        name = propSprite(kind);
    else if (TM_Game* g = TM_Game::instance;
             g && kind >= 0 && kind < static_cast<int>(g->m_Prop_Sprites.size()))
        name = g->m_Prop_Sprites[kind];
    // An empty name counts as no answer. With three entries in m_Prop_Sprites, kind 3 is out of
    // range, so name stays empty and the result is Sprites/Refresh.
    if (!name.empty()) return name;
    switch (kind) {
        case 2:
            return "Sprites/Hint";
        case 3:
            return "Sprites/Refresh";
        case 4:
            return "Sprites/Freeze";
        default:
            return {};
    }
}

void TopLinks::ShowPrompt(int message) {
    if (showPrompt) {
        showPrompt(message);
        return;
    }
    if (eng::GameObject* obj = UIManager::OpenUI(UIID::UI_Prompt))
        if (auto* prompt = obj->get_component<UI_Prompt>()) prompt->Init(message);
}

void TopLinks::CreditAward(int type, int num) {
    switch (type) {
        case 0:
            if (UI_Top::IsShown())
                UI_Top::instance->OnAddGold(num);
            else
                UserData::AddGold(num);
            break;
        case 1:
            if (UI_Top::IsShown()) {
                UI_Top::instance->OnAddPower(num);
                UI_Top::instance->Init();
            } else {
                UserData::AddPower(num);
            }
            break;
        default:
            // Every kind other than 0 and 1 lands here. The count is raised first, because the
            // button set-up below has to see the new value.
            UserData::AddBoosterNum(type, num);
            // The booster's button on the play panel shows the new count.
            if (UI_Play* play = UI_Play::instance) {
                if (type == 2) play->OnInit_Hint_Btn();
                if (type == 3) play->OnInit_Refresh_Btn();
                if (type == 4) play->OnInit_CoolTime_Btn();
            }
            break;
    }
}

eng::vec3 TopLinks::WorldPosition(const eng::GameObject* obj) {
    return obj ? obj->transform().position() : eng::vec3(0);
}
