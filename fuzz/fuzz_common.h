#pragma once
// Shared by the fuzz targets: a scratch copy of the shipped assets that a target may overwrite one file
// of, and quiet logs (a fuzz run makes millions of error lines; they cost time and say nothing).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace fuzz {

inline std::filesystem::path shipped_assets() {
    const char* env = std::getenv("CS_ASSETS_DIR");
    return env && *env ? std::filesystem::path(env) : std::filesystem::path(CS_SOURCE_ASSETS_DIR);
}

// A private copy of the shipped assets, made on first use and removed at exit.
inline const std::filesystem::path& scratch_assets() {
    static const std::filesystem::path dir = [] {
        const auto d = std::filesystem::temp_directory_path() / ("cs-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(d);
        std::filesystem::copy(shipped_assets(), d, std::filesystem::copy_options::recursive);
        std::atexit([] { std::filesystem::remove_all(scratch_assets()); });
        return d;
    }();
    return dir;
}

inline void write_file(const std::filesystem::path& p, const uint8_t* data, size_t size) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string_view text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline void quiet_logs() {
    static const bool once = [] {
        eng::set_log_sink([](eng::LogLevel, std::string_view) {});
        return true;
    }();
    (void)once;
}

}  // namespace fuzz
