#include "game/gameplay/gameplay_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/layers.h"
#include "engine/core/scene.h"
#include "engine/driver/driver.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "game/data/static_data.h"
#include "game/data/ui_config.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/level_solver.h"
#include "game/gameplay/tm_board.h"
#include "game/gameplay/tm_box.h"
#include "game/gameplay/tm_game.h"
#include "game/gameplay/tm_game_tra.h"
#include "game/gameplay/tm_model.h"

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
    const TM_Game* g = TM_Game::instance;
    if (!g) return list;
    for (int k = 0; k < static_cast<int>(g->boxList.size()); ++k) {
        TM_Box* box = g->BoxAt(k);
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

// ---- bot-play: plays the level on screen to the win like a careful player ----
// It reads the dealt boxes from the scene, asks the level solver for the shortest line it finds, and
// plays it with real input only: drags that turn the cabinet until the next box faces the camera, then
// the driver's taps on the model and on the box or board it goes to. A box's place is read from where it
// stands around the cabinet's axis, and the turn a pixel of drag gives is measured on every drag, so the
// bot comes to the box on any screen size and cabinet. When it cannot play (a panel over the level, a
// tutorial step, the level stopped) it says why instead of trying.

constexpr double kCentred = 20;  // degrees off the front a tapped box may stand
constexpr int kDragPixelsPerFrame = 20;
constexpr int kFaceAttempts = 6;

TM_Game& BotGame() {
    if (!TM_Game::instance || !TM_Game::instance->levelData)
        throw eng::DriverError("bot-play: no level has been built");
    return *TM_Game::instance;
}

double Wrap(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

// How far box BOX stands off the front, in degrees about the cabinet's axis: 0 when it faces the camera
// (the cabinet's near side, toward the camera's z), signed by the side it stands on.
double OffFront(int box) {
    TM_Box* b = BotGame().BoxAt(box);
    eng::GameObject* root = TM_GameTra::instance ? TM_GameTra::instance->m_Box_Tra.get() : nullptr;
    const eng::Camera* cam = eng::Camera::main();
    if (!b || !root || !cam) return 0;
    const eng::vec3 axis = root->transform().position();
    const eng::vec3 at = b->transform().position() - axis;
    const eng::vec3 toCamera = cam->transform().position() - axis;
    const double a = std::atan2(at.x, at.z) - std::atan2(toCamera.x, toCamera.z);
    return Wrap(a * 180.0 / 3.14159265358979);
}

class Bot {
public:
    Bot(eng::Driver& d, std::ostream& out) : d_(d), out_(out) {}

    void play() {
        TM_Game& game = BotGame();
        RequirePlay("");
        LevelDeal deal;
        for (int k = 0; k < static_cast<int>(game.boxList.size()); ++k) {
            deal.boxes.emplace_back();
            TM_Box* box = game.BoxAt(k);
            if (!box || box->isComplete) continue;  // a box locked at build time holds nothing to move
            for (int s = 0; s < box->boxCapacity; ++s)
                if (TM_Model* m = box->ModelAt(s)) deal.boxes.back().push_back(m->modelID);
        }
        for (TM_Board* b : game.Boards())
            if (b->isComplete)
                throw eng::DriverError("bot-play: a board is occupied; start from a fresh level");
        deal.boards = static_cast<int>(game.Boards().size());
        const SolverResult r = SolveDeal(deal);
        if (!r.solved) throw eng::DriverError("bot-play: the solver found no winning line");
        const int startFrame = frame_;
        int done = 0;
        for (const SolverMove& m : r.line) {
            const std::string when =
                " after " + std::to_string(done) + " of " + std::to_string(r.moves) + " moves";
            RequirePlay(when);
            if (m.fromBoard) {
                tap("tap-board " + std::to_string(m.from));
            } else {
                face(m.from);
                tap("tap-model " + std::to_string(m.from) + " " + std::to_string(SlotOf(m.from, m.modelID)));
            }
            step(12);
            RequirePlay(when);
            if (m.toBoard) {
                tap("tap-board " + std::to_string(m.to));
            } else {
                face(m.to);
                tap("tap-box " + std::to_string(m.to));
            }
            step(18);
            ++done;
        }
        for (int i = 0; i < 60 && GameManager::State() != GameState::Result; ++i) step(1);
        const bool won = GameManager::State() == GameState::Result;
        nlohmann::json j{{"level", game.levelData->level},
                         {"moves", r.moves},
                         {"turns", turns_},
                         {"seconds", std::round((frame_ - startFrame) / 6.0) / 10},
                         {"won", won}};
        out_ << nlohmann::json{{"bot", j}}.dump() << "\n";
        if (!won) throw eng::DriverError("bot-play: the line is played but the level is not won" + Why());
    }

private:
    eng::Driver& d_;
    std::ostream& out_;
    int turns_ = 0;
    int frame_ = 0;
    double degreesPerPixel_ = 0;  // measured turn of the box off the front per pixel of drag to the right

    void step(int n) {
        d_.frames(n);
        frame_ += n;
    }
    void tap(const std::string& line) {
        std::ostringstream sink;
        try {
            d_.execute(line, sink);
        } catch (const eng::DriverError& e) {
            throw eng::DriverError("bot-play: " + std::string(e.what()) + Why());
        }
        ++frame_;
    }
    // What the screen shows besides the level, from the driver's state: the game state and the panels.
    std::string Why() const {
        const nlohmann::json st = d_.state();
        std::string why;
        if (st.contains("gameState") && st["gameState"].is_string() && st["gameState"] != "Playing")
            why += "game state " + st["gameState"].get<std::string>();
        if (st.contains("panels") && st["panels"].is_array()) {
            std::string panels;
            for (const auto& p : st["panels"])
                if (p.is_string() && p != "UI_Play")
                    panels += (panels.empty() ? "" : ", ") + p.get<std::string>();
            if (!panels.empty()) why += (why.empty() ? "" : "; ") + std::string("panels shown: ") + panels;
        }
        return why.empty() ? "" : " (" + why + ")";
    }
    // The bot plays only a level in free play: no tutorial step waiting, no panel over it, not stopped.
    void RequirePlay(const std::string& when) const {
        const nlohmann::json st = d_.state();
        const std::string mode = st.value("mouseState", "");
        if (mode == "Newbie" || mode == "NewbieRotate")
            throw eng::DriverError("bot-play: a tutorial step is active" + when +
                                   " (the tutorial's own steps come first)");
        if (GameManager::State() != GameState::Playing)
            throw eng::DriverError("bot-play: the level is not in play" + when + Why());
    }
    static int SlotOf(int box, int modelID) {
        TM_Box* b = BotGame().BoxAt(box);
        for (int s = 0; b && s < b->boxCapacity; ++s)
            if (TM_Model* m = b->ModelAt(s); m && m->modelID == modelID) return s;
        throw eng::DriverError("bot-play: box " + std::to_string(box) + " has no model " +
                               std::to_string(modelID));
    }
    // Drags the cabinet across the middle of the screen until the box faces the camera. The first drag
    // takes the cabinet's usual turn a pixel (a drag to the right lowers the heading, which brings a box
    // on the positive side of the front towards it); every drag then measures what a pixel did.
    void face(int box) {
        const eng::Screen& screen = eng::screen();
        const double scale =
            std::max(1e-3, std::min(screen.width / 1080.0, screen.height / 1920.0));  // reference pixels
        if (degreesPerPixel_ == 0) {
            const CabinetData* c = BotGame().cabinetData;
            degreesPerPixel_ = -(c ? c->speed : 0.3) * 50.0 / 60.0 / scale;
        }
        const int maxSpan = std::max(40, static_cast<int>(screen.width * 0.8));
        for (int attempt = 0; attempt < kFaceAttempts; ++attempt) {
            const double off = OffFront(box);
            if (std::fabs(off) <= kCentred) return;
            int dx = static_cast<int>(std::lround(-off / degreesPerPixel_));
            // At most 150 degrees a drag, so what it did is read unambiguously.
            const int span = std::min(maxSpan, static_cast<int>(150 / std::fabs(degreesPerPixel_)));
            dx = std::clamp(dx, -span, span);
            if (dx == 0) dx = off > 0 ? -1 : 1;
            const int x0 = screen.width / 2 - dx / 2, x1 = x0 + dx;
            const int y = static_cast<int>(screen.height * 0.45);
            const int frames = std::max(2, std::abs(dx) / kDragPixelsPerFrame);
            std::ostringstream sink;
            d_.execute("drag " + std::to_string(x0) + " " + std::to_string(y) + " " + std::to_string(x1) +
                           " " + std::to_string(y) + " " + std::to_string(frames),
                       sink);
            frame_ += frames;
            step(2);
            ++turns_;
            const double moved = Wrap(OffFront(box) - off);
            if (std::fabs(moved) > 1e-3 && std::abs(dx) >= 10)
                degreesPerPixel_ = moved / dx;
            else if (GameManager::State() != GameState::Playing)
                break;
        }
        if (GameManager::State() != GameState::Playing)
            throw eng::DriverError("bot-play: the level stopped while turning to box " + std::to_string(box) +
                                   Why());
        throw eng::DriverError("bot-play: box " + std::to_string(box) + " does not come to the front (" +
                               std::to_string(static_cast<int>(std::lround(OffFront(box)))) +
                               " degrees off after " + std::to_string(kFaceAttempts) + " drags)" + Why());
    }
};

}  // namespace

void RegisterGameplayDriverCommands(eng::Driver& d, std::function<bool(int)> startOnPlayScreen) {
    d.add_state("layout", LayoutState);
    d.add_state("boxes", BoxesState);
    d.add_state("boards", BoardsState);
    d.add_state("held", HeldState);

    d.add_command("tap-model", "BOX SLOT", "tap the model in slot SLOT of box BOX where a player would",
                  [&d](const Args& a, std::ostream& out) {
                      TapOn(d, ModelArg(a), "box " + a[0] + " slot " + a[1], out);
                  });
    d.add_command(
        "tap-box", "BOX", "tap box BOX where a player would",
        [&d](const Args& a, std::ostream& out) { TapOn(d, BoxArg(a[0]).game_object(), "box " + a[0], out); });
    d.add_command("tap-board", "BOARD", "tap board BOARD where a player would",
                  [&d](const Args& a, std::ostream& out) { TapOn(d, BoardArg(a[0]), "board " + a[0], out); });
    d.add_command("where-model", "BOX SLOT", "print {\"x\",\"y\"}, the point tap-model BOX SLOT taps",
                  [](const Args& a, std::ostream& out) {
                      PrintPointOn(ModelArg(a), "box " + a[0] + " slot " + a[1], out);
                  });
    d.add_command("where-box", "BOX", "print {\"x\",\"y\"}, the point tap-box BOX taps",
                  [](const Args& a, std::ostream& out) {
                      PrintPointOn(BoxArg(a[0]).game_object(), "box " + a[0], out);
                  });
    d.add_command(
        "where-board", "BOARD", "print {\"x\",\"y\"}, the point tap-board BOARD taps",
        [](const Args& a, std::ostream& out) { PrintPointOn(BoardArg(a[0]), "board " + a[0], out); });
    d.add_command(
        "build-level", "LEVEL", "build level LEVEL (the player's level number) into the scene",
        [startOnPlayScreen](const Args& a, std::ostream&) {
            const int level = eng::Driver::to_int(a[0], "level");
            if (TM_Game::instance && startOnPlayScreen && startOnPlayScreen(level)) {
                if (!TM_Game::instance->levelData)
                    throw eng::DriverError("no level " + a[0] + " in the level table");
                return;
            }
            if (!TM_Game::instance) {
                std::string error;
                if (!eng::Templates::instantiate("Prefabs/Game/Game", nullptr, &error) || !TM_Game::instance)
                    throw eng::DriverError("cannot create the level builder: " + error);
            }
            TM_Game::instance->OnCreateLevel(level);
            if (!TM_Game::instance->levelData)
                throw eng::DriverError("no level " + a[0] + " in the level table");
        });
    d.add_command("bot-play", "", "play the level on screen to the win with the solver's line; one JSON line",
                  [&d](const Args&, std::ostream& out) { Bot(d, out).play(); });
}
