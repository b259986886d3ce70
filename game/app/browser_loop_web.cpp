#include "game/app/browser_loop.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/audio/clip_loader.h"
#include "engine/core/app.h"
#include "engine/driver/driver.h"
#include "engine/render/renderer.h"
#include "game/app/game_app.h"
#include "game/data/ui_config.h"
#include "game/gameplay/game_manager.h"

namespace cs {
namespace {

// Synthesis per frame for the clips still to be made (the browser has no threads): about 20 ms of slices
// after each frame, so no frame waits for a whole clip and the music is ready within seconds.
constexpr double kClipSecondsPerFrame = 0.02;
constexpr double kMaxSceneRatio = 2;

GameApp* g_app = nullptr;
int g_lines = 0;
std::string g_reply;  // the last cs_web_run answer; valid until the next call
std::string g_text;   // the last cs_web_text answer
bool g_level_running = false;

// The page keeps the screen awake while a level runs (not paused, not on a result or pause panel).
void tell_level_running() {
    const bool running = GameManager::State() == GameState::Playing && !eng::app().paused();
    if (running == g_level_running) return;
    g_level_running = running;
    EM_ASM(
        {
            if (Module.csLevelRunning) Module.csLevelRunning(!!$0);
        },
        running);
}

void frame() {
    if (g_app->driver().quit_requested()) {
        emscripten_cancel_main_loop();
        g_app->stop_game();
        EM_ASM({
            if (Module.csOnQuit) Module.csOnQuit();
        });
        return;
    }
    // The 3D scene at a device pixel ratio of at most 2 (a ratio-3 phone would pay 2.25 times the fill for
    // a difference hard to see); the interface keeps the full ratio, so its text stays sharp.
    if (eng::Renderer* r = g_app->renderer())
        r->set_scene_scale(float(std::min(1.0, kMaxSceneRatio / emscripten_get_device_pixel_ratio())));
    g_app->step_frame();
    tell_level_running();
    // Clips still to be synthesised are worked on after the frame is shown.
    if (eng::clips_pending() > 0)
        emscripten_async_call([](void*) { eng::make_clips_for(kClipSecondsPerFrame); }, nullptr, 0);
}

}  // namespace

int RunInBrowser(GameApp& app) {
    g_app = &app;
    EM_ASM({
        if (Module.csOnStarted) Module.csOnStarted();
    });
    emscripten_set_main_loop(frame, 0, true);
    return 0;
}

}  // namespace cs

// One driver line; the answer starts with '0' (then the printed text) or '1' (then the error line).
extern "C" EMSCRIPTEN_KEEPALIVE const char* cs_web_run(const char* line) {
    using namespace cs;
    ++g_lines;
    std::ostringstream out;
    if (!g_app) {
        g_reply = "1line " + std::to_string(g_lines) + ": the game has not started";
        return g_reply.c_str();
    }
    g_app->set_fixed_step(true);
    try {
        g_app->driver().execute(line, out);
        g_reply = "0" + out.str();
    } catch (const std::exception& e) {
        g_reply = "1line " + std::to_string(g_lines) + ": " + e.what();
    }
    g_app->set_fixed_step(false);
    return g_reply.c_str();
}

// A text of the game's language by key ("" when the game has not loaded its language, or no such key):
// the page's own cards speak the player's language.
extern "C" EMSCRIPTEN_KEEPALIVE const char* cs_web_text(const char* key) {
    cs::g_text.clear();
    if (UI_Config::Instance && UI_Config::Instance->IsLoadedDone()) {
        const auto& table = UI_Config::Instance->langtxt;
        if (auto it = table.find(key); it != table.end()) cs::g_text = it->second;
    }
    return cs::g_text.c_str();
}
