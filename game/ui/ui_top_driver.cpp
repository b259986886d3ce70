#include "game/ui/ui_top_driver.h"

#include "game/data/static_data.h"
#include "game/data/user_data.h"
#include "game/gameplay/add_item_anim.h"
#include "game/gameplay/tm_game.h"
#include "game/ui/ui_top.h"
#include "engine/driver/driver.h"

void RegisterScreensDriver(eng::Driver& d) {
    d.add_state("power", [] { return UserData::GetPower(); });
    d.add_state("gold", [] { return UserData::GetGold(); });
    d.add_state("stars", [] { return UserData::GetStar(); });
    d.add_state("powerCountdown", []() -> nlohmann::json {
        if (UserData::GetPower() >= StaticData::maxPower) return nullptr;
        // Measured against the stamp, like the bar itself, whether or not the bar is shown.
        return UI_Top::CountdownText(StaticData::powerRecoveryTime - UI_Top::ElapsedSinceStamp());
    });
    d.add_state("infinitePowerSeconds", [] { return UserData::GetInfinitePower(); });
    // Reward icons in flight on the level builder's award layer, by icon template ("Fly_Coin": 3).
    d.add_state("awardIcons", [] {
        nlohmann::json out = nlohmann::json::object();
        TM_Game* game = TM_Game::instance;
        eng::GameObject* layer = game ? game->game_object()->find(TM_Game::kAwardLayerName) : nullptr;
        if (!layer) return out;
        for (int i = 0; i < layer->transform().child_count(); ++i) {
            eng::GameObject* icon = layer->transform().child(i)->game_object();
            if (icon->is_destroyed() || !icon->get_component<AddItem_Anim>()) continue;
            out[icon->name()] = out.value(icon->name(), 0) + 1;
        }
        return out;
    });
}
