// Memory soak: does the game's memory stay flat over a long session?
//
//   bench_soak [--builds N] [--plays N]
//
// One headless game run (the real scene, panels and save store in a fresh data folder):
// 1. Level builds: every level of the table in turn, N builds in all (default 2000), each followed by the
//    frame that destroys the old cabinet and starts the new one.
// 2. Played levels: N times (default 200) the play panel opens on the next level, a hand lifts and drops
//    models through the automation driver's taps, the level is won through the play panel's skip (the win
//    turn, banked gold, the win screen or rank list), and every panel but the main screen is closed.
// Resident memory (VmRSS from /proc/self/status) is printed after start-up and at checkpoints of each
// phase. Nothing is asserted: the figures are for reading, end against start.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/template.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/driver/driver.h"
#include "game/app/game_app.h"
#include "game/app/options.h"
#include "game/data/static_data.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/tm_box.h"
#include "game/gameplay/tm_game.h"
#include "game/gameplay/tm_model.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_play.h"

namespace fs = std::filesystem;

namespace {

// Resident set size in KiB, or -1 where /proc is not there.
long rss_kib() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

struct Checkpoint {
    std::string phase;
    int done = 0;
    long rss = 0;
    size_t templated = 0;
};
std::vector<Checkpoint> g_points;
int g_taps = 0, g_refused = 0, g_wins = 0;  // taps the driver took and refused, levels won

void checkpoint(const std::string& phase, int done) {
    g_points.push_back({phase, done, rss_kib(), eng::Templates::tracked_objects()});
    const Checkpoint& c = g_points.back();
    std::printf("%-10s %6d  rss %8.1f MiB  templated objects %zu\n", phase.c_str(), done, c.rss / 1024.0,
                c.templated);
    std::fflush(stdout);
}

std::string assets_dir() {
    const char* env = std::getenv("CS_ASSETS_DIR");
    return env && *env ? env : CS_SOURCE_ASSETS_DIR;
}

void frames(cs::GameApp& app, int n) {
    for (int i = 0; i < n; ++i) app.step_frame();
}

void build_levels(cs::GameApp& app, int builds) {
    std::ostringstream sink;
    app.driver().execute("build-level 1", sink);  // creates the level builder when the scene has none
    app.step_frame();
    const auto& levels = UI_Config::levelConfig.levels;
    for (int i = 1; i <= builds; ++i) {
        TM_Game::instance->OnCreateLevel(levels[static_cast<size_t>(i) % levels.size()].level);
        app.step_frame();
        if (i % 500 == 0 || i == builds) checkpoint("builds", i);
    }
}

// A few turns, lifts and drops through the driver, as a player's hand: a turn, a model in view, then
// another box in view (the driver refuses taps on objects that are hidden, which are skipped).
bool try_tap(cs::GameApp& app, const std::string& line) {
    std::ostringstream sink;
    try {
        app.driver().execute(line, sink);
        ++g_taps;
        return true;
    } catch (const eng::DriverError& e) {
        if (std::getenv("CS_SOAK_DEBUG")) std::printf("refused: %s\n", e.what());
        ++g_refused;
        return false;
    }
}

void play_hand(cs::GameApp& app, int moves) {
    for (int m = 0; m < moves && TM_Game::instance; ++m) {
        try_tap(app, m % 2 ? "drag 150 500 400 500 24" : "drag 400 500 150 500 24");  // turn the cabinet
        frames(app, 5);
        const int boxes = static_cast<int>(TM_Game::instance->boxList.size());
        const int first = boxes ? eng::random().range(0, boxes) : 0;
        int from = -1;
        for (int k = 0; k < boxes && from < 0; ++k) {
            const int b = (first + k) % boxes;
            TM_Box* box = TM_Game::instance->BoxAt(b);
            for (int s = 0; box && !box->isComplete && s < box->boxCapacity && from < 0; ++s)
                if (box->ModelAt(s) &&
                    try_tap(app, "tap-model " + std::to_string(b) + " " + std::to_string(s)))
                    from = b;
        }
        if (from < 0) return;
        frames(app, 10);
        bool dropped = false;
        for (int k = 1; k <= boxes && !dropped; ++k)
            dropped = try_tap(app, "tap-box " + std::to_string((from + k) % boxes));
        frames(app, 15);
    }
}

// Back to the main screen: every other panel closed (the top bar stays with the main screen).
void close_panels() {
    for (int id = 0; id < kUIIDSlots; ++id) {
        const auto ui = static_cast<UIID>(id);
        if (ui != UIID::UI_Main && ui != UIID::UI_Top && UIManager::GetUi(ui)) UIManager::CloseUIByID(ui);
    }
    UIManager::OpenUI(UIID::UI_Main);
}

void play_levels(cs::GameApp& app, int plays) {
    const auto& levels = UI_Config::levelConfig.levels;
    for (int i = 1; i <= plays; ++i) {
        const int level = levels[static_cast<size_t>(i) % levels.size()].level;
        UserData::SetRecentLevel(level);
        UserData::SetPower(StaticData::maxPower);
        close_panels();
        frames(app, 30);
        try_tap(app, "click UI_Main/m_StartGame_Btn_Obj");  // one power and a 1 s fly-in to the play panel
        frames(app, 90);
        play_hand(app, 6);
        if (UI_Play::instance) UI_Play::instance->OnClick_Next_Btn();  // the skip: the same win path
        g_wins += UserData::GetRecentLevel() == level + 1;
        frames(app, 240);  // the win turn, the banked gold, the win screen or the rank list
        if (i % 50 == 0 || i == plays) checkpoint("plays", i);
    }
    close_panels();
    frames(app, 30);
}

}  // namespace

int main(int argc, char** argv) {
    int builds = 2000, plays = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--builds")) builds = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--plays")) plays = std::atoi(argv[i + 1]);
    }
    int warnings = 0, errors = 0;
    eng::set_log_sink([&](eng::LogLevel level, std::string_view) {
        warnings += level == eng::LogLevel::Warning;
        errors += level == eng::LogLevel::Error;
    });
    std::string pattern = (fs::temp_directory_path() / "cs-soak-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 2;
    const fs::path dir = pattern;
    const fs::path script = dir / "soak.script";
    std::ofstream(script) << "soak\nquit\n";

    cs::GameApp app(cs::HeadlessRun((dir / "data").string(), assets_dir(), script.string(), 540, 960));
    app.driver().add_command("soak", "", "build and play levels for the session, reporting memory",
                             [&](const eng::Driver::Args&, std::ostream&) {
                                 frames(app, 180);  // loading panel to the main screen
                                 std::ostringstream sink;
                                 try {
                                     app.driver().execute("ads consent decline",
                                                          sink);  // a first start shows the consent form
                                 } catch (const eng::DriverError&) {
                                 }
                                 frames(app, 2);
                                 checkpoint("start", 0);
                                 build_levels(app, builds);
                                 play_levels(app, plays);
                                 checkpoint("end", builds + plays);
                             });
    const int code = app.run();
    fs::remove_all(dir);
    if (g_points.size() >= 2) {
        const long start = g_points.front().rss, end = g_points.back().rss;
        std::printf("\nresident memory: start %.1f MiB, end %.1f MiB, growth %.1f MiB (%.1f KiB per level)\n",
                    start / 1024.0, end / 1024.0, (end - start) / 1024.0,
                    static_cast<double>(end - start) / std::max(1, builds + plays));
    }
    std::printf("played: %d taps taken, %d refused, %d of %d levels won\n", g_taps, g_refused, g_wins, plays);
    std::printf("log: %d warning(s), %d error(s); exit %d\n", warnings, errors, code);
    return code;
}
