// A headless game whose frame size changes between screenshots (as the benchmark's two frame sizes do)
// draws the second picture at the new size into the new target, not into the target it had before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stb/stb_image.h>

#include "engine/core/input.h"
#include "engine/driver/driver.h"
#include "game/app/game_app.h"
#include "game/app/options.h"
#include "tests/app/headless_options.h"
#include "tests/common/fresh_folder.h"

namespace fs = std::filesystem;

namespace {

// What the test keeps of a screenshot: averages and shares, which can be compared between pictures
// of different sizes where single pixels cannot. The defaults stand for a file that did not load:
// size 0 x 0 and wholly blank, so the checks on it fail.
struct Picture {
    int width = 0, height = 0;
    double mean[3] = {0, 0, 0};  // mean red, green, blue
    double blank = 1;            // share of pixels that are all zero (never drawn)
};

Picture Load(const fs::path& p) {
    Picture pic;
    int n = 0;
    // The last argument asks for four channels whatever the file holds, hence the step of 4 bytes
    // per pixel below.
    unsigned char* data = stbi_load(p.string().c_str(), &pic.width, &pic.height, &n, 4);
    if (!data) return pic;
    const size_t count = static_cast<size_t>(pic.width) * pic.height;
    size_t zero = 0;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* px = data + i * 4;
        for (int c = 0; c < 3; ++c) pic.mean[c] += px[c];
        zero += px[0] == 0 && px[1] == 0 && px[2] == 0;
    }
    for (double& m : pic.mean) m /= static_cast<double>(count);
    pic.blank = static_cast<double>(zero) / static_cast<double>(count);
    stbi_image_free(data);
    return pic;
}

TEST(OffscreenResize, ScreenshotAfterTheFrameSizeChangesShowsTheGameAtTheNewSize) {
    const fs::path dir = test_support::FreshFolder("cs-resize");
    ASSERT_FALSE(dir.empty());
    const fs::path small = dir / "small.png", large = dir / "large.png";
    std::ofstream(dir / "resize.script")
        << "wait 2.6\nads consent decline\nwait 1\nscreenshot " << small.string()
        << "\nresize 1080 1920\nframes 2\nscreenshot " << large.string() << "\nquit\n";
    // Starts at half the later width and height, the same 9:16 shape, so both pictures should have
    // nearly the same mean colours.
    const cs::Options o = test_support::HeadlessOptions(dir, dir / "resize.script", 540, 960);
    cs::GameApp app(o);
    // Registered before run(), which executes the script that uses it.
    app.driver().add_command("resize", "W H", "change the frame size",
                             [](const eng::Driver::Args& a, std::ostream&) {
                                 eng::screen().width = std::stoi(a[0]);
                                 eng::screen().height = std::stoi(a[1]);
                             });
    const int code = app.run();
    // Comes before the exit code check, so a machine that cannot draw skips the test whatever
    // run() returned.
    if (!fs::exists(small)) GTEST_SKIP() << "no off-screen GL context here";
    ASSERT_EQ(code, 0);

    const Picture a = Load(small), b = Load(large);
    ASSERT_EQ(b.width, 1080);
    ASSERT_EQ(b.height, 1920);
    // A 540x960 picture in a corner of the 1080x1920 one would cover a quarter of it and leave
    // about 0.75 blank.
    EXPECT_LT(b.blank, 0.05) << "the large picture was never drawn";
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(b.mean[c], a.mean[c], 12.0) << "colour channel " << c;
}

}  // namespace
