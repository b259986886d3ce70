// Game benchmarks: what a player feels, measured on the real game (headless, off-screen GL and, when a
// display is there, the window). Run it under Xvfb for the windowed rows:
//
//   xvfb-run -s "-screen 0 1080x1920x24" bench_game [--quick]
//
// --play measures only the level in play (one build round, the logic frames and the in-play frames at
// both sizes, 300 each): the rows to compare two builds by, run by run.
//
// One run reports side by side:
// 1. Start-up to the first drawn frame, every run a child process (this program with --start-child):
//    cold (fresh data directory and an empty clip cache, so every sound is synthesised) and returning
//    (the directories an earlier run left), headless with a screenshot and windowed.
// 2. Idle CPU share of one core over 10 s in the window (children with --idle-child): the main screen and
//    a paused level, with the frame loop's own pacing; and resident memory in those states.
// 3. Resident memory headless without screenshots (child with --memory-child): main screen, level 30.
// 4. Level builds, then logic per frame by level size (no drawing), with turns and pick/drop taps.
// 5. In-play frames of the largest level entered through the main screen's Start button, at 540x960 and
//    1080x1920, each frame drawn through GameApp's off-screen target (glFinish after it): all frames, and
//    the drawn ones alone (unchanged frames are not drawn again), draw calls, triangles, shadow redraws,
//    and the scene walk alone (collect_draw_items into the game's mesh cache after each frame: the CPU
//    side of a frame, which the GPU's share hides in the frame times), once after the frame's changes
//    and at best of four walks more with nothing changed in between (steadier on a busy machine).
//
// Figures are medians and tails of wall time; nothing is asserted.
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
#include <sys/resource.h>
#include <vector>

#include "engine/audio/clip_loader.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/driver/driver.h"
#include "engine/physics/collider.h"
#include "engine/platform/gl_context.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_cache.h"
#include "engine/render/mesh_renderer.h"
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

namespace fs = std::filesystem;

namespace {

int kWidth = 540, kHeight = 960;     // the frame the hand aims in (changed for the large frame)
constexpr int kReadyFrameCap = 600;  // 10 s of game time; past it the start-up counts as not reached
constexpr double kIdleSeconds = 10;

// Resident memory of this process in MB.
double resident_mb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

// CPU seconds of this process, every thread (the renderer's and the writer's included).
double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool have_display() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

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
    return cs::HeadlessRun(data_dir.string(), assets_dir(), script.string(), kWidth, kHeight);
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

// Steps frames until the main screen is up (past the loading panel); false when it never comes.
bool step_until_main(cs::GameApp& app) {
    for (int frame = 1; frame <= kReadyFrameCap; ++frame) {
        app.step_frame();
        if (main_screen_up()) return true;
    }
    return false;
}

double monotonic_ms() {
    return now_ms();  // steady_clock is CLOCK_MONOTONIC: one clock for parent and children
}

// Child process: one start-up on DIR, headless with a screenshot or windowed; prints
// "FIRST <monotonic ms when the first frame was drawn> <exit code>".
int run_start_child(const fs::path& dir, bool windowed) {
    quiet_logs();
    const fs::path scripts = make_temp_dir("script");
    const fs::path script = write_script(scripts, "bench-first\nquit\n");
    cs::Options o = bench_options(dir, script);
    o.headless = !windowed;
    cs::GameApp app(o);
    double first = -1;
    app.driver().add_command(
        "bench-first", "", "time the first frame drawn", [&](const eng::Driver::Args&, std::ostream&) {
            std::string error;
            if (windowed) {
                app.step_frame();  // draws and swaps
                glFinish();
            } else if (!app.screenshot((scripts / "first.png").string(), &error)) {
                return;
            }
            first = monotonic_ms();
            eng::wait_for_clips();  // a whole first session fills the clip cache for the returning runs
        });
    const int code = app.run();
    fs::remove_all(scripts);
    std::printf("FIRST %.4f %d\n", first, code);
    return code;
}

// Milliseconds from spawning a start-up child to its first drawn frame; -1 when it failed.
double spawn_start(const fs::path& self, const fs::path& dir, const fs::path& cache, bool windowed) {
    const std::string cmd = "CS_CACHE_DIR='" + cache.string() + "' '" + self.string() + "' --start-child '" +
                            dir.string() + "' " + (windowed ? "window" : "headless") + " 2>/dev/null";
    const double t0 = monotonic_ms();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    const int status = pclose(p);
    const size_t at = out.rfind("FIRST ");
    if (at == std::string::npos || status != 0) return -1;
    double first = -1;
    int code = 1;
    std::istringstream(out.substr(at + 6)) >> first >> code;
    return code == 0 && first > 0 ? first - t0 : -1;
}

void bench_start(const fs::path& self, int runs) {
    const std::string sec = "first frame";
    for (bool windowed : {false, true}) {
        const std::string mode = windowed ? "windowed" : "headless + screenshot";
        if (windowed && !have_display()) {
            row(sec, mode, "skipped: no display (run under xvfb-run)");
            continue;
        }
        std::vector<double> cold, warm;
        int failed = 0;
        std::vector<fs::path> dirs;
        fs::path kept_data, kept_cache;
        for (int i = 0; i < runs; ++i) {
            const fs::path data = make_temp_dir("data"), cache = make_temp_dir("cache");
            dirs.push_back(data);
            dirs.push_back(cache);
            if (kept_data.empty()) kept_data = data, kept_cache = cache;
            const double ms = spawn_start(self, data, cache, windowed);
            ms > 0 ? cold.push_back(ms) : void(++failed);
        }
        for (int i = 0; i < runs; ++i) {
            const double ms = spawn_start(self, kept_data, kept_cache, windowed);
            ms > 0 ? warm.push_back(ms) : void(++failed);
        }
        for (const fs::path& d : dirs) fs::remove_all(d);
        const Summary c = summarize(cold), w = summarize(warm);
        row(sec, mode + " cold (empty cache, new player) median / worst",
            fmt(c.median, 1) + " / " + fmt(c.worst, 1) + " ms (" + std::to_string(c.n) + " runs)");
        row(sec, mode + " returning median / worst",
            fmt(w.median, 1) + " / " + fmt(w.worst, 1) + " ms (" + std::to_string(w.n) + " runs)" +
                (failed ? ", " + std::to_string(failed) + " failed" : ""));
    }
}

// ---- Idle CPU and memory (children) ----

// Script lines that bring a new player's game from its start to the main screen (consent answered), from
// there into level 30 through Start, and from play to the pause screen.
const char* const kToMain = "wait 2.6\nads consent decline\nwait 1\n";
const char* const kToLevel30 = "pref-set recentlevel int 30\nclick UI_Main/m_StartGame_Btn_Obj\nwait 1.5\n";
const char* const kToPause = "click UI_Play/m_Pause_Btn_Obj\nwait 1\n";

std::string script_to(const std::string& state) {
    return std::string(kToMain) + (state == "paused" ? std::string(kToLevel30) + kToPause : "");
}

// Child: the window in STATE, then kIdleSeconds of the game's own paced loop with nobody touching it;
// prints "IDLE <cpu share of one core> <frames drawn> <frames> <resident MB>".
int run_idle_child(const fs::path& dir, const std::string& state) {
    quiet_logs();
    const fs::path scripts = make_temp_dir("script");
    const fs::path script = write_script(scripts, script_to(state) + "bench-idle\nquit\n");
    cs::Options o = bench_options(dir, script);
    o.headless = false;
    cs::GameApp app(o);
    double share = -1, mb = -1;
    int drawn = 0, frames = 0;
    app.driver().add_command("bench-idle", "", "measure an idle second of the window",
                             [&](const eng::Driver::Args&, std::ostream&) {
                                 app.run_paced(1.0);  // settle: the last fades end
                                 const int drawn0 = app.frames_drawn(), frame0 = eng::time().frame;
                                 const double cpu0 = cpu_seconds(), t0 = now_ms();
                                 app.run_paced(kIdleSeconds);
                                 share = (cpu_seconds() - cpu0) / ((now_ms() - t0) / 1000.0);
                                 drawn = app.frames_drawn() - drawn0;
                                 frames = eng::time().frame - frame0;
                                 mb = resident_mb();
                             });
    const int code = app.run();
    fs::remove_all(scripts);
    std::printf("IDLE %.5f %d %d %.2f\n", share, drawn, frames, mb);
    return code;
}

// Child: headless without screenshots; prints "MEMORY <MB at the main screen> <MB in level 30>".
int run_memory_child(const fs::path& dir) {
    quiet_logs();
    const fs::path scripts = make_temp_dir("script");
    const fs::path script =
        write_script(scripts, std::string(kToMain) + "bench-mem\n" + kToLevel30 + "bench-mem\nquit\n");
    cs::GameApp app(bench_options(dir, script));
    std::vector<double> mb;
    app.driver().add_command("bench-mem", "", "record the resident memory",
                             [&](const eng::Driver::Args&, std::ostream&) {
                                 eng::wait_for_clips();
                                 app.step_frame();  // the mixer takes the clips and releases their samples
                                 mb.push_back(resident_mb());
                             });
    const int code = app.run();
    fs::remove_all(scripts);
    std::printf("MEMORY %.2f %.2f\n", mb.size() > 0 ? mb[0] : -1, mb.size() > 1 ? mb[1] : -1);
    return code;
}

std::string run_child(const fs::path& self, const std::string& args, const std::string& tag) {
    const fs::path data = make_temp_dir("data");
    const std::string cmd = "'" + self.string() + "' " + args + " '" + data.string() + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    if (p) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    fs::remove_all(data);
    const size_t at = out.rfind(tag + " ");
    return at == std::string::npos ? std::string() : out.substr(at + tag.size() + 1);
}

void bench_idle_and_memory(const fs::path& self) {
    const std::string sec = "idle & memory";
    if (!have_display()) {
        row(sec, "windowed idle CPU", "skipped: no display (run under xvfb-run)");
    } else {
        for (const std::string state : {"main", "paused"}) {
            std::istringstream in(run_child(self, "--idle-child " + state, "IDLE"));
            double share = -1, mb = -1;
            int drawn = 0, frames = 0;
            if (!(in >> share >> drawn >> frames >> mb)) {
                row(sec, "windowed idle " + state, "failed");
                continue;
            }
            const std::string what = state == "main" ? "main screen" : "paused level 30";
            row(sec, "windowed idle CPU, " + what,
                fmt(share * 100, 2) + " % of one core over " + fmt(kIdleSeconds, 0) + " s (" +
                    std::to_string(frames) + " frames, " + std::to_string(drawn) + " drawn)");
            row(sec, "windowed resident, " + what, fmt(mb, 1) + " MB");
        }
    }
    std::istringstream in(run_child(self, "--memory-child", "MEMORY"));
    double main_mb = -1, play_mb = -1;
    in >> main_mb >> play_mb;
    row(sec, "headless resident, main screen (no screenshots)", fmt(main_mb, 1) + " MB");
    row(sec, "headless resident, level 30 (no screenshots)", fmt(play_mb, 1) + " MB");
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
    int rounds = 5, logic_frames = 2400, size_frames = 300, render_frames = 300;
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

// Puts LEVEL in front of the player as a player gets there: the player's level set to it, then the main
// screen's Start button (a tap through the driver, which checks nothing covers it) and the 1 s fly-in.
bool enter_level(cs::GameApp& app, int level, std::string* why) {
    std::ostringstream sink;
    UserData::SetRecentLevel(level);
    UserData::SetPower(std::max(UserData::GetPower(), 1));
    try {
        app.driver().execute("click UI_Main/m_StartGame_Btn_Obj", sink);
    } catch (const std::exception& e) {
        *why = e.what();
        return false;
    }
    for (int i = 0; i < 90; ++i) app.step_frame();
    if (!UI_Play::instance || !TM_Game::instance || !TM_Game::instance->levelData ||
        TM_Game::instance->levelData->level != level || main_screen_up()) {
        *why = "the play panel did not come up with level " + std::to_string(level);
        return false;
    }
    return true;
}

// Logic per frame (no drawing) for the first level of each size, with the hand at work.
void bench_logic_by_size(cs::GameApp& app, const GameRun& run, int level_back) {
    std::map<int, const LevelFigures*> by_boxes;
    for (const LevelFigures& lf : run.levels) by_boxes.try_emplace(lf.boxes, &lf);
    for (const auto& [boxes, lf] : by_boxes) {
        TM_Game::instance->OnCreateLevel(lf->level);
        for (int i = 0; i < 5; ++i) app.step_frame();
        Hand hand;
        std::vector<double> t;
        for (int i = 0; i < run.size_frames; ++i) {
            hand.before_frame(i);
            const double t0 = now_ms();
            app.step_frame();
            t.push_back(now_ms() - t0);
        }
        const Summary sm = summarize(t);
        row("logic by size", std::to_string(boxes) + " boxes (level " + std::to_string(lf->level) + ")",
            fmt(sm.median) + " ms median, " + fmt(sm.p99) + " ms p99");
    }
    TM_Game::instance->OnCreateLevel(level_back);
    for (int i = 0; i < 5; ++i) app.step_frame();
}

// In-play frames through GameApp's off-screen path at W x H, the hand at work.
void bench_frames(cs::GameApp& app, const GameRun& run, int w, int h, int first_hand_frame) {
    const std::string sec = "in-play frame " + std::to_string(w) + "x" + std::to_string(h);
    kWidth = w;
    kHeight = h;
    eng::screen().width = w;
    eng::screen().height = h;
    const fs::path shots = make_temp_dir("shot");
    std::string error;
    const double t0 = now_ms();
    const bool shot = app.screenshot((shots / "level.png").string(), &error);  // makes the context
    const double first = now_ms() - t0;
    fs::remove_all(shots);
    if (!shot || !app.renderer()) {
        row(sec, "skipped", error);
        return;
    }
    Hand hand;
    std::vector<double> all, drawn, draws, tris, shadow_tris, walk, still_walk;
    std::vector<eng::DrawItem> items;
    int shadow_redraws = 0;
    for (int i = 0; i < run.render_frames; ++i) {
        hand.before_frame(first_hand_frame + i);
        const int before = app.frames_drawn();
        const double t = now_ms();
        app.step_frame();
        app.draw_offscreen();
        glFinish();
        const double ms = now_ms() - t;
        all.push_back(ms);
        if (const eng::Camera* cam = eng::Camera::main(); cam && app.mesh_cache()) {
            const glm::mat4 projection =
                cam->projection_matrix(static_cast<float>(w) / static_cast<float>(h));
            const eng::LodView lod{cam->view_matrix(), projection[1][1] * static_cast<float>(h) * 0.5f};
            double best = 1e9;
            for (int k = 0; k < 5; ++k) {
                items.clear();
                const double t1 = now_ms();
                eng::collect_draw_items(eng::scene(), *app.mesh_cache(), &items, &lod);
                (k == 0 ? walk : still_walk).push_back(now_ms() - t1);
                if (k > 0) best = std::min(best, still_walk.back());
            }
            still_walk.resize(still_walk.size() - 4);
            still_walk.push_back(best);
        }
        if (app.frames_drawn() == before) continue;
        const eng::FrameStats& st = app.renderer()->frame_stats();
        drawn.push_back(ms);
        draws.push_back(st.draw_calls);
        tris.push_back(st.triangles);
        if (st.shadow_redrawn) shadow_tris.push_back(st.shadow_triangles);
        shadow_redraws += st.shadow_redrawn;
    }
    const Summary a = summarize(all), d = summarize(drawn);
    row(sec, "first frame (context, meshes, shadow map)", fmt(first, 1) + " ms");
    row(sec, "frames / drawn / shadow map drawn",
        std::to_string(a.n) + " / " + std::to_string(d.n) + " / " + std::to_string(shadow_redraws));
    row(sec, "all frames median / p95 / p99 / max",
        fmt(a.median, 2) + " / " + fmt(a.p95, 2) + " / " + fmt(a.p99, 2) + " / " + fmt(a.worst, 2) + " ms");
    row(sec, "drawn frames median / p95 / p99 / max",
        fmt(d.median, 2) + " / " + fmt(d.p95, 2) + " / " + fmt(d.p99, 2) + " / " + fmt(d.worst, 2) + " ms");
    const Summary sw = summarize(walk), ss = summarize(still_walk);
    row(sec, "scene walk median / p95 / max (items)",
        fmt(sw.median * 1000, 1) + " / " + fmt(sw.p95 * 1000, 1) + " / " + fmt(sw.worst * 1000, 1) + " us (" +
            std::to_string(items.size()) + ")");
    row(sec, "scene walk unchanged, best of 4: median / p95",
        fmt(ss.median * 1000, 1) + " / " + fmt(ss.p95 * 1000, 1) + " us");
    const Summary dc = summarize(draws), tr = summarize(tris), sh = summarize(shadow_tris);
    row(sec, "draw calls median (max), triangles median",
        fmt(dc.median, 0) + " (" + fmt(dc.worst, 0) + "), " + fmt(tr.median, 0));
    row(sec, "shadow pass triangles median (frames that drew it)",
        shadow_tris.empty() ? std::string("none drawn") : fmt(sh.median, 0));
}

void bench_game_run(cs::GameApp& app, GameRun& run) {
    std::ostringstream sink;
    if (!step_until_main(app)) {
        row("game", "skipped", "the main screen never came up");
        return;
    }
    app.driver().execute("ads consent decline", sink);
    for (int i = 0; i < 60; ++i) app.step_frame();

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
        row(sec, "largest level",
            std::to_string(big->level) + " (" + std::to_string(big->boxes) + " boxes, " +
                std::to_string(big->models) + " models)");
        row(sec, "largest level build median", fmt(summarize(big->build).median) + " ms");
    }
    // The builds ran under the main screen; clear the last one before the player's own start.
    TM_Game::instance->OnCreateLevel(1);
    for (int i = 0; i < 5; ++i) app.step_frame();

    std::string why;
    if (!enter_level(app, big->level, &why)) {
        row("logic frame", "skipped", why);
        return;
    }
    Hand hand;
    std::vector<double> logic;
    for (int i = 0; i < run.logic_frames; ++i) {
        hand.before_frame(i);
        const double t0 = now_ms();
        app.step_frame();
        logic.push_back(now_ms() - t0);
    }
    const Summary lg = summarize(logic);
    {
        const std::string sec = "logic frame";
        row(sec, "level / entered through", std::to_string(big->level) + " / the Start button");
        row(sec, "frames",
            std::to_string(lg.n) + " (" + std::to_string(hand.turns) + " turns, " +
                std::to_string(hand.picks) + " pick taps, " + std::to_string(hand.drops) + " drop taps, " +
                std::to_string(hand.held_after_pick) + " models held)");
        summary_rows(sec, "logic", lg, true);
    }
    if (run.size_frames > 0) bench_logic_by_size(app, run, big->level);
    bench_frames(app, run, 540, 960, run.logic_frames);
    bench_frames(app, run, 1080, 1920, run.logic_frames + run.render_frames);
}

int run_game_benches(bool quick, bool play_only) {
    GameRun run;
    if (quick) {
        run.rounds = 1;
        run.logic_frames = 300;
        run.size_frames = 90;
        run.render_frames = 90;
    }
    if (play_only) {
        run.rounds = 1;
        run.logic_frames = 300;
        run.size_frames = 0;
    }
    const fs::path data = make_temp_dir("data");
    const fs::path scripts = make_temp_dir("script");
    const fs::path script = write_script(scripts, "bench-run\nquit\n");
    int code = 0;
    {
        cs::GameApp app(bench_options(data, script));
        app.driver().add_command("bench-run", "", "run the game benchmark",
                                 [&](const eng::Driver::Args&, std::ostream&) { bench_game_run(app, run); });
        code = app.run();
    }
    fs::remove_all(scripts);
    fs::remove_all(data);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--start-child") return run_start_child(args[1], args[2] == "window");
    if (args.size() == 3 && args[0] == "--idle-child") return run_idle_child(args[2], args[1]);
    if (args.size() == 2 && args[0] == "--memory-child") return run_memory_child(args[1]);
    bool quick = false, play_only = false;
    for (const std::string& a : args) {
        if (a == "--quick") {
            quick = true;
        } else if (a == "--play") {
            play_only = true;
        } else {
            std::fprintf(stderr,
                         "usage: bench_game [--quick] [--play]   (under xvfb-run for the windowed rows)\n");
            return 2;
        }
    }
    quiet_logs();
    const double t0 = now_ms();
    const fs::path self = fs::read_symlink("/proc/self/exe");
    if (!play_only) {
        bench_start(self, quick ? 2 : 6);
        bench_idle_and_memory(self);
    }
    const int code = run_game_benches(quick, play_only);
    print_table();
    std::printf("\nlog lines while measuring: %d warnings, %d errors%s%s\n", g_log.warnings, g_log.errors,
                g_log.errors ? "; first: " : "", g_log.first_error.c_str());
    std::printf("whole run: %.1f s%s\n", (now_ms() - t0) / 1000.0, code ? " (the game run failed)" : "");
    return code;
}
