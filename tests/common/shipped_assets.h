#pragma once
// The shipped assets folder a test reads: CS_ASSETS_DIR (ctest sets it), else the source tree's, so a test
// binary run by hand finds the same files.
#include <cstdlib>
#include <filesystem>

namespace test_support {

inline std::filesystem::path ShippedAssets() {
    const char* env = std::getenv("CS_ASSETS_DIR");
    return env && *env ? std::filesystem::path(env) : std::filesystem::path(CS_SOURCE_ASSETS_DIR);
}

}  // namespace test_support
