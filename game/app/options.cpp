/*
 * Turns the command line into the Options value that the game or the validator starts from.
 * parse_options first fills in a data folder and a run seed derived from the clock and process id,
 * then walks the arguments from left to right, so a later option overrides an earlier one. The
 * first bad argument ends the walk with a message and no options. HeadlessRun builds the same
 * value directly from its parameters, without any parsing.
 */
#include "game/app/options.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "engine/core/parse.h"

namespace cs {

// The levels command is listed here although parse_options does not accept it: main handles that
// word before parsing.
std::string usage() {
    return "usage: cabinet-sort [--headless] [--showcase] [--data-dir DIR] [--assets-dir DIR]\n"
           "                    [--seed N] [--screen WxH] [--clock \"yyyy-MM-dd HH:mm:ss\"]\n"
           "                    [--device-language NAME] [--script FILE|-] [--keep-going]\n"
           "       cabinet-sort validate [--assets-dir DIR]\n"
           "           checks the shipped tables, language files and each level's time pressure\n"
           "       cabinet-sort levels [--csv] [--deals N] [--search N] [--assets-dir DIR]\n"
           "           prints the difficulty curve of the level table\n";
}

unsigned long long SeedFromClockAndProcess(long long clock_ns, long long pid) {
    // splitmix64 steps over both inputs: neighbouring readings and process ids land far apart.
    auto mix = [](unsigned long long z) {
        z += 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    // The clock is mixed before the process id is folded in. A plain XOR would let pairs collide:
    // clock 8 with id 1 and clock 9 with id 0 both give 9. Each step of mix is reversible, so two
    // processes reading the same nanosecond still get different seeds.
    return mix(mix(static_cast<unsigned long long>(clock_ns)) ^ static_cast<unsigned long long>(pid));
}

// A variable that is set but empty counts as unset. With neither variable usable, the folder is
// relative to the working directory.
std::string default_data_dir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/cabinet-sort";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/cabinet-sort";
    return "cabinet-sort-data";
}

std::optional<Options> parse_options(int argc, char** argv, std::string* error) {
    Options o;
    o.data_dir = default_data_dir();
    // The real clock, not the game's (--clock may fix that one): every launch deals its own game.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    o.run_seed = SeedFromClockAndProcess(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(),
                                         static_cast<long long>(::getpid()));
    // Needs a non-null error; whatever was parsed so far is dropped.
    auto fail = [&](const std::string& msg) -> std::optional<Options> {
        *error = msg;
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Advances the loop's own index, so the value is not read again as an option. It is taken
        // as it stands, even with a leading dash, which is how --script accepts "-".
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        // Accepted only as the first argument; anywhere else the word ends up as an unknown
        // option.
        if (a == "validate" && i == 1) {
            o.command = "validate";
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--showcase") {
            o.showcase = true;
        } else if (a == "--data-dir") {
            if (!value(&o.data_dir) || o.data_dir.empty()) return fail("--data-dir needs a folder");
        } else if (a == "--assets-dir") {
            if (!value(&o.assets_dir)) return fail("--assets-dir needs a folder");
        } else if (a == "--seed") {
            if (!value(&v)) return fail("--seed needs a number");
            const auto s = eng::parse_integer<unsigned long long>(v);
            if (!s)
                return fail("--seed needs a whole number from 0 to 18446744073709551615, got '" + v + "'");
            o.seed = *s;
            // Replaces the clock-derived seed, so the same number gives the same run_seed on each
            // launch.
            o.run_seed = *s;
        } else if (a == "--screen") {
            if (!value(&v)) return fail("--screen needs WxH");
            const size_t x = v.find('x');
            // For "1080x1920" the x is at index 4, leaving "1080" and "1920". The npos test must
            // come first: npos + 1 wraps to 0, and the height would be read from the whole text.
            const auto w =
                x == std::string::npos ? std::nullopt : eng::parse_int(std::string_view(v).substr(0, x));
            const auto h =
                x == std::string::npos ? std::nullopt : eng::parse_int(std::string_view(v).substr(x + 1));
            if (!w || !h || *w < 16 || *h < 16 || *w > 16384 || *h > 16384)
                return fail("--screen needs WxH (for example 1080x1920), got '" + v + "'");
            o.screen_width = *w;
            o.screen_height = *h;
            o.screen_given = true;
        } else if (a == "--clock") {
            if (!value(&v)) return fail("--clock needs \"yyyy-MM-dd HH:mm:ss\"");
            auto t = eng::DateTime::parse(v, "yyyy-MM-dd HH:mm:ss");
            if (!t || !eng::Clock::in_range(*t))
                return fail("--clock needs \"yyyy-MM-dd HH:mm:ss\" from year 0001 to 9999, got '" + v + "'");
            o.clock = *t;
        } else if (a == "--device-language") {
            if (!value(&o.device_language))
                return fail("--device-language needs a name (for example German)");
        } else if (a == "--script") {
            if (!value(&o.script) || o.script.empty()) return fail("--script needs a file or -");
        } else if (a == "--keep-going") {
            o.keep_going = true;
        } else if (a == "--help" || a == "-h") {
            // The empty message marks a help request: main then prints only the usage and exits
            // with 0 instead of 2.
            return fail("");
        } else {
            return fail("unknown option '" + a + "'");
        }
    }
    return o;
}

// The arguments skip parse_options' checks, such as the 16 to 16384 screen range, and an empty
// data_dir is not replaced by the default folder.
Options HeadlessRun(const std::string& data_dir, const std::string& assets_dir, const std::string& script,
                    int width, int height) {
    Options o;
    o.headless = true;
    o.data_dir = data_dir;
    o.assets_dir = assets_dir;
    o.seed = 1;
    o.screen_width = width;
    o.screen_height = height;
    o.screen_given = true;
    o.device_language = "English";
    o.script = script;
    return o;
}

}  // namespace cs
