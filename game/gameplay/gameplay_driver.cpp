#include "game/gameplay/gameplay_driver.h"

#include <cmath>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "game/data/ui_config.h"
#include "game/gameplay/tm_board.h"
#include "game/gameplay/tm_box.h"
#include "game/gameplay/tm_game.h"
#include "game/gameplay/tm_model.h"
#include "tools/driver/driver.h"

namespace {

using Args = eng::Driver::Args;

TM_Game& Game() {
    if (!TM_Game::instance) throw eng::DriverError("no level has been built (TM_Game missing)");
    return *TM_Game::instance;
}

TM_Box& BoxArg(const std::string& arg) {
    const int id = eng::Driver::to_int(arg, "box");
    TM_Box* box = Game().BoxAt(id);
    if (!box)
        throw eng::DriverError("no box " + arg + " (the level has " + std::to_string(Game().boxList.size()) +
                               ")");
    return *box;
}

// The centre of the first active collider under obj (its own position when it has none).
eng::vec3 TargetPoint(eng::GameObject* obj) {
    for (auto* c : obj->get_components_in_children<eng::BoxCollider>())
        return c->transform().transform_point(c->center);
    for (auto* c : obj->get_components_in_children<eng::SphereCollider>())
        return c->transform().transform_point(c->center);
    return obj->transform().position();
}

void TapAt(eng::Driver& d, const eng::vec3& world, std::ostream& out) {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) throw eng::DriverError("no camera to project the target");
    const eng::vec3 p = cam->world_to_screen(world);
    if (p.z <= 0) throw eng::DriverError("the target is behind the camera");
    const int x = static_cast<int>(std::lround(p.x));
    const int y = static_cast<int>(std::lround(eng::Driver::flip_y(p.y)));
    d.execute("tap " + std::to_string(x) + " " + std::to_string(y), out);
}

int ModelIdOf(TM_Model* m) {
    return m ? m->modelID : -1;
}

nlohmann::json BoxesState() {
    nlohmann::json list = nlohmann::json::array();
    if (!TM_Game::instance) return list;
    for (int k = 0; k < static_cast<int>(TM_Game::instance->boxList.size()); ++k) {
        TM_Box* box = TM_Game::instance->BoxAt(k);
        if (!box) continue;
        nlohmann::json slots = nlohmann::json::array();
        for (int s = 0; s < box->boxCapacity; ++s) slots.push_back(ModelIdOf(box->ModelAt(s)));
        list.push_back({{"id", box->boxID}, {"complete", box->isComplete}, {"slots", slots}});
    }
    return list;
}

nlohmann::json BoardsState() {
    nlohmann::json list = nlohmann::json::array();
    if (!TM_Game::instance) return list;
    for (TM_Board* b : TM_Game::instance->Boards())
        list.push_back(
            {{"id", b->BoardID}, {"occupied", b->isComplete}, {"model", ModelIdOf(b->ModelAt(0))}});
    return list;
}

// The model in the player's hand: the one lifted out and not yet put down.
nlohmann::json HeldState() {
    for (const auto& root : eng::scene().roots())
        for (TM_Model* m : root->get_components_in_children<TM_Model>())
            if (m->modelState == ModelState::Selected && !m->is_destroyed()) return m->modelID;
    return -1;
}

nlohmann::json LayoutState() {
    const TM_Game* g = TM_Game::instance;
    if (!g || !g->levelData) return nullptr;
    return {{"level", g->levelData->level}, {"type", g->levelData->type}};
}

}  // namespace

void RegisterGameplayDriver(eng::Driver& d) {
    d.add_state("layout", LayoutState);
    d.add_state("boxes", BoxesState);
    d.add_state("boards", BoardsState);
    d.add_state("held", HeldState);

    d.add_command("tap-model", 2, 2, [&d](const Args& a, std::ostream& out) {
        TM_Box& box = BoxArg(a[0]);
        const int slot = eng::Driver::to_int(a[1], "slot");
        TM_Model* m = box.ModelAt(slot);
        if (!m) throw eng::DriverError("box " + a[0] + " slot " + a[1] + " is empty");
        TapAt(d, TargetPoint(m->game_object()), out);
    });
    d.add_command("tap-box", 1, 1, [&d](const Args& a, std::ostream& out) {
        TapAt(d, TargetPoint(BoxArg(a[0]).game_object()), out);
    });
    d.add_command("tap-board", 1, 1, [&d](const Args& a, std::ostream& out) {
        const int id = eng::Driver::to_int(a[0], "board");
        for (TM_Board* b : Game().Boards())
            if (b->BoardID == id) return TapAt(d, TargetPoint(b->game_object()), out);
        throw eng::DriverError("no active board " + a[0]);
    });
    d.add_command("build-level", 1, 1, [](const Args& a, std::ostream&) {
        const int level = eng::Driver::to_int(a[0], "level");
        if (!TM_Game::instance) {
            std::string error;
            if (!eng::Templates::instantiate("Prefabs/Game/Game", nullptr, &error) || !TM_Game::instance)
                throw eng::DriverError("cannot create the level builder: " + error);
        }
        TM_Game::instance->OnCreateLevel(level);
        if (!TM_Game::instance->levelData) throw eng::DriverError("no level " + a[0] + " in the level table");
    });
}
