// A driver script, run line by line against the real game (headless), as `--script` runs it.
//
// libFuzzer runs inside the game: main() starts the game with a one-line script whose command hands
// control to LLVMFuzzerRunDriver, so every input meets a started game with its panels, save store and
// driver commands. The game carries on from input to input (a restart every few hundred inputs brings it
// back to a fresh start on the same data). The harness skips what only costs time or touches files
// outside the run: game time past a small budget per input (a `frames` or `wait` line is cut to what is
// left of it: depth comes from the game carrying on between inputs, not from long waits inside one),
// `screenshot` (writes any path), `quit`.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/driver/driver.h"
#include "fuzz_common.h"
#include "game/app/game_app.h"
#include "game/app/options.h"

extern "C" int LLVMFuzzerRunDriver(int* argc, char*** argv, int (*cb)(const uint8_t* data, size_t size));

namespace {

cs::GameApp* g_app = nullptr;
constexpr int kMaxLines = 32;
constexpr double kMaxFrames = 12;  // per input: 0.2 s of game time (a frame costs about 1 ms here)

// Frames a line asks for, as far as the harness can tell before running it (a line of no frames still
// costs about one).
double frames_of(const std::vector<std::string>& t) {
    auto number = [](const std::string& s) {
        char* end = nullptr;
        const double v = std::strtod(s.c_str(), &end);
        return end && *end == 0 && v == v ? v : 0.0;  // v == v: not NaN
    };
    if (t[0] == "frames" && t.size() > 1) return std::max(1.0, number(t[1]));
    if (t[0] == "wait" && t.size() > 1) return std::max(1.0, number(t[1]) * 60);
    if (t[0] == "drag" && t.size() > 5) return std::max(1.0, number(t[5]));
    return 1;
}

int run_one(const uint8_t* data, size_t size) {
    static int inputs = 0;
    std::ostringstream out;
    eng::Driver& d = g_app->driver();
    if (++inputs % 300 == 0) {
        try {
            d.execute("restart", out);
        } catch (const std::exception&) {
        }
    }
    std::istringstream in(std::string(fuzz::text(data, size)));
    std::string line;
    double frames = 0;
    for (int n = 0; n < kMaxLines && std::getline(in, line); ++n) {
        std::vector<std::string> t;
        try {
            t = eng::Driver::tokenize(line);
        } catch (const std::exception&) {
            continue;
        }
        if (t.empty() || t[0] == "screenshot" || t[0] == "quit") continue;
        const double cost = frames_of(t);
        if (frames + cost > kMaxFrames) {
            const int left = static_cast<int>(kMaxFrames - frames);
            if ((t[0] != "frames" && t[0] != "wait") || left < 1) break;
            line = "frames " + std::to_string(left);
        }
        frames += cost;
        try {
            d.execute(line, out);
        } catch (const std::exception&) {
            // A failing line: the driver reports it and (with --keep-going) goes on.
        }
        out.str({});
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    fuzz::quiet_logs();
    const auto dir = fuzz::scratch_assets() / "run";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "fuzz.script") << "fuzz-run\n";
    cs::GameApp app(cs::HeadlessRun((dir / "data").string(), fuzz::shipped_assets().string(),
                                    (dir / "fuzz.script").string(), 540, 960));
    g_app = &app;
    int code = 0;
    app.driver().add_command("fuzz-run", "", "run the fuzzer on driver lines",
                             [&](const eng::Driver::Args&, std::ostream&) {
                                 // libFuzzer ends the process with exit() from in here: the game is stopped
                                 // first, as a normal quit does, so the scene is not torn down by static
                                 // destructors in whatever order they run. A level is built first so that the
                                 // engine's lazily made registries (colliders, cameras) exist before the
                                 // handler: they are then destroyed after it.
                                 std::ostringstream sink;
                                 app.driver().execute("build-level 2", sink);
                                 app.step_frame();
                                 std::atexit([] { g_app->stop_game(); });
                                 code = LLVMFuzzerRunDriver(&argc, &argv, run_one);
                             });
    const int rc = app.run();
    return code ? code : rc;
}
