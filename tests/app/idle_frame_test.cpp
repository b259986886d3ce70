// Idle frames are not drawn again, and the picture after an idle stretch is the picture before it: in
// the window (where the screenshot draws afresh) and off-screen (where it reads the frame kept in place).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <stb/stb_image.h>

namespace fs = std::filesystem;

namespace {

bool have(const char* tool) {
    const std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

std::vector<unsigned char> pixels(const fs::path& p) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(p.string().c_str(), &w, &h, &n, 4);
    if (!data) return {};
    std::vector<unsigned char> out(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return out;
}

// Every "frames_drawn" figure of the output's state lines, in order.
std::vector<int> frames_drawn(const std::string& out) {
    std::vector<int> v;
    const std::regex re("\"frames_drawn\":([0-9]+)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), re); it != std::sregex_iterator(); ++it)
        v.push_back(std::stoi((*it)[1]));
    return v;
}

class IdleFrame : public ::testing::TestWithParam<bool> {  // true: windowed under Xvfb
protected:
    fs::path dir;
    void SetUp() override {
        if (GetParam() && !have("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed: no windowed run";
        dir =
            fs::temp_directory_path() / ("cs_idle_" + std::to_string(::getpid()) + (GetParam() ? "w" : "h"));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
    int run(const std::string& script, std::string* out) {
        std::ofstream(dir / "script.txt") << script;
        const std::string prefix = GetParam() ? "xvfb-run -a -s '-screen 0 720x1280x24' " : "";
        const std::string mode = GetParam() ? "" : " --headless --screen 540x960";
        const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + prefix + std::string(CS_GAME_EXE) + mode +
                                " --data-dir " + (dir / "data").string() + " --seed 1 --script " +
                                (dir / "script.txt").string() + " >" + (dir / "out.txt").string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        std::ifstream in(dir / "out.txt");
        *out = std::string(std::istreambuf_iterator<char>(in), {});
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_P(IdleFrame, IdleStretchDrawsNothingAndLeavesThePictureAsItWas) {
    const fs::path before = dir / "before.png", after = dir / "after.png", level = dir / "level.png";
    // The main screen settles, then ten seconds of frames in which nothing moves, then a level (counted
    // after its screenshot: a headless run draws only the frames screenshots ask for).
    const std::string script = "wait 2.6\nads consent decline\nwait 1\nscreenshot " + before.string() +
                               "\nstate\nwait 10\nstate\nscreenshot " + after.string() +
                               "\nclick UI_Main/m_StartGame_Btn_Obj\nwait 1.5\nscreenshot " + level.string() +
                               "\nstate\nquit\n";
    std::string out;
    ASSERT_EQ(run(script, &out), 0) << out;
    const std::vector<int> drawn = frames_drawn(out);
    ASSERT_EQ(drawn.size(), 3u) << out;
    EXPECT_EQ(drawn[1], drawn[0]) << "ten idle seconds drew no frame";
    EXPECT_GT(drawn[2], drawn[1]) << "a new level is drawn";

    const std::vector<unsigned char> a = pixels(before), b = pixels(after), c = pixels(level);
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "the frame after the idle stretch differs from the one before it";
    EXPECT_FALSE(b == c) << "the level's frame must not be the kept main screen";
}

INSTANTIATE_TEST_SUITE_P(Modes, IdleFrame, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Windowed" : "Offscreen"; });

}  // namespace
