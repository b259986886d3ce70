/*
 * Exposes the running game to the driver as named state readers and one command that opens a
 * panel. Registration only stores the callbacks; each looks up the scene's singletons when it
 * runs, so registering needs no scene, and a reader whose singleton is absent returns a fallback
 * value.
 */
#include "game/gameplay/play_driver.h"

#include <cmath>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/tm_game_tra.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_play.h"
#include "engine/driver/driver.h"

namespace {

nlohmann::json ActivePanels() {
    nlohmann::json list = nlohmann::json::array();
    if (!UIManager::Instance) return list;
    eng::Transform& tr = UIManager::Instance->transform();
    for (int i = 0; i < tr.child_count(); ++i) {
        eng::GameObject* c = tr.child(i)->game_object();
        // Only direct children of the manager are looked at, by their own active flag, so nested
        // objects are not listed.
        if (c->active_self() && !c->is_destroyed()) list.push_back(c->name());
    }
    return list;
}

}  // namespace

void RegisterPlayDriver(eng::Driver& d) {
    d.add_state("gameState", [] { return GameStateName(GameManager::State()); });
    d.add_state("mouseState",
                [] { return UI_Play::instance ? MouseStateName(UI_Play::instance->mouseState) : "Free"; });
    d.add_state("timer", [] { return UI_Play::instance ? UI_Play::instance->curLevelTime : 0.0f; });
    d.add_state("levelGold", [] { return UI_Play::instance ? UI_Play::instance->curAddGoldNum : 0; });
    d.add_state("panels", ActivePanels);
    // The cabinet's turn about its up axis, degrees in [0, 360).
    d.add_state("cabinetYaw", []() -> nlohmann::json {
        eng::GameObject* root = TM_GameTra::instance ? TM_GameTra::instance->m_Box_Tra.get() : nullptr;
        if (!root) return nullptr;
        // Rounds to a tenth of a degree: 123.456 becomes 1234.56, then 1235, then 123.5.
        return std::round(static_cast<double>(root->transform().local_euler_angles().y) * 10) / 10;
    });
    d.add_state("curUIID", [] {
        return std::string(UIManager::Instance ? UIIDName(UIManager::Instance->curUIID) : "UI_None");
    });

    d.add_command("open", 1, 1, [](const eng::Driver::Args& a, std::ostream&) {
        const UIID id = UIIDFromName(a[0]);
        // UI_None marks an unknown name, so asking for UI_None itself is refused too.
        if (id == UIID::UI_None) throw eng::DriverError("no panel named '" + a[0] + "'");
        if (!UIManager::Instance) throw eng::DriverError("no panel manager in the scene");
        if (!UIManager::OpenUI(id))
            throw eng::DriverError("panel " + a[0] + " has no object and no template");
    });
}
