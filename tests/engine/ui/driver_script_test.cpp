// The driver's script loop and base commands: numbers out of range fail the line instead of wrapping,
// --keep-going reports a failing line and goes on, unreadable scripts end the run, output survives
// bytes that are not UTF-8, and `help` lists every command from the synopsis its count is checked by.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/check.h"
#include "engine/core/clock.h"
#include "engine/core/time.h"
#include "engine/driver/driver.h"
#include "engine/driver/ui_commands.h"
#include "engine/ui/label.h"
#include "tests/engine/ui/ui_fixture.h"

namespace eng::test {
namespace {

class DriverScript : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        clock().set(DateTime{2026, 3, 2, 10, 0, 0});
        driver_ = std::make_unique<Driver>(Driver::Host{[] { app().frame(1.0 / 60); }, {}, {}, {}});
        register_ui_commands(*driver_);
    }
    void TearDown() override {
        clock().use_system_time();
        UiFixture::TearDown();
    }
    std::string error_of(const std::string& line) {
        std::ostringstream out;
        try {
            driver_->execute(line, out);
        } catch (const DriverError& e) {
            return e.what();
        }
        return "";
    }
    struct Run {
        int code;
        std::string out, err;
    };
    Run run(std::istream& in) {
        std::ostringstream out, err;
        const int code = driver_->run(in, out, err);
        return {code, out.str(), err.str()};
    }
    Run run(const std::string& script) {
        std::istringstream in(script);
        return run(in);
    }
    std::string now() const { return clock().now().format("yyyy-MM-dd HH:mm:ss"); }
    std::unique_ptr<Driver> driver_;
};

TEST_F(DriverScript, NumbersOutOfRangeFailTheLineAndChangeNothing) {
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"frames 4294967297", "frames must be from 0 to 2147483647, got '4294967297'"},
        {"frames 99999999999999999999", "frames must be from 0 to 2147483647"},
        {"frames -1", "frames must be from 0 to 2147483647, got '-1'"},
        {"frames 1.5", "frames must be a whole number, got '1.5'"},
        {"wait 1e18", "seconds must be at most 35791394, got '1e18'"},
        {"wait -0.5", "seconds must not be negative"},
        {"clock +99999999999999", "clock +99999999999999 would leave the years 0001 to 9999"},
        {"clock +-99999999999999", "clock +SECONDS takes a whole number of seconds from 0 to"},
        {"clock +-5",
         "clock +SECONDS takes a whole number of seconds from 0 to 9223372036854775807, got '+-5'"},
        {"clock ++5", "clock +SECONDS takes a whole number of seconds from 0 to"},
        {"tap 1e23 0", "x must be from -100000 to 100000, got '1e23'"},
        {"tap 5 -1e23", "y must be from -100000 to 100000, got '-1e23'"},
        {"tap 0x10 5", "x must be a decimal number, got '0x10'"},
        {"move inf 5", "x must be a decimal number, got 'inf'"},
        {"drag 0 0 1e9 0", "x must be from -100000 to 100000, got '1e9'"},
        {"wait 0x10", "seconds must be a decimal number, got '0x10'"},
        {"clock +99999999999999999999", "seconds must be from"},
        {"clock \"0000-12-31 23:59:59\"", "clock takes +SECONDS or \"yyyy-MM-dd HH:mm:ss\""},
        {"drag 0 0 10 10 4294967297", "frames must be from"},
    };
    for (const Case& c : cases) {
        const long long frame = time().frame;
        const std::string err = error_of(c.line);
        EXPECT_NE(err.find(c.error), std::string::npos) << c.line << " -> " << err;
        EXPECT_EQ(time().frame, frame) << c.line;
        EXPECT_EQ(now(), "2026-03-02 10:00:00") << c.line;
    }
    // In range, the same commands do what they say.
    EXPECT_EQ(error_of("clock +4294967296"), "");
    EXPECT_EQ(now(), "2162-04-08 16:28:16");
    const long long frame = time().frame;
    EXPECT_EQ(error_of("frames 3"), "");
    EXPECT_EQ(error_of("wait 0.5"), "");
    EXPECT_EQ(time().frame - frame, 33);
}

TEST_F(DriverScript, KeepGoingReportsTheLineAndRunsTheRest) {
    const std::string script = "frames 1\nbogus\nframes 2\nframes x\nframes 3\n";
    Run stop = run(script);
    EXPECT_EQ(stop.code, 1);
    EXPECT_EQ(stop.err, "line 2: unknown command 'bogus' (help lists every command)\n");
    EXPECT_EQ(time().frame, 1);
    driver_->set_keep_going(true);
    Run going = run(script);
    EXPECT_EQ(going.code, 1);  // the run went on, but a line failed
    EXPECT_EQ(going.err,
              "line 2: unknown command 'bogus' (help lists every command)\nline 4: frames must be a whole "
              "number, got 'x'\n");
    EXPECT_EQ(time().frame, 1 + 1 + 2 + 3);
    EXPECT_EQ(run("frames 1\n").code, 0);
}

TEST_F(DriverScript, UnreadableScriptsEndTheRunInEveryMode) {
    driver_->set_keep_going(true);
    // A line with no end (what /dev/zero gives) is refused at the limit instead of filling memory.
    Run long_line = run("frames 1\n" + std::string(Driver::kMaxLineBytes + 1, '\0') + "\nframes 1\n");
    EXPECT_EQ(long_line.code, 1);
    EXPECT_EQ(long_line.err, "line 2: line is longer than 65536 bytes\n");
    EXPECT_EQ(time().frame, 1);
    // A line of exactly the limit is read; the last line needs no line break.
    EXPECT_EQ(run("# " + std::string(Driver::kMaxLineBytes - 2, 'x') + "\nframes 1").code, 0);
    EXPECT_EQ(time().frame, 2);
    // A read error is not the end of the script.
    std::ifstream dir(std::filesystem::temp_directory_path());
    ASSERT_TRUE(dir.is_open());
    Run unreadable = run(dir);
    EXPECT_EQ(unreadable.code, 1);
    EXPECT_EQ(unreadable.err, "line 1: cannot read the script: Is a directory\n");
}

TEST_F(DriverScript, InvalidUtf8InALabelIsPrintedReplaced) {
    GameObject* label = node(canvas_, "Label", {0, 0}, {200, 50});
    label->add_component<Text>()->set_text(
        "Pl\xff"
        "ay \xc3");
    std::ostringstream out;
    driver_->execute("text Canvas/Label", out);
    EXPECT_EQ(out.str(),
              "{\"active\":true,\"path\":\"Canvas/Label\",\"text\":\"Pl\xef\xbf\xbd"
              "ay \xef\xbf\xbd\"}\n");
}

// Script bytes quoted in an error are shown escaped: a NUL no longer cuts the message, and control
// bytes or bytes that are not UTF-8 never reach the terminal raw. Valid UTF-8 is shown as it is.
TEST_F(DriverScript, ErrorsShowTheScriptsBytesEscaped) {
    using namespace std::string_literals;
    struct Case {
        std::string line, err;
    } cases[] = {
        {"frames 1\0x\n"s, "line 1: frames must be a whole number, got '1\\x00x'\n"},
        {"bo\0gus\n"s, "line 1: unknown command 'bo\\x00gus' (help lists every command)\n"},
        {"tap \x1b[2J 0\n", "line 1: x must be a decimal number, got '\\x1b[2J'\n"},
        {"frames \xff\xc3\n", "line 1: frames must be a whole number, got '\\xff\\xc3'\n"},
        {"frames \xc0\xaf\n", "line 1: frames must be a whole number, got '\\xc0\\xaf'\n"},  // overlong '/'
        {"frames \xed\xa0\x80\n", "line 1: frames must be a whole number, got '\\xed\\xa0\\x80'\n"},
        {"frames d\xc3\xa9j\xc3\xa0\n", "line 1: frames must be a whole number, got 'd\xc3\xa9j\xc3\xa0'\n"},
        {"frames \x7f\n", "line 1: frames must be a whole number, got '\\x7f'\n"},
    };
    for (const Case& c : cases) {
        const Run r = run(c.line);
        EXPECT_EQ(r.code, 1) << printable(c.line);
        EXPECT_EQ(r.err, c.err) << printable(c.line);
    }
}

TEST_F(DriverScript, HelpListsEveryCommandSortedWithItsArgumentsThenTheStateFields) {
    driver_->add_command("zz-echo", "WORD [MORE]", "print WORD", [](const Driver::Args&, std::ostream&) {});
    driver_->add_state("score", [] { return 1; });
    std::ostringstream out;
    driver_->execute("help", out);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "state fields: clock frame score time unscaledTime");
    lines.pop_back();
    std::vector<std::string> names;
    for (const std::string& l : lines) names.push_back(l.substr(0, l.find(' ')));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << out.str();
    for (const char* name : {"click", "drag", "help", "tap", "zz-echo"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    // The help texts start in one column, after the widest synopsis.
    auto line_of = [&](const std::string& name) {
        return lines[std::find(names.begin(), names.end(), name) - names.begin()];
    };
    const std::string tap = line_of("tap"), echo = line_of("zz-echo");
    EXPECT_EQ(tap.rfind("tap X Y ", 0), 0u) << tap;
    EXPECT_EQ(echo.rfind("zz-echo WORD [MORE] ", 0), 0u) << echo;
    EXPECT_EQ(tap.find("press and release"), echo.find("print WORD"));

    // One command's line, and the state fields with `state`'s.
    EXPECT_EQ(
        run("help drag\n").out,
        "drag X1 Y1 X2 Y2 [FRAMES]  press at X1, Y1, move to X2, Y2 over FRAMES frames (10), release\n");
    EXPECT_EQ(run("help state\n").out,
              "state  print one JSON line of the state fields\n"
              "state fields: clock frame score time unscaledTime\n");
    EXPECT_EQ(error_of("help bogus"), "unknown command 'bogus' (help lists every command)");
}

TEST_F(DriverScript, TheSynopsisSetsTheArgumentCount) {
    struct Case {
        const char* args;
        const char* line;
        const char* error;  // "" for a line that runs
    } cases[] = {
        {"", "t", ""},
        {"", "t 1", "t takes 0 arguments, got 1"},
        {"A B", "t 1", "t takes 2 arguments, got 1"},
        {"A [B] [C]", "t", "t takes 1 to 3 arguments, got 0"},
        {"A [B] [C]", "t 1 2 3", ""},
        {"A [B] [C]", "t 1 2 3 4", "t takes 1 to 3 arguments, got 4"},
    };
    for (const Case& c : cases) {
        int runs = 0;
        driver_->add_command("t", c.args, "test", [&runs](const Driver::Args&, std::ostream&) { ++runs; });
        EXPECT_EQ(error_of(c.line), c.error) << c.args << " / " << c.line;
        EXPECT_EQ(runs, *c.error ? 0 : 1) << c.args << " / " << c.line;
    }
    // A command with no help, or a synopsis the count cannot be read from, is a logged programmer error
    // and is not registered.
    struct Bad {
        const char *args, *help;
    } bad[] = {{"", ""}, {"[A] B", "h"}, {"[A", "h"}, {"A]", "h"}};
    for (const Bad& b : bad) {
        const int failures = check_failures();
        driver_->add_command("bad", b.args, b.help, [](const Driver::Args&, std::ostream&) {});
        EXPECT_EQ(check_failures(), failures + 1) << b.args;
        EXPECT_EQ(error_of("bad"), "unknown command 'bad' (help lists every command)") << b.args;
    }
}

}  // namespace
}  // namespace eng::test
