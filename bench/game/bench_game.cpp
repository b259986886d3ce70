// Game benchmarks: what a player feels, measured on the real game in headless mode (fixed 1/60 s steps).
//
//   bench_game [--quick]
//
// 1. Start-up: every run is a child process (this program with --start-child DIR), so no table, template
//    or cache survives from an earlier run. Timed from GameApp construction to the first frame where the
//    main screen is active; when the scene has no panel manager yet, to the first frame after the tables
//    are loaded. Fresh data directory (first launch) and the directory an earlier run left (returning).
// 2. Level builds: every level of the table built into one builder, clearing the previous cabinet, a few
//    rounds; the build call alone and the frame after it (the old cabinet's destruction, the new one's
//    start-up).
// 3. Logic frames on the largest level (most boxes, then most models): no rendering, with cabinet turns
//    and pick/drop taps queued as pointer events; through the play panel when one can be opened.
// 4. Rendered frames of the same level at 540x960 in an off-screen GL context: the game's frame plus the
//    game's drawing, synchronised with a one-pixel read so the GPU's work is in the figure.
//
// Figures are medians and tails of wall time; nothing is asserted. The whole run stays well under two
// minutes (--quick for a short smoke run).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>

#include <GLES3/gl3.h>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/platform/gl_context.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_cache.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui.h"
#include "game/app/game_app.h"
#include "game/app/game_scene.h"
#include "game/app/options.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"
#include "game/gameplay/tm_board.h"
#include "game/gameplay/tm_box.h"
#include "game/gameplay/tm_game.h"
#include "game/gameplay/tm_model.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_play.h"
#include "tools/driver/driver.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 540, kHeight = 960;
constexpr int kReadyFrameCap = 600;  // 10 s of game time; past it the start-up counts as not reached

double now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// ---- Figures ----

struct Summary {
    size_t n = 0;
    double median = 0, p95 = 0, p99 = 0, worst = 0, mean = 0;
};

// Nearest-rank percentile of a sorted list.
double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

Summary summarize(std::vector<double> v) {
    Summary s;
    s.n = v.size();
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    s.median = v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
    s.p95 = percentile(v, 95);
    s.p99 = percentile(v, 99);
    s.worst = v.back();
    double sum = 0;
    for (double x : v) sum += x;
    s.mean = sum / static_cast<double>(v.size());
    return s;
}

std::string fmt(double v, int decimals = 3) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// One row of the printed table.
struct Row {
    std::string section, measure, value;
};
std::vector<Row> g_rows;

void row(const std::string& section, const std::string& measure, const std::string& value) {
    g_rows.push_back({section, measure, value});
}

void summary_rows(const std::string& section, const std::string& what, const Summary& s, bool tail99) {
    row(section, what + " median", fmt(s.median) + " ms");
    row(section, what + (tail99 ? " p99" : " p95"), fmt(tail99 ? s.p99 : s.p95) + " ms");
    if (tail99) row(section, what + " worst", fmt(s.worst) + " ms");
}

void print_table() {
    size_t w0 = 7, w1 = 7;
    for (const Row& r : g_rows) {
        w0 = std::max(w0, r.section.size());
        w1 = std::max(w1, r.measure.size());
    }
    std::string last;
    std::printf("\n%-*s  %-*s  %s\n", static_cast<int>(w0), "section", static_cast<int>(w1), "measure",
                "value");
    std::printf("%s\n", std::string(w0 + w1 + 16, '-').c_str());
    for (const Row& r : g_rows) {
        std::printf("%-*s  %-*s  %s\n", static_cast<int>(w0), r.section == last ? "" : r.section.c_str(),
                    static_cast<int>(w1), r.measure.c_str(), r.value.c_str());
        last = r.section;
    }
}

// ---- Process plumbing ----

std::string assets_dir() {
    const char* env = std::getenv("CS_ASSETS_DIR");
    return env && *env ? env : CS_SOURCE_ASSETS_DIR;
}

fs::path make_temp_dir(const std::string& tag) {
    std::string pattern = (fs::temp_directory_path() / ("cs-bench-" + tag + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    return pattern;
}

// A script file of driver lines, next to nothing the game reads.
fs::path write_script(const fs::path& dir, const std::string& text) {
    const fs::path path = dir / "bench.script";
    std::ofstream(path) << text;
    return path;
}

cs::Options bench_options(const fs::path& data_dir, const fs::path& script) {
    cs::Options o;
    o.headless = true;
    o.data_dir = data_dir.string();
    o.assets_dir = assets_dir();
    o.seed = 1;
    o.screen_width = kWidth;
    o.screen_height = kHeight;
    o.screen_given = true;
    o.device_language = "English";
    o.script = script.string();
    return o;
}

// Log lines are counted and dropped, so the figures carry the cost of making them but not of a terminal.
struct LogCount {
    int warnings = 0, errors = 0;
    std::string first_error;
};
LogCount g_log;

void quiet_logs() {
    eng::set_log_sink([](eng::LogLevel level, std::string_view text) {
        if (level == eng::LogLevel::Warning) ++g_log.warnings;
        if (level == eng::LogLevel::Error) {
            if (g_log.errors++ == 0) g_log.first_error = std::string(text);
        }
    });
}

// ---- Start-up ----

bool main_screen_up() {
    if (!UIManager::Instance) return false;
    eng::GameObject* main = UIManager::Instance->Uis[static_cast<int>(UIID::UI_Main)].get();
    return main && !main->is_destroyed() && main->active_in_hierarchy();
}

bool tables_loaded() {
    return UI_Config::Instance && UI_Config::Instance->IsLoadedDone();
}

// The main screen counts once the scene has a panel manager that can open it.
bool main_screen_expected() {
    return UIManager::Instance && UIManager::Instance->templates[static_cast<int>(UIID::UI_Main)];
}

// Frames stepped until the tables are loaded and, when expected, the main screen is up.
struct Ready {
    int loaded_frame = -1, main_frame = -1;  // -1: not reached
    double loaded_ms = -1, main_ms = -1;     // since t0
};

Ready step_until_ready(cs::GameApp& app, double t0) {
    Ready r;
    const bool want_main = main_screen_expected();
    for (int frame = 1; frame <= kReadyFrameCap; ++frame) {
        app.step_frame();
        if (r.loaded_frame < 0 && tables_loaded()) {
            r.loaded_frame = frame;
            r.loaded_ms = now_ms() - t0;
        }
        if (want_main && main_screen_up()) {
            r.main_frame = frame;
            r.main_ms = now_ms() - t0;
        }
        if (r.loaded_frame > 0 && (!want_main || r.main_frame > 0)) break;
    }
    return r;
}

// Child process: one start-up on `dir`; prints
// "START <loaded ms> <loaded frame> <main expected 0/1> <main ms> <main frame> <exit code>".
int run_start_child(const fs::path& dir) {
    quiet_logs();
    const fs::path scripts = make_temp_dir("script");
    const fs::path script = write_script(scripts, "bench-ready\nquit\n");
    const double t0 = now_ms();
    cs::GameApp app(bench_options(dir, script));
    Ready r;
    bool want_main = false;
    app.driver().add_command("bench-ready", 0, 0, [&](const eng::Driver::Args&, std::ostream&) {
        want_main = main_screen_expected();
        r = step_until_ready(app, t0);
    });
    const int code = app.run();
    fs::remove_all(scripts);
    std::printf("START %.4f %d %d %.4f %d %d\n", r.loaded_ms, r.loaded_frame, want_main ? 1 : 0, r.main_ms,
                r.main_frame, code);
    return code;
}

struct StartRun {
    Ready ready;
    bool want_main = false;
    double process = -1;  // spawn to exit of the child
    bool ok = false;      // the child ran and reached "loaded"
};

StartRun spawn_start(const fs::path& self, const fs::path& dir) {
    StartRun r;
    const std::string cmd = "'" + self.string() + "' --start-child '" + dir.string() + "' 2>/dev/null";
    const double t0 = now_ms();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    const int status = pclose(p);
    r.process = now_ms() - t0;
    const size_t at = out.rfind("START ");
    if (at == std::string::npos) return r;
    std::istringstream line(out.substr(at + 6));
    int code = 1, want = 0;
    line >> r.ready.loaded_ms >> r.ready.loaded_frame >> want >> r.ready.main_ms >> r.ready.main_frame >>
        code;
    r.want_main = want != 0;
    r.ok = status == 0 && code == 0 && r.ready.loaded_frame > 0;
    return r;
}

// Start-up figures of one kind of launch.
struct LaunchSeries {
    std::vector<double> loaded, main, process;
    int main_frame = -1, loaded_frame = -1, failures = 0, main_missed = 0;
    bool want_main = false;

    void add(const StartRun& r) {
        if (!r.ok) {
            ++failures;
            return;
        }
        loaded.push_back(r.ready.loaded_ms);
        loaded_frame = r.ready.loaded_frame;
        process.push_back(r.process);
        want_main = want_main || r.want_main;
        if (r.ready.main_frame > 0) {
            main.push_back(r.ready.main_ms);
            main_frame = r.ready.main_frame;
        } else if (r.want_main) {
            ++main_missed;
        }
    }
};

void launch_rows(const std::string& sec, const std::string& kind, const LaunchSeries& s) {
    row(sec, kind + " runs",
        std::to_string(s.loaded.size()) + (s.failures ? " (" + std::to_string(s.failures) + " failed)" : ""));
    if (!s.main.empty()) {
        summary_rows(sec, kind + " to main screen", summarize(s.main), false);
        row(sec, kind + " main screen at frame",
            std::to_string(s.main_frame) + " (" + fmt(s.main_frame / 60.0, 2) + " s of game time)");
    } else if (s.want_main) {
        row(sec, kind + " to main screen", "not reached in " + std::to_string(kReadyFrameCap) + " frames");
    } else {
        row(sec, kind + " to main screen", "no panel manager in the scene");
    }
    summary_rows(sec, kind + " to tables loaded", summarize(s.loaded), false);
    row(sec, kind + " whole process median", fmt(summarize(s.process).median) + " ms");
}

void bench_start(const fs::path& self, int runs) {
    LaunchSeries fresh, again;
    fs::path kept;  // the first run's directory, reused for the returning-player runs
    std::vector<fs::path> dirs;
    for (int i = 0; i < runs; ++i) {
        const fs::path dir = make_temp_dir("data");
        dirs.push_back(dir);
        if (kept.empty()) kept = dir;
        fresh.add(spawn_start(self, dir));
    }
    for (int i = 0; i < runs; ++i) again.add(spawn_start(self, kept));
    for (const fs::path& d : dirs) fs::remove_all(d);

    const std::string sec = "start-up";
    launch_rows(sec, "first launch", fresh);
    launch_rows(sec, "returning", again);
    const auto ratio = [](const std::vector<double>& a, const std::vector<double>& b) {
        const double m = summarize(b).median;
        return m > 0 && !a.empty() ? fmt(summarize(a).median / m, 2) + "x" : std::string("-");
    };
    row(sec, "returning / first launch (tables loaded)", ratio(again.loaded, fresh.loaded));
    if (!fresh.main.empty())
        row(sec, "returning / first launch (main screen)", ratio(again.main, fresh.main));
}

// ---- Level builds, logic and rendered frames (one game run) ----

struct LevelFigures {
    int level = 0;
    int boxes = 0, models = 0;
    std::vector<double> build, first_frame;
};

int count_models() {
    int n = 0;
    for (int b = 0; b < static_cast<int>(TM_Game::instance->boxList.size()); ++b)
        if (TM_Box* box = TM_Game::instance->BoxAt(b))
            for (int s = 0; s < box->boxCapacity; ++s) n += box->ModelAt(s) ? 1 : 0;
    return n;
}

// The centre of an object's first collider: where a finger aims at it.
eng::vec3 aim_point(eng::GameObject* obj) {
    for (auto* c : obj->get_components_in_children<eng::BoxCollider>())
        return c->transform().transform_point(c->center);
    return obj->transform().position();
}

struct Target {
    eng::vec2 screen{0};
    float depth = 0;
    int box = -1, slot = -1;
};

// Boxes in view, nearest first: with a model to lift (pick) or a free slot (drop).
std::vector<Target> visible_boxes(bool want_model) {
    std::vector<Target> out;
    eng::Camera* cam = eng::Camera::main();
    if (!cam || !TM_Game::instance) return out;
    for (int b = 0; b < static_cast<int>(TM_Game::instance->boxList.size()); ++b) {
        TM_Box* box = TM_Game::instance->BoxAt(b);
        if (!box || box->isComplete) continue;
        int slot = -1;
        for (int s = 0; s < box->boxCapacity && slot < 0; ++s)
            if ((box->ModelAt(s) != nullptr) == want_model) slot = s;
        if (slot < 0) continue;
        eng::GameObject* aim = want_model ? box->ModelAt(slot)->game_object() : box->game_object();
        const eng::vec3 p = cam->world_to_screen(aim_point(aim));
        if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x >= kWidth || p.y >= kHeight) continue;
        out.push_back({{p.x, p.y}, p.z, b, slot});
    }
    std::sort(out.begin(), out.end(), [](const Target& a, const Target& b) { return a.depth < b.depth; });
    return out;
}

// A free board's screen point, if one is in view.
std::optional<eng::vec2> free_board() {
    eng::Camera* cam = eng::Camera::main();
    if (!cam || !TM_Game::instance) return std::nullopt;
    for (TM_Board* board : TM_Game::instance->Boards()) {
        if (board->isComplete) continue;
        const eng::vec3 p = cam->world_to_screen(aim_point(board->game_object()));
        if (p.z > 0 && p.x >= 0 && p.y >= 0 && p.x < kWidth && p.y < kHeight) return eng::vec2(p.x, p.y);
    }
    return std::nullopt;
}

// A repeating 90-frame script of a player's hand: a horizontal turn (alternating direction), a pick of a
// near model, then a drop into another near box with room, else onto a free board, else back.
class Hand {
public:
    int turns = 0, picks = 0, drops = 0, held_after_pick = 0;

    void before_frame(int frame) {
        const int f = frame % 90, cycle = frame / 90;
        const float dir = cycle % 2 ? -1.0f : 1.0f;
        const eng::vec2 start{kWidth / 2.0f - dir * 100.0f, kHeight * 0.45f};
        if (f == 0) {
            press(start);
            ++turns;
        } else if (f <= 24) {
            eng::input().queue({eng::PointerEvent::Kind::Move, start + eng::vec2(dir * 8.0f * f, 0)});
        } else if (f == 25) {
            eng::input().queue({eng::PointerEvent::Kind::Release, start + eng::vec2(dir * 200.0f, 0)});
        } else if (f == 45) {
            const std::vector<Target> t = visible_boxes(true);
            source_ = -1;
            if (!t.empty()) {
                const Target& pick = t[static_cast<size_t>(cycle) % std::min<size_t>(t.size(), 4)];
                source_ = pick.box;
                tap(pick.screen);
                ++picks;
            }
        } else if (f == 60) {
            if (UI_Play::instance && UI_Play::instance->selectedObj) ++held_after_pick;
            std::optional<eng::vec2> to;
            std::optional<eng::vec2> back;
            for (const Target& t : visible_boxes(false)) {
                if (t.box != source_) {
                    to = t.screen;
                    break;
                }
                back = t.screen;
            }
            if (!to) to = free_board();
            if (!to) to = back;
            if (to) {
                tap(*to);
                ++drops;
            }
        } else if ((f == 46 || f == 61) && tap_) {
            eng::input().queue({eng::PointerEvent::Kind::Release, *tap_});
            tap_.reset();
        }
    }

private:
    static void press(eng::vec2 p) { eng::input().queue({eng::PointerEvent::Kind::Press, p}); }
    void tap(eng::vec2 p) {
        press(p);
        tap_ = p;
    }
    std::optional<eng::vec2> tap_;
    int source_ = -1;
};

struct GameRun {
    int rounds = 5, logic_frames = 2400, render_frames = 300;
    std::vector<LevelFigures> levels;
    std::string play_mode;
};

void build_levels(cs::GameApp& app, GameRun& run) {
    std::ostringstream sink;
    app.driver().execute("build-level 1", sink);  // creates the level builder
    app.step_frame();
    for (const LevelData& l : UI_Config::levelConfig.levels) run.levels.emplace_back().level = l.level;
    for (int round = 0; round < run.rounds; ++round)
        for (LevelFigures& lf : run.levels) {
            const double t0 = now_ms();
            TM_Game::instance->OnCreateLevel(lf.level);
            const double t1 = now_ms();
            app.step_frame();
            const double t2 = now_ms();
            lf.build.push_back(t1 - t0);
            lf.first_frame.push_back(t2 - t1);
            lf.boxes = static_cast<int>(TM_Game::instance->boxList.size());
            lf.models = count_models();
        }
}

const LevelFigures* largest(const GameRun& run) {
    const LevelFigures* best = nullptr;
    for (const LevelFigures& lf : run.levels)
        if (!best || std::tie(lf.boxes, lf.models) > std::tie(best->boxes, best->models)) best = &lf;
    return best;
}

// Puts the largest level in front of the player: through the play panel when one can be opened (the
// player's level set to it), else with the level builder alone.
void enter_level(cs::GameApp& app, GameRun& run, int level) {
    if (UIManager::Instance && UIManager::Instance->templates[static_cast<int>(UIID::UI_Play)]) {
        UserData::SetRecentLevel(level);
        if (UIManager::OpenUI(UIID::UI_Play)) {
            for (int i = 0; i < 5; ++i) app.step_frame();
            if (UI_Play::instance && TM_Game::instance && TM_Game::instance->levelData &&
                TM_Game::instance->levelData->level == level) {
                run.play_mode = "play panel";
                return;
            }
        }
    }
    TM_Game::instance->OnCreateLevel(level);
    for (int i = 0; i < 5; ++i) app.step_frame();
    run.play_mode = "level builder only (no play panel in the scene)";
}

void bench_game_run(cs::GameApp& app, GameRun& run) {
    // Past the loading panel first, so its routines are not in the level figures.
    step_until_ready(app, now_ms());

    build_levels(app, run);
    const LevelFigures* big = largest(run);
    if (!big) return;

    {
        const std::string sec = "level build";
        std::vector<double> medians;
        for (const LevelFigures& lf : run.levels) medians.push_back(summarize(lf.build).median);
        const Summary all = summarize(medians);
        row(sec, "levels x rounds", std::to_string(run.levels.size()) + " x " + std::to_string(run.rounds));
        row(sec, "median over levels (of per-level medians)", fmt(all.median) + " ms");
        row(sec, "slowest level median", fmt(all.worst) + " ms");
        const Summary b = summarize(big->build), f = summarize(big->first_frame);
        int ties = 0;
        for (const LevelFigures& lf : run.levels) ties += lf.boxes == big->boxes && lf.models == big->models;
        row(sec, "largest level",
            std::to_string(big->level) + " (" + std::to_string(big->boxes) + " boxes, " +
                std::to_string(big->models) + " models" +
                (ties > 1 ? "; first of " + std::to_string(ties) + " of that size" : "") + ")");
        row(sec, "largest level build median", fmt(b.median) + " ms");
        row(sec, "largest level frame after build median", fmt(f.median) + " ms");
        if (all.median > 0) row(sec, "largest / median level", fmt(b.median / all.median, 2) + "x");
        for (const LevelFigures& lf : run.levels)
            row("per level",
                "level " + std::to_string(lf.level) + " (" + std::to_string(lf.boxes) + " boxes, " +
                    std::to_string(lf.models) + " models)",
                fmt(summarize(lf.build).median) + " ms build, " + fmt(summarize(lf.first_frame).median) +
                    " ms next frame");
    }

    enter_level(app, run, big->level);
    Hand hand;
    std::vector<double> logic;
    logic.reserve(static_cast<size_t>(run.logic_frames));
    for (int i = 0; i < run.logic_frames; ++i) {
        hand.before_frame(i);
        const double t0 = now_ms();
        app.step_frame();
        logic.push_back(now_ms() - t0);
    }
    const Summary lg = summarize(logic);
    {
        const std::string sec = "logic frame";
        row(sec, "level / driven through", std::to_string(big->level) + " / " + run.play_mode);
        row(sec, "frames",
            std::to_string(lg.n) + " (" + std::to_string(hand.turns) + " turns, " +
                std::to_string(hand.picks) + " pick taps, " + std::to_string(hand.drops) + " drop taps, " +
                std::to_string(hand.held_after_pick) + " models held)");
        summary_rows(sec, "logic", lg, true);
        row(sec, "models left in boxes", std::to_string(count_models()));
    }

    const std::string sec = "rendered frame";
    std::string error;
    std::unique_ptr<eng::OffscreenContext> ctx = eng::OffscreenContext::create(kWidth, kHeight, &error);
    std::unique_ptr<eng::Renderer> renderer = ctx ? eng::create_gl_renderer(&error) : nullptr;
    if (!renderer) {
        row(sec, "skipped", "no off-screen GL: " + error);
        return;
    }
    renderer->set_target_framebuffer(ctx->framebuffer());
    auto meshes = std::make_unique<eng::MeshCache>(*renderer);
    std::vector<double> logic_part, render_part, total;
    std::vector<double> draws, tris;
    double first = 0;
    for (int i = -1; i < run.render_frames; ++i) {
        hand.before_frame(run.logic_frames + i + 1);
        const double t0 = now_ms();
        app.step_frame();
        const double t1 = now_ms();
        eng::Camera* cam = eng::Camera::main();
        renderer->begin_frame(kWidth, kHeight, cam ? cam->clear_color : eng::vec4(0.1f, 0.1f, 0.12f, 1));
        cs::RenderGameFrame(*renderer, *meshes, kWidth, kHeight);
        renderer->end_frame();
        renderer->read_pixels(0, 0, 1, 1);  // waits for the GPU
        const double t2 = now_ms();
        if (i < 0) {
            first = t2 - t0;  // meshes uploaded on first sight
            continue;
        }
        logic_part.push_back(t1 - t0);
        render_part.push_back(t2 - t1);
        total.push_back(t2 - t0);
        draws.push_back(renderer->frame_stats().draw_calls);
        tris.push_back(renderer->frame_stats().triangles);
    }
    const Summary tt = summarize(total), rp = summarize(render_part), lp = summarize(logic_part);
    row(sec, "GL", ctx->description());
    row(sec, "frames",
        std::to_string(tt.n) + " at " + std::to_string(kWidth) + "x" + std::to_string(kHeight));
    row(sec, "first frame (mesh upload)", fmt(first) + " ms");
    summary_rows(sec, "frame", tt, false);
    summary_rows(sec, "drawing part", rp, false);
    row(sec, "logic part median", fmt(lp.median) + " ms");
    if (lg.median > 0) row(sec, "frame / logic-only frame", fmt(tt.median / lg.median, 1) + "x");
    const Summary dc = summarize(draws), tr = summarize(tris);
    row(sec, "draw calls per frame median (max)", fmt(dc.median, 0) + " (" + fmt(dc.worst, 0) + ")");
    row(sec, "triangles per frame median", fmt(tr.median, 0));
    eng::ui::release_renderer();  // the interface's textures were made for this renderer
    meshes.reset();
    renderer.reset();
    ctx.reset();

    // The same frames through the game's own path: the screenshot makes GameApp's off-screen renderer,
    // after which every step_frame draws. glFinish puts the GPU's work of each frame in its figure.
    const fs::path shots = make_temp_dir("shot");
    if (!app.screenshot((shots / "largest.png").string(), &error)) {
        row(sec, "game path", "skipped: " + error);
        fs::remove_all(shots);
        return;
    }
    fs::remove_all(shots);
    std::vector<double> game_path;
    for (int i = 0; i < run.render_frames; ++i) {
        hand.before_frame(run.logic_frames + run.render_frames + 1 + i);
        const double t0 = now_ms();
        app.step_frame();
        glFinish();
        game_path.push_back(now_ms() - t0);
    }
    const Summary gp = summarize(game_path);
    summary_rows(sec, "frame through GameApp", gp, false);
    if (tt.median > 0) row(sec, "GameApp path / own renderer", fmt(gp.median / tt.median, 2) + "x");
}

int run_game_benches(bool quick) {
    GameRun run;
    if (quick) {
        run.rounds = 1;
        run.logic_frames = 300;
        run.render_frames = 60;
    }
    const fs::path data = make_temp_dir("data");
    const fs::path scripts = make_temp_dir("script");
    const fs::path script = write_script(scripts, "bench-run\nquit\n");
    int code = 0;
    {
        cs::GameApp app(bench_options(data, script));
        app.driver().add_command("bench-run", 0, 0,
                                 [&](const eng::Driver::Args&, std::ostream&) { bench_game_run(app, run); });
        code = app.run();
    }
    fs::remove_all(scripts);
    fs::remove_all(data);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--start-child") return run_start_child(argv[2]);
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--quick") {
            quick = true;
        } else {
            std::fprintf(stderr, "usage: bench_game [--quick]\n");
            return 2;
        }
    }
    quiet_logs();
    const double t0 = now_ms();
    bench_start(fs::read_symlink("/proc/self/exe"), quick ? 2 : 8);
    const int code = run_game_benches(quick);
    print_table();
    std::printf("\nlog lines while measuring: %d warnings, %d errors%s%s\n", g_log.warnings, g_log.errors,
                g_log.errors ? "; first: " : "", g_log.first_error.c_str());
    std::printf("whole run: %.1f s%s\n", (now_ms() - t0) / 1000.0, code ? " (the game run failed)" : "");
    return code;
}
