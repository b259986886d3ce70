/*
 * Turns the built scene into a LevelDeal, has SolveDeal find a line for it and carries the line
 * out through driver commands, two taps a move. Before a tap on a box, face() drags the cabinet
 * until that box is near the front; boards are tapped without turning. Taps, drags and waits are
 * all added to frame_, from which the reported seconds are worked out. The level must already be
 * built and must have no occupied board.
 */
#include "game/gameplay/level_bot.h"

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/level_solver.h"
#include "game/gameplay/tm_board.h"
#include "game/gameplay/tm_box.h"
#include "game/gameplay/tm_game.h"
#include "game/gameplay/tm_game_tra.h"
#include "game/gameplay/tm_model.h"
#include "engine/driver/driver.h"

namespace {

constexpr double kCentred = 20;        // degrees off the front a tapped box may stand
constexpr double kPixelsPerDegree = 4;  // the cabinet turns a quarter degree per pixel of drag
constexpr int kDragPixelsPerFrame = 20;

TM_Game& Game() {
    if (!TM_Game::instance || !TM_Game::instance->levelData)
        throw eng::DriverError("bot-play: no level has been built");
    return *TM_Game::instance;
}

// Brings an angle into the range above -180 up to and including 180, so its sign gives the shorter
// way round: 350 becomes -10 and -180 becomes 180.
double Wrap(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

double CabinetYaw() {
    eng::GameObject* root = TM_GameTra::instance ? TM_GameTra::instance->m_Box_Tra.get() : nullptr;
    return root ? root->transform().local_euler_angles().y : 0;
}

// A box's heading on the cabinet: its turn within its layer.
double BoxYaw(int box) {
    TM_Box* b = Game().BoxAt(box);
    return b ? b->transform().local_euler_angles().y : 0;
}

class Bot {
public:
    Bot(eng::Driver& d, std::ostream& out) : d_(d), out_(out) {}

    void play() {
        TM_Game& game = Game();
        LevelDeal deal;
        for (int k = 0; k < static_cast<int>(game.boxList.size()); ++k) {
            // An entry is added even for a box that is skipped, so that a box number in the
            // solver's line is also the number in the scene.
            deal.boxes.emplace_back();
            TM_Box* box = game.BoxAt(k);
            if (!box || box->isComplete) continue;  // a box locked at build time holds nothing to move
            for (int s = 0; s < box->boxCapacity; ++s)
                if (TM_Model* m = box->ModelAt(s)) deal.boxes.back().push_back(m->modelID);
        }
        for (TM_Board* b : game.Boards())
            if (b->isComplete) throw eng::DriverError("bot-play: a board is occupied; start from a fresh level");
        deal.boards = static_cast<int>(game.Boards().size());
        const SolverResult r = SolveDeal(deal);
        if (!r.solved) throw eng::DriverError("bot-play: the solver found no winning line");
        const int startFrame = frame_;
        for (const SolverMove& m : r.line) {
            if (m.fromBoard) {
                tap("tap-board " + std::to_string(m.from));
            } else {
                face(m.from);
                tap("tap-model " + std::to_string(m.from) + " " + std::to_string(SlotOf(m.from, m.modelID)));
            }
            step(12);
            if (m.toBoard) {
                tap("tap-board " + std::to_string(m.to));
            } else {
                face(m.to);
                tap("tap-box " + std::to_string(m.to));
            }
            step(18);
        }
        // The win may show some frames after the last tap, so up to 60 more frames pass before the
        // state is judged.
        for (int i = 0; i < 60 && GameManager::State() != GameState::Result; ++i) step(1);
        const bool won = GameManager::State() == GameState::Result;
        // Seconds are counted at 60 frames each and keep one decimal: 200 frames give 33.3,
        // rounded to 33, then 3.3.
        nlohmann::json j{{"level", game.levelData->level},
                         {"moves", r.moves},
                         {"turns", turns_},
                         {"seconds", std::round((frame_ - startFrame) / 6.0) / 10},
                         {"won", won}};
        // Printed before the throw, so a run that does not win still reports its moves and turns.
        out_ << nlohmann::json{{"bot", j}}.dump() << "\n";
        if (!won) throw eng::DriverError("bot-play: the line is played but the level is not won");
    }

private:
    eng::Driver& d_;
    std::ostream& out_;
    int turns_ = 0;
    int frame_ = 0;

    void step(int n) {
        d_.frames(n);
        frame_ += n;
    }
    void tap(const std::string& line) {
        std::ostringstream sink;
        d_.execute(line, sink);
        ++frame_;
    }
    // A solver move names a model, not a slot, so the slot is looked up in the live box just
    // before the tap; of equal models the lowest slot is taken.
    static int SlotOf(int box, int modelID) {
        TM_Box* b = Game().BoxAt(box);
        for (int s = 0; b && s < b->boxCapacity; ++s)
            if (TM_Model* m = b->ModelAt(s); m && m->modelID == modelID) return s;
        throw eng::DriverError("bot-play: box " + std::to_string(box) + " has no model " + std::to_string(modelID));
    }
    // Drags the cabinet until the box faces the camera; a drag to the left turns it the positive way,
    // which a box standing at a negative heading off the front needs.
    void face(int box) {
        // The heading is read again after a drag, so a turn that falls short is corrected by the
        // next one; after four drags the bot gives up.
        for (int attempt = 0; attempt < 4; ++attempt) {
            const double off = Wrap(BoxYaw(box) + CabinetYaw());
            if (std::fabs(off) <= kCentred) return;
            const int pixels = static_cast<int>(std::lround(std::fabs(off) * kPixelsPerDegree));
            const int frames = std::max(2, pixels / kDragPixelsPerFrame);
            // At 90 degrees off, 360 pixels are dragged in 18 frames from x 360 to 720; at -90 the
            // ends swap. A half turn, 720 pixels, spans 180 to 900.
            const int x0 = 540 + pixels / 2 * (off > 0 ? -1 : 1);
            const int x1 = 540 - pixels / 2 * (off > 0 ? -1 : 1);
            std::ostringstream sink;
            d_.execute("drag " + std::to_string(x0) + " 1000 " + std::to_string(x1) + " 1000 " +
                           std::to_string(frames),
                       sink);
            frame_ += frames;
            step(2);
            ++turns_;
        }
        throw eng::DriverError("bot-play: box " + std::to_string(box) + " does not come to the front");
    }
};

}  // namespace

void RegisterLevelBotDriver(eng::Driver& d) {
    d.add_command("bot-play", 0, 0, [&d](const eng::Driver::Args&, std::ostream& out) { Bot(d, out).play(); });
}
