#pragma once
// The automation driver: runs a script of commands, one a line, between frames.
//
//   frames 30
//   tap 540 1200
//   state
//
// `#` starts a comment; arguments are separated by spaces, "double quotes" keep spaces. A failing command
// prints `line N: message` to the error stream and the run ends with exit code 1; with keep-going on (for
// people and bots at a prompt) the run goes on and ends with exit code 1. A script that cannot be read (a
// read error, a line longer than kMaxLineBytes) always ends the run. The base commands need
// no game (pointer input, frames, prefs, clock, pause, restart, quit); the game adds its own commands and
// `state` fields through add_command and add_state, so the dispatcher stays one table.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

class PrefsStore;

// Thrown by a command handler to fail the script line with a message.
struct DriverError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Driver {
public:
    using Args = std::vector<std::string>;
    using Handler = std::function<void(const Args& args, std::ostream& out)>;

    struct Host {
        std::function<void()> step_frame;  // runs one frame of 1/60 s
        std::function<void()> restart;     // ends the game and starts it again on the same data
        std::function<PrefsStore*()> prefs;
    };

    explicit Driver(Host host);

    // Registers (or replaces) a command. min_args/max_args are checked before the handler runs.
    void add_command(const std::string& name, size_t min_args, size_t max_args, Handler handler);
    // Adds a field to the `state` line; fields print in the order they were added.
    void add_state(const std::string& key, std::function<nlohmann::json()> fn);

    // The longest script line read; a longer one is an error (a file with no line breaks is not a script).
    static constexpr size_t kMaxLineBytes = 64 * 1024;
    // The most frames one `frames` or `wait` line runs (a frame count must fit the int the loop counts in).
    static constexpr int64_t kMaxFrames = 2147483647;

    // Runs the script; returns the exit code (0, or 1 after a failing line). Output is flushed after
    // every command so a bot can read `state` as soon as it asks.
    int run(std::istream& in, std::ostream& out, std::ostream& err);
    // With keep-going a failing line is reported and the run goes on (the exit code is still 1).
    void set_keep_going(bool on) { keep_going_ = on; }
    // Runs one line (for tests). Throws DriverError.
    void execute(const std::string& line, std::ostream& out);
    bool quit_requested() const { return quit_; }

    // Helpers for commands.
    void frames(int n);
    // A whole number that fits an int; anything else (fractions, text, out of range) is an error.
    static int to_int(const std::string& s, const char* what);
    static int64_t to_int64(const std::string& s, const char* what, int64_t min, int64_t max);
    static double to_double(const std::string& s, const char* what);
    static std::vector<std::string> tokenize(const std::string& line);
    // Driver coordinates are top-left pixels; the engine's are bottom-left.
    static float flip_y(float y);
    nlohmann::json state() const;
    // One JSON line of driver output, with bytes that are not UTF-8 replaced (U+FFFD).
    static std::string json_line(const nlohmann::json& j);
    static std::string json_line(const nlohmann::ordered_json& j);

private:
    struct Command {
        size_t min_args, max_args;
        Handler handler;
    };
    enum class ReadResult { Line, End, TooLong, Error };
    static ReadResult read_line(std::istream& in, std::string* line, std::string* error);
    void add_base_commands();
    Host host_;
    std::map<std::string, Command> commands_;
    std::vector<std::pair<std::string, std::function<nlohmann::json()>>> state_;
    bool quit_ = false;
    bool keep_going_ = false;
};

}  // namespace eng
