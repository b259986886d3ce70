/*
 * Registers state fields and commands with the engine's driver, so that the interface can be
 * inspected and steered from outside. RegisterUiDriverCommands is the entry point and adds both
 * groups of fields. The callbacks capture nothing and look up the live singletons on each query,
 * so they can be registered before any panel exists and fall back to a default while one is
 * absent. StartLevelOnPlayScreen stands apart from the registration and acts directly on the play
 * panel.
 */
#include "game/ui/ui_driver.h"

#include <cmath>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/driver/driver.h"
#include "engine/platform/url_opener.h"
#include "engine/ui/ui.h"
#include "game/data/static_data.h"
#include "game/data/user_data.h"
#include "game/gameplay/add_item_anim.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/tm_game.h"
#include "game/gameplay/tm_game_tra.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_play.h"
#include "game/ui/ui_top.h"

namespace {

// ---- The play panel and the panel manager ----

nlohmann::json ActivePanels() {
    // Made an array explicitly, so that no panels reads as [] and not null.
    nlohmann::json list = nlohmann::json::array();
    if (!UIManager::Instance) return list;
    eng::Transform& tr = UIManager::Instance->transform();
    for (int i = 0; i < tr.child_count(); ++i) {
        eng::GameObject* c = tr.child(i)->game_object();
        // The test is on the panel's own active flag, so a panel counts even if a parent is
        // hidden. An object already marked destroyed can still be among the children and is left
        // out.
        if (c->active_self() && !c->is_destroyed()) list.push_back(c->name());
    }
    return list;
}

void RegisterPlayPanel(eng::Driver& d) {
    d.add_state("gameState", [] { return GameStateName(GameManager::State()); });
    d.add_state("mouseState",
                [] { return UI_Play::instance ? MouseStateName(UI_Play::instance->mouseState) : "Free"; });
    // Without a play panel this reads 0, the same as a timer that has run out; levelGold likewise
    // reads 0.
    d.add_state("timer", [] { return UI_Play::instance ? UI_Play::instance->curLevelTime : 0.0f; });
    d.add_state("levelGold", [] { return UI_Play::instance ? UI_Play::instance->curAddGoldNum : 0; });
    d.add_state("panels", ActivePanels);
    // The sprite warm-up: panels waiting to show whose sprites are made ahead, and textures still to make.
    d.add_state("warm", [] {
        const eng::ui::WarmStatus w = eng::ui::warm_status();
        return nlohmann::json{{"requests", w.requests}, {"pending", w.pending}};
    });
    // The cabinet's turn about its up axis, degrees in [0, 360).
    d.add_state("cabinetYaw", []() -> nlohmann::json {
        // The return type is spelled out because the lambda returns either null or a number, which
        // can't be deduced as one type.
        eng::GameObject* root = TM_GameTra::instance ? TM_GameTra::instance->m_Box_Tra.get() : nullptr;
        if (!root) return nullptr;
        // Rounded to one decimal: 123.456 becomes 1234.56, then 1235, then 123.5. The arithmetic
        // is in double because a float tenth, once widened, would print with stray digits.
        return std::round(static_cast<double>(root->transform().local_euler_angles().y) * 10) / 10;
    });
    d.add_state("curUIID", [] {
        return std::string(UIManager::Instance ? UIIDName(UIManager::Instance->curUIID) : "UI_None");
    });

    d.add_command("open", "UIID", "open a panel by its identifier name (open UI_Shop)",
                  [](const eng::Driver::Args& a, std::ostream&) {
                      // An unknown name comes back as UI_None, so asking for "UI_None" itself is
                      // refused too. Each of the three failures throws its own message, which
                      // tells a wrong name from a missing manager or panel.
                      const UIID id = UIIDFromName(a[0]);
                      if (id == UIID::UI_None) throw eng::DriverError("no panel named '" + a[0] + "'");
                      if (!UIManager::Instance) throw eng::DriverError("no panel manager in the scene");
                      if (!UIManager::OpenUI(id))
                          throw eng::DriverError("panel " + a[0] + " has no object and no template");
                  });
}

// ---- The top bar and the win screen ----

void RegisterScreens(eng::Driver& d) {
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
        // Starts as an empty object, so no game, no layer and no icons all read as {}.
        nlohmann::json out = nlohmann::json::object();
        TM_Game* game = TM_Game::instance;
        eng::GameObject* layer = game ? game->game_object()->find(TM_Game::kAwardLayerName) : nullptr;
        if (!layer) return out;
        for (int i = 0; i < layer->transform().child_count(); ++i) {
            eng::GameObject* icon = layer->transform().child(i)->game_object();
            // Other children of the layer may not be icons; only those carrying AddItem_Anim are
            // counted.
            if (icon->is_destroyed() || !icon->get_component<AddItem_Anim>()) continue;
            // A name not seen yet counts from 0, so three Fly_Coin icons step its entry through 1,
            // 2 and 3.
            out[icon->name()] = out.value(icon->name(), 0) + 1;
        }
        return out;
    });
}

}  // namespace

void RegisterUiDriverCommands(eng::Driver& d) {
    RegisterPlayPanel(d);
    RegisterScreens(d);
    // The rate prompt's store page (and any other link) opens through the URL opener.
    d.add_command("urls", "", "print the web addresses opened since the last call, {\"urls\":[...]}",
                  [](const eng::Driver::Args&, std::ostream& out) {
                      // Taking the list also empties it, so a second call with nothing opened in
                      // between prints an empty array.
                      out << nlohmann::json{{"urls", eng::take_opened_urls()}}.dump() << '\n';
                  });
}

// True means that Init was called with the level as given; on false nothing has changed.
bool StartLevelOnPlayScreen(int level) {
    UI_Play* play = UI_Play::instance;
    if (!play || !play->game_object()->active_in_hierarchy()) return false;
    play->Init(level);
    return true;
}
