// The headless game's command line: scripts that cannot be read, clocks outside the years a save can
// hold, and --keep-going at a prompt. Each failure is a clear message and exit code 1 (2 for a bad
// command line), never a silent success.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class CommandLine : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("cs_command_line_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Runs the game headless with ARGS (shell words), standard input from INPUT; returns the exit code.
    int run(const std::string& args, const std::string& input = "") {
        std::ofstream(dir / "in.txt") << input;
        const std::string cmd = std::string(CS_GAME_EXE) + " --headless --data-dir " +
                                (dir / "data").string() + " --seed 1 " + args + " <" +
                                (dir / "in.txt").string() + " >" + (dir / "out.txt").string() + " 2>" +
                                (dir / "err.txt").string();
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string read(const char* name) const {
        std::ifstream in(dir / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(CommandLine, BadScriptsAndClocksAreErrors) {
    struct Case {
        std::string args;
        int code;
        std::string error;
    } cases[] = {
        {"--script " + fs::temp_directory_path().string(), 1,
         "cannot read script " + fs::temp_directory_path().string() + ": it is a directory"},
        {"--script /dev/zero", 1, "line 1: line is longer than 65536 bytes"},
        {"--script " + (fs::temp_directory_path() / "cs-no-such-script.txt").string(), 1,
         "cs-no-such-script.txt: No such file or directory"},
        {"--clock '0000-12-31 23:59:59' --script -", 2,
         "--clock needs \"yyyy-MM-dd HH:mm:ss\" from year 0001 to 9999"},
        {"--clock '10000-01-01 00:00:00' --script -", 2, "--clock needs"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), c.code) << c.args << "\n" << read("err.txt");
        EXPECT_NE(read("err.txt").find(c.error), std::string::npos) << c.args << "\n" << read("err.txt");
    }
}

TEST_F(CommandLine, KeepGoingReportsAFailingLineAndRunsTheRest) {
    const std::string script = "frames 1\nbogus 1\nframes 1\nstate\n";
    // Without the flag the run stops at the failing line.
    EXPECT_EQ(run("--script -", script), 1);
    EXPECT_EQ(read("err.txt"), "line 2: unknown command 'bogus' (help lists every command)\n");
    EXPECT_EQ(read("out.txt"), "");
    // With it the error is reported and the later lines run; the exit code still tells of the failure.
    EXPECT_EQ(run("--script - --keep-going", script), 1);
    EXPECT_EQ(read("err.txt"), "line 2: unknown command 'bogus' (help lists every command)\n");
    EXPECT_NE(read("out.txt").find("\"frame\":2"), std::string::npos) << read("out.txt");
}

TEST_F(CommandLine, HelpNamesEveryCommand) {
    EXPECT_EQ(run("--help"), 0);
    const std::string help = read("err.txt");
    for (const char* c :
         {"cabinet-sort [--headless]", "cabinet-sort validate", "cabinet-sort levels [--csv]"})
        EXPECT_NE(help.find(c), std::string::npos) << c << " missing from:\n" << help;
}

}  // namespace
