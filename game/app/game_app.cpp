#include "game/app/game_app.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>

#include "engine/assets/resources.h"
#include "engine/audio/clip_loader.h"
#include "engine/core/app.h"
#include "engine/core/clock.h"
#include "engine/core/context.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/stop_signal.h"
#include "engine/core/time.h"
#include "engine/fx/particles.h"
#include "engine/platform/ads_sdk.h"
#include "engine/platform/analytics_sdk.h"
#include "engine/platform/consent_sdk.h"
#include "engine/platform/gl_context.h"
#include "engine/platform/settings.h"
#include "engine/platform/window.h"
#include "engine/prefs/instance_lock.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_cache.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui.h"
#include "game/app/app_driver.h"
#include "game/app/game_scene.h"
#include "game/data/ui_config.h"
#include "game/monetisation/game_advert.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/browser.h"
#include "game/app/browser_loop.h"
#endif
#include "engine/driver/driver.h"
#include "game/services/game_services.h"
#include "game/services/services_runtime.h"
#include "game/ui/ui_manager.h"

namespace cs {
namespace {

// Prompt messages "txt_prompt_info_<n>" about saving.
constexpr int kPromptCannotSave = 6;
constexpr int kPromptSavedAgain = 7;
constexpr int kPromptSaveDamaged = 8;

double now_seconds() {
    return eng::steady_seconds();
}

}  // namespace

GameApp::GameApp(Options options) : options_(std::move(options)) {
    eng::Driver::Host host;
    host.step_frame = [this] { step_frame(); };
    host.restart = [this] {
        stop_game();
        std::string error;
        if (!start_game(&error)) throw eng::DriverError("restart failed: " + error);
    };
    host.prefs = [this] { return prefs_.get(); };
    host.after_command = [this] { save_after_command(); };
    driver_ = std::make_unique<eng::Driver>(std::move(host));
    driver_->set_keep_going(options_.keep_going);
    RegisterAppDriverCommands(*this);
}

GameApp::~GameApp() {
    stop_game();
    eng::ui::release_renderer();
    mesh_cache_.reset();
    renderer_.reset();
    offscreen_.reset();
    window_.reset();
}

bool GameApp::start_game(std::string* error) {
    if (!options_.assets_dir.empty()) eng::Resources::set_root(options_.assets_dir);
    // A fresh context: the run's scene, frame loop, time, input, tweens, interface events and template
    // origins. The clock, the screen and the caches are the process's and carry over.
    context_ = std::make_unique<eng::ContextScope>();
    eng::app().headless = options_.headless;
    eng::random().seed(options_.run_seed);  // --seed, or the clock and the process
    if (options_.clock && !eng::clock().is_set()) eng::clock().set(*options_.clock);
    if (options_.headless || !window_) {
        eng::screen().width = options_.screen_width;
        eng::screen().height = options_.screen_height;
    }

    // The preferences store lives in the data directory; it is flushed on pause and on quit.
    prefs_ = std::make_unique<eng::PrefsStore>();
    std::string report;
    const std::filesystem::path file = std::filesystem::path(options_.data_dir) / "prefs.db";
    eng::PrefsOptions prefs_options;
    prefs_options.writer_thread = options_.prefs_writer_thread;
    prefs_options.on_commit = options_.prefs_on_commit;
    if (!prefs_->open(file, &report, prefs_options)) {
        *error = "cannot open the preferences store " + file.string() + (report.empty() ? "" : ": " + report);
        return false;
    }
    save_notices_.clear();
    save_failing_shown_ = false;
    const eng::PrefsOpenNotes& notes = prefs_->open_notes();
    if (notes.damaged && (notes.salvaged == 0 || !notes.lost_keys.empty() || !notes.lost_range.empty()))
        save_notices_.push_back(kPromptSaveDamaged);
    eng::app().add_hook(eng::Phase::EndFrame, [this] {
        prefs_->end_frame();
        show_save_notices();
    });
    eng::app().add_pause_listener([this](bool paused) {
        if (paused) prefs_->flush();
    });

    StartServicesAudio(options_.headless ? eng::AudioOutput::Headless : eng::AudioOutput::Windowed);
    if (!BuildGameScene(*this, error)) return false;
    game_running_ = true;
    return true;
}

void GameApp::stop_game() {
    if (!game_running_ && !prefs_ && !context_) return;
    if (context_) {
        // The objects go first, while the simulated SDKs, the mixer and the store they report to are
        // open; the mixer then takes its hooks off the run's app; the context goes last, with what the
        // scene builder made for the run (the SDKs unhook themselves there).
        eng::scene().clear();
        StopServicesAudio();
        context_.reset();
    }
    if (prefs_) {
        prefs_->flush();
        if (prefs_->save_status().failing) unsaved_at_stop_ += prefs_->save_status().unsaved_keys.size();
    }
    prefs_.reset();  // logs what could not be saved
    game_running_ = false;
}

void GameApp::show_save_notices() {
    const bool failing =
        prefs_->save_status().failing || (options_.storage_failing && options_.storage_failing());
    if (failing != save_failing_shown_) {
        save_failing_shown_ = failing;
        save_notices_.push_back(failing ? kPromptCannotSave : kPromptSavedAgain);
    }
    if (save_notices_.empty() || !UIManager::Instance) return;
    // After the loading panel, one message at a time.
    for (UIID busy : {UIID::UI_Loading, UIID::UI_Prompt})
        if (eng::GameObject* panel = UIManager::GetUi(busy); panel && panel->active_in_hierarchy()) return;
    if (!UI_Config::Instance || !UI_Config::Instance->IsLoadedDone()) return;
    // Not under the consent form or a full-screen advert (when they are drawn), where it would be hidden.
    if (const GameAdvert* ads = GameAdvert::instance;
        ads && ads->views && (ads->isShowingAd || (ads->consent && ads->consent->form_visible())))
        return;
    GameServices::Current().ShowPrompt(save_notices_.front());
    save_notices_.erase(save_notices_.begin());
}

void GameApp::step_frame() {
    if (window_) {
        window_->poll_events();
        for (const auto& e : window_->pointer_events()) eng::input().queue(e);
        const glm::ivec2 fb = window_->framebuffer_size();
        eng::screen().width = fb.x;
        eng::screen().height = fb.y;
        if (!safe_area_forced_) eng::screen().safe_insets = window_->safe_insets();
        // Paused (the window unfocused or iconified), as on a phone in the background: no game frame,
        // so the level timer, a freeze and the fixed steps stand still. A picture the window lost is put
        // back as it was; the first frame after the resume is a normal one.
        if (eng::app().paused()) {
            last_frame_time_ = 0;
            if (window_->take_damage()) {
                renderer_->invalidate();
                if (render()) window_->swap_buffers();
            }
            if (window_->close_requested()) driver_->execute("quit", std::cout);
            return;
        }
        const double t = now_seconds();
        const double dt = last_frame_time_ > 0 ? t - last_frame_time_ : 1.0 / 60;
        last_frame_time_ = t;
        // A script in the window, or a driver line in the browser, runs at the fixed 1/60 s step, so
        // runs are repeatable.
        eng::app().frame((options_.script.empty() || paced_) && !fixed_step_ ? dt : 1.0 / 60);
        if (window_->take_damage()) renderer_->invalidate();
        // An unchanged frame is neither drawn nor swapped: the window keeps showing the last one.
        if (render()) window_->swap_buffers();
        if (window_->close_requested()) driver_->execute("quit", std::cout);
        return;
    }
    // Headless: nothing is drawn until a screenshot asks for its frame. Paused, a frame's time passes on
    // the wall clock only: the game does not run.
    if (eng::app().paused()) {
        eng::clock().tick(1.0 / 60);
        return;
    }
    eng::app().frame(1.0 / 60);
}

bool GameApp::render() {
    if (!renderer_) return false;
    const int w = eng::screen().width, h = eng::screen().height;
    eng::Camera* cam = eng::Camera::main();
    renderer_->begin_frame(w, h, cam ? cam->clear_color : glm::vec4(0.1f, 0.1f, 0.12f, 1));
    RenderGameFrame(*renderer_, *mesh_cache_, w, h);
    renderer_->end_frame();
    const bool drawn = renderer_->frame_stats().redrawn;
    frames_drawn_ += drawn ? 1 : 0;
    return drawn;
}

bool GameApp::ensure_offscreen(std::string* error) {
    if (offscreen_) return true;
    offscreen_ = eng::OffscreenContext::create(eng::screen().width, eng::screen().height, error);
    if (!offscreen_) return false;
    auto gl = eng::create_gl_renderer(error);
    if (!gl) {
        offscreen_.reset();
        return false;
    }
    gl->set_target_framebuffer(offscreen_->framebuffer());
    gl->set_skip_unchanged(true);  // the off-screen target keeps its picture between frames
    set_renderer(std::move(gl));
    return true;
}

void GameApp::set_renderer(std::unique_ptr<eng::Renderer> renderer) {
    eng::ui::release_renderer();
    mesh_cache_.reset();
    renderer_ = std::move(renderer);
    if (renderer_) mesh_cache_ = std::make_unique<eng::MeshCache>(*renderer_);
}

bool GameApp::screenshot(const std::string& path, std::string* error) {
    if (window_) {
        const glm::ivec2 fb = window_->framebuffer_size();
        renderer_->invalidate();  // after a swap the back buffer's contents are undefined
        render();
        std::vector<uint8_t> px = renderer_->read_pixels(0, 0, fb.x, fb.y);
        return eng::write_png(path, fb.x, fb.y, px.data(), true, error);
    }
    if (!ensure_offscreen(error)) {
        *error = "screenshot needs an off-screen GL context: " + *error;
        return false;
    }
    if (offscreen_->width() != eng::screen().width || offscreen_->height() != eng::screen().height) {
        // The resize makes a new framebuffer: draw into it, not into the one deleted.
        offscreen_->resize(eng::screen().width, eng::screen().height);
        renderer_->set_target_framebuffer(offscreen_->framebuffer());
        renderer_->invalidate();
    }
    render();
    return offscreen_->screenshot(path, error);
}

void GameApp::save_after_command() {
    if (prefs_) prefs_->end_frame();
}

int GameApp::exit_for_stop_signal(int signal) const {
    std::cerr << "cabinet-sort: " << eng::signal_name(signal) << ": ";
    if (unsaved_at_stop_ > 0)
        std::cerr << unsaved_at_stop_ << " unsaved change" << (unsaved_at_stop_ == 1 ? "" : "s")
                  << " could not be saved";
    else
        std::cerr << "progress saved";
    std::cerr << "; the game ends" << std::endl;
    return 128 + signal;
}

int GameApp::run_script() {
    if (options_.script == "-") {
        // Standard input read so that a stop signal wakes the wait for the next line.
        eng::StopAwareInput buffer(0);
        std::istream in(&buffer);
        return driver_->run(in, std::cout, std::cerr);
    }
    std::error_code ec;
    if (std::filesystem::is_directory(options_.script, ec)) {
        std::cerr << "cabinet-sort: cannot read script " << options_.script << ": it is a directory\n";
        return 1;
    }
    std::ifstream in(options_.script);
    if (!in) {
        std::cerr << "cabinet-sort: cannot read script " << options_.script << ": " << std::strerror(errno)
                  << "\n";
        return 1;
    }
    return driver_->run(in, std::cout, std::cerr);
}

int GameApp::run_window() {
#ifdef __EMSCRIPTEN__
    return RunInBrowser(*this);  // the page calls each frame; this never returns
#endif
    run_paced(std::numeric_limits<double>::infinity());
    return 0;
}

void GameApp::run_paced(double seconds) {
    if (!window_) return;
    // One frame per refresh of the display at most; the rest of each period is slept away. Once the
    // picture has not changed for half a second it is at rest: the game then looks ten times a second
    // (a countdown's tick still shows within a tenth of a second) until input comes or two frames in a
    // row change (an animation). Frames take real time, even under a script, so the game's clock and
    // fixed steps stay exact.
    const double period = 1.0 / window_->refresh_rate(), resting_period = 0.1;
    const int rest_after = static_cast<int>(window_->refresh_rate() / 2);
    const double end = now_seconds() + seconds;
    paced_ = true;
    last_frame_time_ = 0;
    int unchanged = 0;  // frames in a row that drew nothing
    bool resting = false, drew_last = false;
    while (!driver_->quit_requested() && eng::stop_signal() == 0 && now_seconds() < end) {
        const double start = now_seconds();
        const int drawn = frames_drawn_;
        step_frame();
        const bool drew = frames_drawn_ != drawn;
        if (drew && drew_last) resting = false;
        unchanged = drew ? 0 : unchanged + 1;
        if (unchanged >= rest_after) resting = true;
        drew_last = drew;
        if (eng::app().paused()) {
            // Nothing runs until the window is back (or input, a lost picture, a close request comes).
            window_->wait_until(end, true);
            resting = false;
            continue;
        }
        if (window_->wait_until(std::min(start + (resting ? resting_period : period), end), resting))
            resting = false;  // input: the player is back
    }
    paced_ = false;
}

int GameApp::run() {
    // Clips missing from the disk cache are synthesised on a worker, so the first frame does not wait
    // (in the browser, which has no threads, one clip between two frames).
#ifdef __EMSCRIPTEN__
    eng::set_clip_loading(eng::ClipLoading::Stepped);
#else
    eng::set_clip_loading(eng::ClipLoading::Background);
#endif
    {
        // Settings: the shipped file, overridden key by key from the data directory. A broken file
        // (file, line, column) or a value out of its range stops the start, as a broken table does.
        std::string error;
        if (!eng::settings().load(eng::Settings::shipped_file(eng::Resources::root()), options_.data_dir,
                                  &error)) {
            return 1;  // logged with its file, line and column
        }
        const std::vector<std::string> problems = eng::check_ad_settings(eng::settings());
        for (const std::string& p : problems)
            std::cerr << "cabinet-sort: settings ("
                      << eng::Settings::shipped_file(eng::Resources::root()).string()
                      << (options_.data_dir.empty() ? "" : " with its override in " + options_.data_dir)
                      << "): " << p << "\n";
        if (!problems.empty()) return 1;
    }
    // Less motion: bursts and confetti stay off, by the settings or the browser's device preference.
    bool reduced_motion = eng::settings().get_bool("motion.reduced", false);
#ifdef __EMSCRIPTEN__
    reduced_motion = reduced_motion || eng::browser::prefers_reduced_motion();
#endif
    eng::fx::set_reduced_motion(reduced_motion);
    analytics_ = std::make_unique<eng::AnalyticsSdks>(options_.data_dir);
    if (!options_.headless) {
        std::string error;
        window_ = eng::Window::create(eng::WindowConfig{}, &error);
        if (!window_) {
            std::cerr << "cabinet-sort: " << error << "\n"
                      << "  With no display, run under Xvfb (Debian package xvfb): xvfb-run -s \"-screen 0 "
                         "1080x1920x24\" ./run.sh\n"
                      << "  or headless: ./run.sh --headless --data-dir DIR --script FILE\n";
            return 1;
        }
        set_renderer(eng::create_gl_renderer(&error));
        if (!renderer_) {
            std::cerr << "cabinet-sort: " << error << "\n";
            return 1;
        }
        renderer_->set_skip_unchanged(true);
        window_->set_pause_callback([](bool paused) { eng::app().set_paused(paused); });
        const glm::ivec2 fb = window_->framebuffer_size();
        eng::screen().width = fb.x;
        eng::screen().height = fb.y;
    } else {
        set_renderer(eng::create_headless_renderer());
    }
    std::string error;
    instance_lock_ = std::make_unique<eng::InstanceLock>();
    if (!options_.data_dir.empty() && !instance_lock_->acquire(options_.data_dir, &error)) {
        std::cerr << "cabinet-sort: " << error << "\n";
        return 1;
    }
    if (!start_game(&error)) {
        std::cerr << "cabinet-sort: " << error << "\n";
        return 1;
    }
    int code = !options_.script.empty() ? run_script() : options_.headless ? 0 : run_window();
    stop_game();
    if (const int signal = eng::stop_signal(); signal != 0) return exit_for_stop_signal(signal);
    if (unsaved_at_stop_ > 0 && options_.headless) {
        std::cerr << "cabinet-sort: quit with " << unsaved_at_stop_ << " unsaved change"
                  << (unsaved_at_stop_ == 1 ? "" : "s") << ": progress was not saved\n";
        if (code == 0) code = 1;
    }
    return code;
}

}  // namespace cs
