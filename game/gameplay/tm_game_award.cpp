// TM_Game's reward fly-ins: icons by reward kind (RewardKind: 0 gold, 1 power, 2 hint, 3 refresh,
// 4 freeze), and the credit 0.7 s after the start, while the icons are still in flight; and LevelFlyIns,
// the level builder's side of the game's services (reward fly-ins, the power-spend icon, reward images).
//
// The icons fly on the level builder's award layer, a screen-space canvas drawn above the panels: the
// panel that granted the reward is often closing as they leave it, and the widget they fly to may belong
// to another panel (the top bar, the play panel's booster buttons), which the services name.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/ui/canvas.h"
#include "game/data/ui_config.h"
#include "game/gameplay/add_item_anim.h"
#include "game/gameplay/tm_game.h"
#include "game/services/game_services.h"

namespace {

class LevelFlyInService final : public FlyInService {
public:
    void AddAwardAnim(RewardKind kind, int num, eng::vec3 startPos) override {
        TM_Game* g = TM_Game::instance;
        if (kind != RewardKind::Stars && g && g->game_object()->active_in_hierarchy())
            g->OnAddAwardAnim(static_cast<int>(kind), num, startPos);
        else
            GameServices::Current().Credit(kind, num);  // no icons to fly: credited at once
    }
    void StartPowerFlyIn(eng::GameObject* parent, eng::vec3 from, eng::vec3 to) override {
        TM_Game* g = TM_Game::instance;
        if (!g || g->m_SubPowerAnim_Prefab.empty()) return;
        eng::GameObject* icon = UI_Config::LoadObj(g->m_SubPowerAnim_Prefab, parent);
        if (auto* anim = icon ? icon->get_component<AddItem_Anim>() : nullptr)
            anim->OnAnimInit(from, to, parent, -1, 0, nullptr, 0);
    }
    std::string RewardSprite(int kind) override {
        TM_Game* g = TM_Game::instance;
        if (!g || kind < 0 || kind >= static_cast<int>(g->m_Prop_Sprites.size())) return {};
        return g->m_Prop_Sprites[kind];
    }
};

}  // namespace

FlyInService& LevelFlyIns() {
    static LevelFlyInService service;
    return service;
}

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

void TM_Game::OnAddAwardAnim(int type, int num, eng::vec3 startPos) {
    start_routine(IOnAddAwardAnim(type, num, startPos));
}

eng::Routine TM_Game::IOnAddAwardAnim(int type, int num, eng::vec3 startPos) {
    RewardKind kind{};
    const bool flies = ToRewardKind(type, &kind) && type < kFlyInRewardKinds;
    int icons = 0;  // gold always shows three coins, power one icon, boosters one per unit
    if (!flies)
        icons = 0;
    else if (kind == RewardKind::Gold)
        icons = 3;
    else if (kind == RewardKind::Power)
        icons = 1;
    else if (IsBooster(kind))
        icons = num;
    const bool hasTemplate = flies && type < static_cast<int>(m_AddPropAnim_Prefabs.size()) &&
                             !m_AddPropAnim_Prefabs[type].empty();
    eng::GameObject* target = flies ? GameServices::Current().RewardTarget(kind) : nullptr;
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
    if (flies) GameServices::Current().Credit(kind, num);
}
