// Reduced motion comes from the settings: a data folder's settings.json with motion.reduced turns the
// particle bursts off for the run, and a run without it has them on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/fx/particles.h"
#include "game/app/game_app.h"
#include "game/app/options.h"
#include "tests/common/fresh_folder.h"
#include "tests/common/shipped_assets.h"

namespace fs = std::filesystem;

namespace {

bool RunWith(const char* settings) {
    const fs::path dir = test_support::FreshFolder("cs-motion");
    EXPECT_FALSE(dir.empty());
    fs::create_directories(dir / "data");
    if (settings) std::ofstream(dir / "data" / "settings.json") << settings;
    std::ofstream(dir / "run.script") << "frames 2\nquit\n";
    cs::Options o;
    o.headless = true;
    o.data_dir = (dir / "data").string();
    o.assets_dir = test_support::ShippedAssets().string();
    o.device_language = "English";
    o.script = (dir / "run.script").string();
    cs::GameApp app(o);
    EXPECT_EQ(app.run(), 0);
    return eng::fx::reduced_motion();
}

TEST(ReducedMotion, TheSettingTurnsBurstsOffForTheRun) {
    EXPECT_TRUE(RunWith(R"({"motion": {"reduced": true}})"));
    EXPECT_FALSE(RunWith(nullptr));
    EXPECT_FALSE(RunWith(R"({"motion": {"reduced": false}})"));
    eng::fx::set_reduced_motion(false);
}

}  // namespace
