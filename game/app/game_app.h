#pragma once
// The game process: options, the preferences store, the window or headless loop, the renderer and the
// automation driver. start_game() builds a fresh engine context (engine/core/context.h) and the game scene
// in it; stop_game() tears both down, so that `restart` (and tests) run the game again on the same data
// directory with nothing left of the run before.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/app/options.h"

namespace eng {
class AnalyticsSdks;
class ContextScope;
class Driver;
class InstanceLock;
class MeshCache;
class OffscreenContext;
class PrefsStore;
class Renderer;
class Window;
}  // namespace eng

namespace cs {

class GameApp {
public:
    explicit GameApp(Options options);
    ~GameApp();

    // Runs the whole program (window, headless script, or validator); returns the exit code.
    int run();

    // Game lifetime, used by run() and by the driver's restart.
    bool start_game(std::string* error);
    void stop_game();
    // One frame: window events, the game's frame, drawing. The whole per-frame work of every platform
    // loop (window, driver, browser); pacing is the caller's.
    void step_frame();
    // Draws the current frame into the off-screen target made by the first screenshot (headless frames
    // are otherwise drawn only for screenshots); true when drawn, false when unchanged or no target.
    bool draw_offscreen() { return offscreen_ && render(); }
    // The window's loop for SECONDS (or until quit): frames paced to the display, in real time.
    void run_paced(double seconds);

    eng::PrefsStore* prefs() const { return prefs_.get(); }
    eng::AnalyticsSdks& analytics() { return *analytics_; }
    bool has_analytics() const { return analytics_ != nullptr; }  // made by run()
    eng::Renderer* renderer() const { return renderer_.get(); }   // null before run()
    eng::MeshCache* mesh_cache() const {
        return mesh_cache_.get();
    }  // the renderer's meshes; null before run()
    eng::Driver& driver() { return *driver_; }
    int frames_drawn() const { return frames_drawn_; }  // frames actually drawn so far
    const Options& options() const { return options_; }
    // While on, window frames run at the fixed 1/60 s step (the browser's driver lines use it).
    void set_fixed_step(bool on) { fixed_step_ = on; }
    // While on, the screen's safe insets are the driver's, not the window's.
    void set_safe_area_forced(bool on) { safe_area_forced_ = on; }
    // Writes a PNG of the current frame (window, or an off-screen context made on first use).
    bool screenshot(const std::string& path, std::string* error);

private:
    int run_script();
    int run_window();
    bool render();  // true when the frame was drawn (not skipped as unchanged)
    void set_renderer(std::unique_ptr<eng::Renderer> renderer);
    bool ensure_offscreen(std::string* error);
    // Tells the player, through the prompt panel, when saving starts failing or works again, and once
    // about a damaged save that lost rows.
    void show_save_notices();
    // Between two script commands: hands what the command changed to the store's writer, so a change
    // is saved even when no frame follows (a headless game waiting for its next line).
    void save_after_command();
    // After a stop signal: says on stderr what was saved and returns 128 + the signal.
    int exit_for_stop_signal(int signal) const;

    Options options_;
    std::unique_ptr<eng::ContextScope> context_;  // the running game's engine context
    std::unique_ptr<eng::PrefsStore> prefs_;
    std::unique_ptr<eng::AnalyticsSdks> analytics_;  // lives across restarts so no event is lost
    std::unique_ptr<eng::Window> window_;
    std::unique_ptr<eng::OffscreenContext> offscreen_;
    std::unique_ptr<eng::Renderer> renderer_;
    std::unique_ptr<eng::MeshCache> mesh_cache_;  // GPU meshes of renderer_
    std::unique_ptr<eng::Driver> driver_;
    std::unique_ptr<eng::InstanceLock> instance_lock_;  // one game per data folder, for the process's life
    std::vector<int> save_notices_;                     // prompt messages waiting to be shown
    bool save_failing_shown_ = false;
    size_t unsaved_at_stop_ = 0;  // changes the store could not save when a game stopped (restarts add up)
    bool game_running_ = false;
    bool fixed_step_ = false;
    bool safe_area_forced_ = false;
    double last_frame_time_ = 0;
    int frames_drawn_ = 0;
    bool paced_ = false;  // inside run_paced: real frame times even under a script  // frames actually drawn
                          // (unchanged ones are skipped)
};

}  // namespace cs
