/*
 * Adds the app's own commands and state fields to the driver, then lets the monetisation, gameplay
 * and interface code add theirs to the same driver. Commands act on the running game or print what
 * it has gathered, and state fields are callbacks that read their values when asked. A command
 * that cannot do its work throws a DriverError.
 */
#include "game/app/app_driver.h"

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/clip_loader.h"
#include "engine/core/app.h"
#include "engine/core/input.h"
#include "engine/driver/driver.h"
#include "engine/platform/analytics_sdk.h"
#include "game/app/game_app.h"
#include "game/data/ui_config.h"
#include "game/gameplay/gameplay_driver.h"
#include "game/monetisation/ads_driver.h"
#include "game/services/services_runtime.h"
#include "game/ui/ui_driver.h"

namespace cs {

// The GameApp constructor calls this before any game has started, so the callbacks look up what
// they need when they run. They hold the app by reference and stay registered across a restart,
// which keeps the same driver.
void RegisterAppDriverCommands(GameApp& app) {
    eng::Driver& d = app.driver();
    d.add_command("screenshot", "FILE", "write a PNG of the frame to FILE (headless runs draw off-screen)",
                  [&app](const eng::Driver::Args& a, std::ostream&) {
                      std::string error;
                      if (!app.screenshot(a[0], &error)) throw eng::DriverError(error);
                  });
    d.add_command("events", "", "print the analytics events reported since the last call, a line each",
                  [&app](const eng::Driver::Args&, std::ostream& out) {
                      // GameApp::run makes the analytics after registration; without them the
                      // command prints nothing and still succeeds.
                      if (!app.has_analytics()) return;
                      for (const auto& line : app.analytics().take_events()) out << line << '\n';
                  });
    d.add_command("haptics", "", "print the vibrations felt since the last call as one JSON line",
                  [](const eng::Driver::Args&, std::ostream& out) { out << TakeHapticsLine() << '\n'; });
    d.add_command("sounds", "", "print the sounds played since the last call as one JSON line",
                  [](const eng::Driver::Args&, std::ostream& out) { out << TakeSoundsLine() << '\n'; });
    d.add_command("clips-pending", "", "print how many sounds and music clips are still being made",
                  [](const eng::Driver::Args&, std::ostream& out) { out << eng::clips_pending() << '\n'; });
    d.add_command(
        "safe-area", "L|off [T] [R] [B]",
        "keep the interface clear of L, T, R, B pixels at the left, top, right and bottom edges (a "
        "notch, the home indicator); off: the window's own",
        [&app](const eng::Driver::Args& a, std::ostream&) {
            if (a.size() == 1 && a[0] == "off") {
                app.set_safe_area_forced(false);
                return;
            }
            if (a.size() != 4) throw eng::DriverError("safe-area takes L T R B, or off");
            glm::vec4 insets;
            for (int i = 0; i < 4; ++i) {
                const double v = eng::Driver::to_double(a[i], "an inset");
                // Written as a negation so that NaN, which fails every comparison, is refused too;
                // 0 and 100000 pass, -1 does not. Nothing is applied until all four values pass,
                // so a refused line leaves the old insets.
                if (!(v >= 0 && v <= 100000))
                    throw eng::DriverError("safe-area: inset '" + a[i] + "' is not within 0..100000");
                insets[i] = float(v);
            }
            eng::screen().safe_insets = insets;
            // Without this flag, step_frame would overwrite the insets with the window's own on
            // the next unpaused or paused frame.
            app.set_safe_area_forced(true);
        });
    // Counts redrawn pictures, not game steps: an unchanged frame adds nothing, and headless steps
    // draw nothing until a screenshot.
    d.add_state("frames_drawn", [&app] { return app.frames_drawn(); });
    d.add_state("services", [] { return ServicesState(); });
    // False, not a failure, while no UI_Config exists.
    d.add_state("loaded", [] { return UI_Config::Instance && UI_Config::Instance->IsLoadedDone(); });
    d.add_state("stageCache", [] {
        const StageCache& c = UI_Config::stageCache;
        return nlohmann::json{
            {"modeid", c.modeid}, {"stageid", c.stageid}, {"star", c.star}, {"subTime", c.subTime}};
    });
#ifdef __EMSCRIPTEN__
    // The page's tests read the application pause (the page hidden) from `state`.
    d.add_state("paused", [] { return eng::app().paused(); });
#endif

    RegisterMonetisationDriverCommands(d);
    RegisterGameplayDriverCommands(d, StartLevelOnPlayScreen);
    RegisterUiDriverCommands(d);
}

}  // namespace cs
