#pragma once
// The options of a headless game a test starts in-process: its data under DIR, the shipped assets, seed 1,
// English, a screen of WIDTH x HEIGHT and SCRIPT to run.
#include <filesystem>

#include "game/app/options.h"
#include "tests/common/shipped_assets.h"

namespace test_support {

inline cs::Options HeadlessOptions(const std::filesystem::path& dir, const std::filesystem::path& script,
                                   int width = 1080, int height = 1920) {
    cs::Options o;
    o.headless = true;
    o.data_dir = (dir / "data").string();
    o.assets_dir = ShippedAssets().string();
    o.seed = 1;
    o.screen_width = width;
    o.screen_height = height;
    o.screen_given = true;
    o.device_language = "English";
    o.script = script.string();
    return o;
}

}  // namespace test_support
