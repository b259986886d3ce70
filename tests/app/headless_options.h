#pragma once
// The options of a headless game a test starts in-process: its data under DIR, the shipped assets, seed 1,
// English, a screen of WIDTH x HEIGHT and SCRIPT to run.
#include <filesystem>

#include "game/app/options.h"
#include "tests/common/shipped_assets.h"

namespace test_support {

inline cs::Options HeadlessOptions(const std::filesystem::path& dir, const std::filesystem::path& script,
                                   int width = 1080, int height = 1920) {
    return cs::HeadlessRun((dir / "data").string(), ShippedAssets().string(), script.string(), width, height);
}

}  // namespace test_support
