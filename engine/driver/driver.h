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
// no game (pointer input, frames, prefs, clock, pause, restart, quit, help, and the interface commands
// click, where and text of ui_commands.h); the game adds its own
// commands and `state` fields through add_command and add_state, so the dispatcher stays one table.
//
// Every command is registered with its argument synopsis and a one-line help text; `help` prints them
// all, sorted, one line each ("tap X Y   tap the screen at pixel X, Y"), then the `state` fields, and
// `help NAME` prints one. The synopsis is also what the argument count is checked against.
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

// TEXT as it may be shown on a terminal: control bytes (NUL included) and bytes that are not UTF-8 become
// "\xNN"; valid UTF-8 stays as it is.
std::string printable(const std::string& text);

// Thrown by a command handler to fail the script line with a message. The message is made printable, so
// script text quoted in it (a NUL, a raw byte) neither cuts it short nor reaches the terminal raw.
struct DriverError : std::runtime_error {
    explicit DriverError(const std::string& message) : std::runtime_error(printable(message)) {}
};

class Driver {
public:
    using Args = std::vector<std::string>;
    using Handler = std::function<void(const Args& args, std::ostream& out)>;

    struct Host {
        std::function<void()> step_frame;  // runs one frame of 1/60 s
        std::function<void()> restart;     // ends the game and starts it again on the same data
        std::function<PrefsStore*()> prefs;
        // Runs after each command of a script, before the next line is read (which may wait): the
        // game saves what the command changed here, since no frame may follow for a while.
        std::function<void()> after_command;
    };

    explicit Driver(Host host);

    // Registers (or replaces) a command. ARGS is its synopsis: one word an argument, optional ones in
    // brackets after the others ("X1 Y1 X2 Y2 [FRAMES]", "" for none); a line with fewer or more
    // arguments fails before the handler runs. HELP_TEXT is the line `help` prints for it. A command
    // with no help, or a synopsis that is not of that form, is a programmer error: logged, and not
    // registered.
    void add_command(const std::string& name, const std::string& args, const std::string& help_text,
                     Handler handler);
    // The form without synopsis and help, whose counts would otherwise convert to strings.
    void add_command(const std::string& name, size_t min_args, size_t max_args, Handler handler) = delete;
    // Adds a field to the `state` line; fields print in the order they were added.
    void add_state(const std::string& key, std::function<nlohmann::json()> fn);

    // The longest script line read; a longer one is an error (a file with no line breaks is not a script).
    static constexpr size_t kMaxLineBytes = 64 * 1024;
    // The most frames one `frames` or `wait` line runs (a frame count must fit the int the loop counts in).
    static constexpr int64_t kMaxFrames = 2147483647;

    // Runs the script; returns the exit code (0, or 1 after a failing line). Output is flushed after
    // every command so a bot can read `state` as soon as it asks; an output that cannot be written (its
    // reader went away) ends the run with 1 and says so on the error stream. A stop signal
    // (stop_signal()) ends the run between commands or frames; the caller tells it apart.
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
    // A finite decimal number ("1.5", "-2", "1e3"; no hex, "inf" or "nan"), or one from MIN to MAX.
    static double to_double(const std::string& s, const char* what);
    static double to_double(const std::string& s, const char* what, double min, double max);
    // How far from the screen a pointer coordinate may be, in pixels.
    static constexpr double kMaxPixel = 100000;
    static std::vector<std::string> tokenize(const std::string& line);
    // Driver coordinates are top-left pixels; the engine's are bottom-left.
    static float flip_y(float y);
    nlohmann::json state() const;
    // The `help` text: every command, sorted, one line each, then the `state` fields; or one command's
    // line (DriverError for a name that is not a command).
    std::string help() const;
    std::string help(const std::string& name) const;
    // One JSON line of driver output, with bytes that are not UTF-8 replaced (U+FFFD).
    static std::string json_line(const nlohmann::json& j);
    static std::string json_line(const nlohmann::ordered_json& j);

private:
    struct Command {
        std::string args, help;
        size_t min_args, max_args;
        Handler handler;
    };
    std::string help_line(const std::string& name, const Command& c, size_t width) const;
    std::string state_fields_line() const;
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
