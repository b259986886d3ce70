// The game in a real window under Xvfb: it starts, draws, and a screenshot of it is not blank.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace fs = std::filesystem;

namespace {

// Plays a short script in the game on a virtual X display, then reads back the screenshots it
// saved and judges them by size and by how many colours they hold. The fixture skips the test when
// xvfb-run cannot be found, and otherwise keeps the script, game data, output and pictures in one
// folder named by process id. The game's output is read only to explain a failed run.
bool have(const char* tool) {
    const std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> px;  // RGBA
    bool load(const fs::path& p) {
        int n = 0;
        // The final 4 asks for RGBA whatever the file holds, so px gets four bytes per pixel and
        // n, the file's own channel count, is not needed.
        unsigned char* data = stbi_load(p.string().c_str(), &w, &h, &n, 4);
        if (!data) return false;
        px.assign(data, data + static_cast<size_t>(w) * h * 4);
        stbi_image_free(data);
        return true;
    }
    // How many distinct coarse colours the picture holds: a blank or single-colour frame has 1 or 2.
    int distinct_colours() const {
        std::vector<bool> seen(4096);
        int n = 0;
        for (size_t i = 0; i + 3 < px.size(); i += 4) {
            // The top four bits of red, green and blue form a key from 0 to 4095, hence the 4096
            // flags; alpha is ignored. Pixel (255, 128, 7) gives 15, 8 and 0, so 3840 + 128 =
            // 3968.
            const int key = (px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | (px[i + 2] >> 4);
            if (!seen[key]) seen[key] = true, ++n;
        }
        return n;
    }
};

class WindowedSmoke : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        if (!have("xvfb-run"))
            GTEST_SKIP() << "xvfb-run is not installed (./test.sh installs it): no windowed test";
        dir = fs::temp_directory_path() / ("cs_windowed_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // TearDown also runs after a skip in SetUp, when dir was never set.
        if (!dir.empty()) fs::remove_all(dir);
    }
    int run_script(const std::string& script) {
        std::ofstream(dir / "script.txt") << script;
        // System GL and sound drivers leak small blocks on exit that are not ours.
        const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 720x1280x24' " +
                                std::string(CS_GAME_EXE) + " --data-dir " + (dir / "data").string() +
                                " --seed 1 --script " + (dir / "script.txt").string() + " >" +
                                (dir / "out.txt").string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string output() const {
        std::ifstream in(dir / "out.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(WindowedSmoke, MainScreenAndALevelDrawInTheWindow) {
    const fs::path start = dir / "start.png", level = dir / "level.png";
    ASSERT_EQ(run_script("frames 150\nscreenshot " + start.string() +
                         "\nbuild-level 2\nframes 5\nscreenshot " + level.string() + "\nquit\n"),
              0)
        << output();
    for (const auto& p : {start, level}) {
        Image img;
        ASSERT_TRUE(img.load(p)) << p;
        EXPECT_EQ(img.w, 540) << "the window opens at 540x960 logical pixels";
        EXPECT_EQ(img.h, 960);
        EXPECT_GT(img.distinct_colours(), 12) << p << " looks blank";
    }
}

}  // namespace
