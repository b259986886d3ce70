/*
 * Turns script lines into calls on a table of named commands. run() reads a line, execute() splits
 * it, finds the command and checks the argument count, and the handler does the work, mostly by
 * queueing input and stepping frames through the host. A failure travels as an exception up to
 * run(), which adds the line number and decides whether to go on. The quit flag and the stop
 * signal are tested both between lines and between frames, so either can cut a long wait short.
 * Commands live in a sorted map and state fields in a list, both open to additions after
 * construction.
 */
#include "engine/driver/driver.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <sstream>

#include "engine/core/app.h"
#include "engine/core/check.h"
#include "engine/core/clock.h"
#include "engine/core/input.h"
#include "engine/core/parse.h"
#include "engine/core/stop_signal.h"
#include "engine/core/time.h"
#include "engine/driver/ui_commands.h"
#include "engine/prefs/prefs.h"

namespace eng {

namespace {

// The argument counts a synopsis allows: one word an argument, "[WORD]" an optional one. False when an
// optional word comes before a required one or a bracket is left open.
bool synopsis_counts(const std::string& args, size_t* min_args, size_t* max_args) {
    // Extraction splits on whitespace, so an empty synopsis gives 0 and 0, and "X1 Y1 X2 Y2
    // [FRAMES]" gives 4 and 5. The results are written only on success.
    std::istringstream words(args);
    std::string word;
    size_t required = 0, optional = 0;
    while (words >> word) {
        // Extraction yields at least one character, so front() and back() have something to read.
        // A word such as "+SECONDS|TIME" has no brackets and counts as one required argument.
        const bool opens = word.front() == '[', closes = word.back() == ']';
        if (opens != closes) return false;
        if (opens)
            ++optional;
        else if (optional > 0)
            return false;
        else
            ++required;
    }
    *min_args = required;
    *max_args = required + optional;
    return true;
}

// The synopsis column of `help` is as wide as its widest entry, up to this; longer ones push their help
// along instead of widening every line.
constexpr size_t kHelpColumn = 34;

// The length of the UTF-8 sequence at TEXT[AT] (1 to 4), or 0 when the bytes there are not one.
size_t utf8_length(const std::string& text, size_t at) {
    // Plain char may be signed; without the cast a byte such as 0xc3 would turn negative and miss
    // the range tests below.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(at);
    size_t n = 0;
    uint32_t cp = 0;
    if (c < 0x80) return 1;
    // The lead byte gives the length and the top bits of the code point. 0x80 to 0xbf are
    // continuation bytes, 0xc0 and 0xc1 could only begin overlong forms, and 0xf5 upwards would
    // pass U+10FFFF, so none of them starts a sequence.
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
        cp = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        cp = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before the loop reads its later bytes.
    if (at + n > text.size()) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80) return 0;
        // Each continuation byte adds six bits: 0xc3 0xa9 starts with 3 and becomes 3 * 64 + 0x29
        // = 0xe9.
        cp = (cp << 6) | (byte(at + i) & 0x3f);
    }
    // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not UTF-8.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10ffff)) ||
        (cp >= 0xd800 && cp <= 0xdfff))
        return 0;
    return n;
}

}  // namespace

// Works a whole sequence at a time, so a valid multi-byte character is copied intact. Line breaks
// and tabs count as control bytes too: a newline comes out as \x0a, which keeps a message on one
// line.
std::string printable(const std::string& text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t n = utf8_length(text, i);
        if (n == 0 || c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
            // Only the bad byte is skipped, and the next one is tried as a fresh start: 0xe2
            // followed by "A" gives \xe2 and then a plain A.
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

// The base handlers capture this, so a Driver that is copied or moved would still run them against
// the old object.
Driver::Driver(Host host) : host_(std::move(host)) {
    add_base_commands();
}

// The counts worked out here are the ones execute() compares against, so the synopsis is parsed
// once per registration and not on each call.
void Driver::add_command(const std::string& name, const std::string& args, const std::string& help_text,
                         Handler handler) {
    size_t min_args = 0, max_args = 0;
    CS_CHECK(!name.empty() && !help_text.empty());
    CS_CHECK(synopsis_counts(args, &min_args, &max_args));
    commands_[name] = Command{args, help_text, min_args, max_args, std::move(handler)};
}

// A key that was added before gets the new function in its old place, so the list holds no key
// twice.
void Driver::add_state(const std::string& key, std::function<nlohmann::json()> fn) {
    for (auto& [k, f] : state_)
        if (k == key) {
            f = std::move(fn);
            return;
        }
    state_.emplace_back(key, std::move(fn));
}

// Quotes switch the splitting off and on without ending a word, so a"b c"d is the single argument
// "ab cd". There is no escape character, hence no way to put a quote inside an argument.
std::vector<std::string> Driver::tokenize(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    bool in_quotes = false, has = false;
    for (char c : line) {
        if (c == '"') {
            in_quotes = !in_quotes;
            // Marks a word as begun even if nothing follows, so "" gives an empty argument instead
            // of none.
            has = true;
        } else if (!in_quotes && c == '#') {
            // A comment may start in the middle of a word: "tap 1 2#x" still yields the 2, which
            // is pushed after the loop.
            break;
        } else if (!in_quotes && (c == ' ' || c == '\t' || c == '\r')) {
            // In a run of separators only the first one ends a word. Counting \r as a separator
            // lets scripts with CRLF line ends work.
            if (has) out.push_back(cur);
            cur.clear();
            has = false;
        } else {
            cur += c;
            has = true;
        }
    }
    if (in_quotes) throw DriverError("unterminated quote");
    if (has) out.push_back(cur);
    return out;
}

// Both bounds are inclusive. Text that is no number and a number outside the range get different
// messages; a number too large for parse_integer is reported like one outside min and max.
int64_t Driver::to_int64(const std::string& s, const char* what, int64_t min, int64_t max) {
    int64_t v = 0;
    const ParseResult r = parse_integer(s, &v);
    if (r == ParseResult::not_a_number)
        throw DriverError(std::string(what) + " must be a whole number, got '" + s + "'");
    if (r == ParseResult::out_of_range || v < min || v > max)
        throw DriverError(std::string(what) + " must be from " + std::to_string(min) + " to " +
                          std::to_string(max) + ", got '" + s + "'");
    return v;
}

// The int limits serve as the range, so the cast cannot lose anything.
int Driver::to_int(const std::string& s, const char* what) {
    return static_cast<int>(
        to_int64(s, what, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Labels, keys and stored values may hold bytes that are not UTF-8: print them replaced rather than fail.
std::string Driver::json_line(const nlohmann::json& j) {
    // An indent of -1 keeps the output on one line. Without the replace handler, dump() throws on
    // a string that is not valid UTF-8.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
std::string Driver::json_line(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

double Driver::to_double(const std::string& s, const char* what) {
    // Decimal only, as every other number the game reads ("0x10" is refused, as pref-set int does).
    const std::optional<double> v = parse_double(s);
    if (!v) throw DriverError(std::string(what) + " must be a decimal number, got '" + s + "'");
    return *v;
}

double Driver::to_double(const std::string& s, const char* what, double min, double max) {
    const double v = to_double(s, what);
    if (v < min || v > max) {
        // A stream prints the bounds short, as 100000, where std::to_string would give
        // 100000.000000.
        std::ostringstream range;
        range << what << " must be from " << min << " to " << max << ", got '" << s << "'";
        throw DriverError(range.str());
    }
    return v;
}

// The flip is its own inverse, so the same call converts script input and printed output: at a
// height of 1920, 1200 becomes 720 and 720 becomes 1200. It uses the screen height at the time of
// the call.
float Driver::flip_y(float y) {
    return static_cast<float>(screen().height) - y;
}

// The flags are tested before each frame, so once quit is set this runs none. A count of zero or
// less does nothing.
void Driver::frames(int n) {
    for (int i = 0; i < n && !quit_ && stop_signal() == 0; ++i) host_.step_frame();
}

// Times are rounded to milliseconds, so one frame of 1/60 s reads 0.017.
nlohmann::json Driver::state() const {
    nlohmann::json j = nlohmann::json::object();
    j["frame"] = time().frame;
    j["time"] = std::round(time().time * 1000.0) / 1000.0;
    j["unscaledTime"] = std::round(time().unscaled_time * 1000.0) / 1000.0;
    j["clock"] = clock().now().format("yyyy-MM-dd HH:mm:ss");
    // The added fields are read anew on each call and come after the built-in ones, so an added
    // field named "time" would replace the built-in value.
    for (auto& [k, f] : state_) j[k] = f();
    return j;
}

// A width of 0 asks for no padding. The comparison is needed because the sizes are unsigned: a
// line longer than width would otherwise wrap to a huge count.
std::string Driver::help_line(const std::string& name, const Command& c, size_t width) const {
    std::string line = c.args.empty() ? name : name + " " + c.args;
    line.append(line.size() < width ? width - line.size() : 0, ' ');
    return line + "  " + c.help + "\n";
}

std::string Driver::state_fields_line() const {
    // Sorted, as `state` prints them; the fields are named, not read.
    std::vector<std::string> keys = {"frame", "time", "unscaledTime", "clock"};
    for (auto& field : state_) keys.push_back(field.first);
    std::sort(keys.begin(), keys.end());
    // An added field may share a built-in name. unique() drops only neighbouring duplicates, so it
    // depends on the sort above.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::string line = "state fields:";
    for (const std::string& k : keys) line += " " + k;
    return line + "\n";
}

// The first pass finds the column width and the second prints. "pref-set KEY int|float|string
// VALUE" has 35 characters, one over the cap, so its help text starts one column further right
// than the others.
std::string Driver::help() const {
    size_t width = 0;
    for (auto& [name, c] : commands_)
        width = std::max(width, std::min(kHelpColumn, name.size() + 1 + c.args.size()));
    std::string text;
    for (auto& [name, c] : commands_) text += help_line(name, c, width);  // the map keeps them sorted
    return text + state_fields_line();
}

std::string Driver::help(const std::string& name) const {
    auto it = commands_.find(name);
    if (it == commands_.end()) throw DriverError("unknown command '" + name + "' (help lists every command)");
    std::string text = help_line(name, it->second, 0);
    if (name == "state") text += state_fields_line();
    return text;
}

// The handlers outlive this call, so the helper lambdas are captured by value; a reference to them
// would dangle.
void Driver::add_base_commands() {
    // Reads two arguments starting at i and returns them in the engine's bottom-left coordinates.
    // It does not test that they exist: the count check in execute() has done so by then.
    auto point = [](const Args& a, size_t i) {
        return vec2(static_cast<float>(to_double(a[i], "x", -kMaxPixel, kMaxPixel)),
                    flip_y(static_cast<float>(to_double(a[i + 1], "y", -kMaxPixel, kMaxPixel))));
    };
    // One frame follows each event, so a press and its release fall in different frames.
    auto pointer = [this](PointerEvent::Kind kind, vec2 p) {
        input().queue({kind, p});
        frames(1);
    };
    add_command("frames", "N", "run N frames of 1/60 s", [this](const Args& a, std::ostream&) {
        // The upper bound is the largest int, which keeps the cast below exact.
        const int64_t n = to_int64(a[0], "frames", 0, kMaxFrames);
        frames(static_cast<int>(n));
    });
    add_command("wait", "SECONDS", "run SECONDS seconds of 1/60 s frames",
                [this](const Args& a, std::ostream&) {
                    const double s = to_double(a[0], "seconds");
                    if (s < 0) throw DriverError("seconds must not be negative");
                    // Integer division gives 35791394 seconds, or 2147483640 frames, so the
                    // rounded count below still fits an int.
                    constexpr double max_seconds = static_cast<double>(kMaxFrames / 60);
                    if (s > max_seconds)
                        throw DriverError("seconds must be at most " + std::to_string(kMaxFrames / 60) +
                                          ", got '" + a[0] + "'");
                    // Rounds to the nearest frame: 0.5 runs 30 frames, 0.01 runs one and 0.008
                    // runs none.
                    frames(static_cast<int>(std::lround(s * 60.0)));
                });
    add_command("tap", "X Y", "press and release at pixel X, Y (from the top left), a frame each",
                [=](const Args& a, std::ostream&) {
                    const vec2 p = point(a, 0);
                    pointer(PointerEvent::Kind::Press, p);
                    pointer(PointerEvent::Kind::Release, p);
                });
    add_command("press", "X Y", "press the pointer at pixel X, Y and run a frame",
                [=](const Args& a, std::ostream&) { pointer(PointerEvent::Kind::Press, point(a, 0)); });
    add_command("move", "X Y", "move the pointer to pixel X, Y and run a frame",
                [=](const Args& a, std::ostream&) { pointer(PointerEvent::Kind::Move, point(a, 0)); });
    add_command("release", "", "release the pointer where it is and run a frame",
                [=](const Args&, std::ostream&) {
                    // The stored position is already in engine coordinates, so it is not flipped.
                    pointer(PointerEvent::Kind::Release, input().pointer_position());
                });
    add_command("fingers", "N", "put N other fingers on the screen beside the pointer and run a frame",
                [this](const Args& a, std::ostream&) {
                    input().queue({PointerEvent::Kind::Others, input().pointer_position(),
                                   static_cast<int>(to_int64(a[0], "fingers", 0, 9))});
                    frames(1);
                });
    add_command("drag", "X1 Y1 X2 Y2 [FRAMES]",
                "press at X1, Y1, move to X2, Y2 over FRAMES frames (10), release",
                [=](const Args& a, std::ostream&) {
                    // All arguments are parsed before the press, so a bad number fails the line
                    // without leaving the pointer down.
                    const vec2 from = point(a, 0), to = point(a, 2);
                    const int steps = a.size() > 4 ? to_int(a[4], "frames") : 10;
                    if (steps < 1) throw DriverError("drag needs at least 1 frame");
                    pointer(PointerEvent::Kind::Press, from);
                    // Starting at 1 makes the last move land on the end point: from 0 to 100 in 10
                    // steps gives 10, 20 and so on up to 100. With the press and the release, the
                    // default drag takes 12 frames.
                    for (int i = 1; i <= steps; ++i)
                        pointer(PointerEvent::Kind::Move,
                                from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
                    pointer(PointerEvent::Kind::Release, to);
                });
    add_command("state", "", "print one JSON line of the state fields",
                [this](const Args&, std::ostream& out) { out << json_line(state()) << '\n'; });
    add_command(
        "prefs", "", "print the preferences store as one JSON line", [this](const Args&, std::ostream& out) {
            // A host without a prefs function and one that returns null end in the same error.
            PrefsStore* p = host_.prefs ? host_.prefs() : nullptr;
            if (!p) throw DriverError("no preferences store is open");
            nlohmann::json j = nlohmann::json::object();
            for (auto& [k, v] : p->entries()) {
                const std::string& key = k;  // a structured binding cannot be captured by every compiler
                // Each value keeps its stored type in the JSON, so a stored string "5" prints with
                // quotes and a stored int 5 without.
                std::visit([&j, &key](auto&& x) { j[key] = x; }, v);
            }
            out << json_line(j) << '\n';
        });
    add_command("pref-set", "KEY int|float|string VALUE", "store VALUE under KEY as that type",
                [this](const Args& a, std::ostream&) {
                    PrefsStore* p = host_.prefs ? host_.prefs() : nullptr;
                    if (!p) throw DriverError("no preferences store is open");
                    // The type word decides how VALUE is parsed. For float, the range is checked
                    // as a double before narrowing, so 1e39 is refused rather than converted out
                    // of range.
                    if (a[1] == "int")
                        p->set_int(a[0], to_int(a[2], "value"));
                    else if (a[1] == "float")
                        p->set_float(a[0], static_cast<float>(to_double(a[2], "value",
                                                                        -std::numeric_limits<float>::max(),
                                                                        std::numeric_limits<float>::max())));
                    else if (a[1] == "string")
                        p->set_string(a[0], a[2]);
                    else
                        throw DriverError("type must be int, float or string, got '" + a[1] + "'");
                });
    add_command(
        "clock", "+SECONDS|TIME",
        "move the wall clock on by SECONDS, or set it to TIME (\"yyyy-MM-dd HH:mm:ss\")",
        [](const Args& a, std::ostream&) {
            // The empty test comes first because a quoted "" passes the argument count; it then
            // falls through to the TIME form.
            if (!a[0].empty() && a[0][0] == '+') {
                // "+" then digits: the clock moves on (an earlier TIME sets it back).
                const std::string digits = a[0].substr(1);
                // A lone "+" and "+-5" stop here, with a message that quotes the whole argument.
                // "+5x" passes this test and is judged by to_int64().
                if (digits.empty() || digits[0] < '0' || digits[0] > '9')
                    throw DriverError("clock +SECONDS takes a whole number of seconds from 0 to " +
                                      std::to_string(std::numeric_limits<int64_t>::max()) + ", got '" + a[0] +
                                      "'");
                const int64_t s = to_int64(digits, "seconds", 0, std::numeric_limits<int64_t>::max());
                if (!clock().advance(s))
                    throw DriverError("clock " + a[0] + " would leave the years 0001 to 9999");
                return;
            }
            // This is the format of the "clock" field in state, so a printed value can be given
            // back. It holds a space and must be quoted, or it counts as two arguments.
            auto t = DateTime::parse(a[0], "yyyy-MM-dd HH:mm:ss");
            if (!t) throw DriverError("clock takes +SECONDS or \"yyyy-MM-dd HH:mm:ss\", got '" + a[0] + "'");
            clock().set(*t);
        });
    add_command("pause", "", "pause the application (as when it is hidden): no game frame runs until resume",
                [this](const Args&, std::ostream&) {
                    // The flag is set before the frame, so that frame already runs paused.
                    app().set_paused(true);
                    frames(1);
                });
    add_command("resume", "", "resume the application and run a frame", [this](const Args&, std::ostream&) {
        app().set_paused(false);
        frames(1);
    });
    add_command("restart", "", "end the game and start it again on the same data",
                [this](const Args&, std::ostream&) {
                    if (!host_.restart) throw DriverError("restart is not available here");
                    host_.restart();
                });
    // Only sets the flag. run() still finishes this line, with its hook and flush, before the loop
    // ends.
    add_command("quit", "", "end the run", [this](const Args&, std::ostream&) { quit_ = true; });
    register_ui_commands(*this);  // click, where, text: the interface toolkit is the engine's
    // The text is built when asked for, so commands registered after this one are listed too.
    add_command("help", "[COMMAND]", "list every command with its arguments, or show COMMAND's",
                [this](const Args& a, std::ostream& out) { out << (a.empty() ? help() : help(a[0])); });
}

// A blank or comment-only line has no tokens and does nothing. The name and the count are checked
// before the handler is called, so a mistyped line has no partial effect.
void Driver::execute(const std::string& line, std::ostream& out) {
    const std::vector<std::string> tokens = tokenize(line);
    if (tokens.empty()) return;
    auto it = commands_.find(tokens[0]);
    if (it == commands_.end())
        throw DriverError("unknown command '" + tokens[0] + "' (help lists every command)");
    const Args args(tokens.begin() + 1, tokens.end());
    // A reference is enough here: map entries stay in place when a handler registers further
    // commands.
    const Command& c = it->second;
    if (args.size() < c.min_args || args.size() > c.max_args) {
        std::ostringstream msg;
        msg << tokens[0] << " takes ";
        // Gives "tap takes 2 arguments, got 1", or "drag takes 4 to 5 arguments, got 3" when some
        // are optional.
        if (c.min_args == c.max_args)
            msg << c.min_args;
        else
            msg << c.min_args << " to " << c.max_args;
        msg << " argument" << (c.max_args == 1 ? "" : "s") << ", got " << args.size();
        throw DriverError(msg.str());
    }
    c.handler(args, out);
}

// Reads the buffer byte by byte so that the length limit applies while the line grows;
// std::getline would first store the whole line. Going past the stream's own functions also lets a
// read exception arrive here with its message, where they would only set a flag.
Driver::ReadResult Driver::read_line(std::istream& in, std::string* line, std::string* error) {
    line->clear();
    std::streambuf* buf = in.rdbuf();
    if (!buf) return ReadResult::End;
    for (;;) {
        int c = std::char_traits<char>::eof();
        try {
            c = buf->sbumpc();
        } catch (const std::ios_base::failure& e) {
            // A file stream reports a failed read (a directory, an I/O error) by throwing.
            in.setstate(std::ios::badbit);
            *error = e.code() ? e.code().message() : std::string(e.what());
            return ReadResult::Error;
        }
        // A last line without a line break still counts as a line; the call after it reports the
        // end.
        if (c == std::char_traits<char>::eof()) return line->empty() ? ReadResult::End : ReadResult::Line;
        if (c == '\n') return ReadResult::Line;
        // The line break is tested first, so a line of exactly kMaxLineBytes is accepted and one
        // byte more is not.
        if (line->size() >= kMaxLineBytes) return ReadResult::TooLong;
        line->push_back(static_cast<char>(c));
    }
}

// Blank and comment lines are counted too, so the reported number matches the script as an editor
// shows it.
int Driver::run(std::istream& in, std::ostream& out, std::ostream& err) {
    std::string line;
    int number = 0;
    bool failed = false;
    // Flushing the output first keeps earlier results ahead of the message when both streams share
    // a terminal. Other exceptions have not been through printable(); for a DriverError the second
    // pass changes nothing.
    auto report = [&](const std::string& message) {
        out.flush();
        err << "line " << number << ": " << printable(message) << std::endl;
        failed = true;
    };
    // Both flags are tested before reading, so after quit the run does not wait for another line
    // of input.
    while (!quit_ && stop_signal() == 0) {
        std::string read_error;
        const ReadResult r = read_line(in, &line, &read_error);
        if (r == ReadResult::End) break;
        ++number;
        // A script that cannot be read is never a finished script: these end the run in every mode.
        if (r == ReadResult::TooLong) {
            report("line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
            return 1;
        }
        if (r == ReadResult::Error) {
            report("cannot read the script: " + read_error);
            return 1;
        }
        // Catches every standard exception, so one thrown inside a game frame is also reported
        // against the line that ran it.
        try {
            execute(line, out);
        } catch (const std::exception& e) {
            report(e.what());
            if (!keep_going_) return 1;
        }
        // With keep-going this runs after a failed line as well, since a command may have changed
        // something before it threw.
        if (host_.after_command) host_.after_command();
        out.flush();
        // Tested after the flush because a buffered write may show its failure only then.
        if (!out) {
            err << "line " << number << ": cannot write the output (it was closed): the run ends"
                << std::endl;
            return 1;
        }
    }
    return failed ? 1 : 0;
}

}  // namespace eng
