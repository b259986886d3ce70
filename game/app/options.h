#pragma once
// Command line of the cabinet-sort executable.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/clock.h"

namespace cs {

struct Options {
    std::string command;  // "" (play), "validate"
    bool headless = false;
    bool showcase = false;
    std::string data_dir;  // default $XDG_DATA_HOME/cabinet-sort (or ~/.local/share/cabinet-sort)
    std::string assets_dir;
    std::optional<unsigned long long> seed;         // --seed, when given
    unsigned long long run_seed = 0;                // the seed of this run: --seed, else clock and process
    int screen_width = 1080, screen_height = 1920;  // headless screen; the window sets its own
    bool screen_given = false;
    std::optional<eng::DateTime> clock;
    std::string device_language;
    std::string script;       // file, or "-" for standard input
    bool keep_going = false;  // a failing script line is reported and the run goes on
    // Preferences store: false commits each frame on the main thread (no threads, as in browsers);
    // the hook runs after each commit (a browser persists its file system there).
    bool prefs_writer_thread = true;
    std::function<void()> prefs_on_commit;
    // True while the saved store cannot reach its lasting home (the browser's copy to IndexedDB fails).
    std::function<bool()> storage_failing;
};

// Parses argv; on a bad command line returns nullopt and fills *error with a one-line reason.
std::optional<Options> parse_options(int argc, char** argv, std::string* error);
std::string usage();
// The options of a headless game a program starts in-process (tests, benches, fuzz targets): data under
// DATA_DIR, assets from ASSETS_DIR, seed 1, English, a screen of WIDTH x HEIGHT and SCRIPT to run.
Options HeadlessRun(const std::string& data_dir, const std::string& assets_dir, const std::string& script,
                    int width, int height);
// A seed that differs for every clock reading (nanoseconds) and every process id.
unsigned long long SeedFromClockAndProcess(long long clock_ns, long long pid);
std::string default_data_dir();

}  // namespace cs
