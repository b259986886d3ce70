#include "game/gameplay/gameplay_driver.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/layers.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "game/data/static_data.h"
#include "game/data/ui_config.h"
#include "game/gameplay/tm_board.h"
#include "game/gameplay/tm_box.h"
#include "game/gameplay/tm_game.h"
#include "game/gameplay/tm_model.h"
#include "engine/driver/driver.h"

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

// What a tap on a target may hit and still reach it: the target or a part of it, or (for a box or a
// board) a model that belongs to it, which the play panel treats as a tap on its owner.
bool Reaches(eng::GameObject* hit, eng::GameObject* target) {
    for (eng::GameObject* o = hit; o; o = o->parent()) {
        if (o == target) return true;
        if (TM_Model* m = o->get_component<TM_Model>()) return m->parent_Tra.get() == target;
    }
    return false;
}

// The first collider under obj, as a local box (a sphere as its bounding box), or nullopt.
struct LocalBox {
    eng::Transform* tr;
    eng::vec3 center, half;
};
std::optional<LocalBox> ColliderBox(eng::GameObject* obj) {
    for (auto* c : obj->get_components_in_children<eng::BoxCollider>())
        return LocalBox{&c->transform(), c->center, c->size * 0.5f};
    for (auto* c : obj->get_components_in_children<eng::SphereCollider>())
        return LocalBox{&c->transform(), c->center, eng::vec3(c->radius)};
    return std::nullopt;
}

// Where a player would tap the target, in top-left pixels: the projection of its collider's centre when
// nothing stands in front of it there, else another point of its collider that is in view. A target
// hidden behind other goods or boxes (turn the cabinet first) or covered by the interface is an error,
// so a script never taps something else by accident.
std::pair<int, int> PointOn(eng::GameObject* target, const std::string& what) {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) throw eng::DriverError("no camera to project the target");
    std::vector<eng::vec3> points;
    if (auto box = ColliderBox(target)) {
        const float f[] = {0, -0.35f, 0.35f};
        for (float fz : f)
            for (float fy : f)
                for (float fx : f)
                    points.push_back(
                        box->tr->transform_point(box->center + box->half * eng::vec3(fx, fy, fz)));
    } else {
        points.push_back(target->transform().position());
    }
    const uint32_t mask = eng::layer_mask({StaticData::Model, StaticData::Box, StaticData::Board});
    const eng::Screen& screen = eng::screen();
    bool in_front = false, covered = false;
    for (const eng::vec3& world : points) {
        const eng::vec3 p = cam->world_to_screen(world);
        if (p.z <= 0) continue;
        const eng::vec2 px(std::round(p.x), std::round(p.y));
        if (px.x < 0 || px.y < 0 || px.x >= screen.width || px.y >= screen.height) continue;
        in_front = true;
        auto hit = eng::raycast(cam->screen_point_to_ray(px), mask);
        if (!hit || !Reaches(hit->game_object, target)) continue;
        if (eng::event_system().element_under(px)) {
            covered = true;
            continue;
        }
        return {static_cast<int>(px.x), static_cast<int>(std::lround(eng::Driver::flip_y(px.y)))};
    }
    if (!in_front) throw eng::DriverError(what + " is off the screen");
    if (covered) throw eng::DriverError(what + " is covered by the interface");
    throw eng::DriverError(what + " is hidden behind other objects (turn the cabinet)");
}

// `tap-…` taps the point; `where-…` prints it as {"x":…,"y":…} so a test can send a real touch there.
void TapOn(eng::Driver& d, eng::GameObject* target, const std::string& what, std::ostream& out) {
    const auto [x, y] = PointOn(target, what);
    d.execute("tap " + std::to_string(x) + " " + std::to_string(y), out);
}

void PrintPointOn(eng::GameObject* target, const std::string& what, std::ostream& out) {
    const auto [x, y] = PointOn(target, what);
    out << nlohmann::ordered_json{{"x", x}, {"y", y}}.dump() << "\n";
}

eng::GameObject* ModelArg(const Args& a) {
    TM_Box& box = BoxArg(a[0]);
    const int slot = eng::Driver::to_int(a[1], "slot");
    TM_Model* m = box.ModelAt(slot);
    if (!m) throw eng::DriverError("box " + a[0] + " slot " + a[1] + " is empty");
    return m->game_object();
}

eng::GameObject* BoardArg(const std::string& arg) {
    const int id = eng::Driver::to_int(arg, "board");
    for (TM_Board* b : Game().Boards())
        if (b->BoardID == id) return b->game_object();
    throw eng::DriverError("no active board " + arg);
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
        TapOn(d, ModelArg(a), "box " + a[0] + " slot " + a[1], out);
    });
    d.add_command("tap-box", 1, 1, [&d](const Args& a, std::ostream& out) {
        TapOn(d, BoxArg(a[0]).game_object(), "box " + a[0], out);
    });
    d.add_command("tap-board", 1, 1, [&d](const Args& a, std::ostream& out) {
        TapOn(d, BoardArg(a[0]), "board " + a[0], out);
    });
    d.add_command("where-model", 2, 2, [](const Args& a, std::ostream& out) {
        PrintPointOn(ModelArg(a), "box " + a[0] + " slot " + a[1], out);
    });
    d.add_command("where-box", 1, 1, [](const Args& a, std::ostream& out) {
        PrintPointOn(BoxArg(a[0]).game_object(), "box " + a[0], out);
    });
    d.add_command("where-board", 1, 1, [](const Args& a, std::ostream& out) {
        PrintPointOn(BoardArg(a[0]), "board " + a[0], out);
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
