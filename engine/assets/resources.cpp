/*
 * Turns an extensionless resource path into a file under one process-wide root folder and reads
 * that file whole. load_text goes through find, so both share its path checks and extension order.
 * Nothing is cached, so each call looks at the disk again.
 */
#include "engine/assets/resources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace eng {
namespace {

std::filesystem::path& root_path() {
    static std::filesystem::path p = [] {
        if (const char* env = std::getenv("CS_ASSETS_DIR"); env && *env) return std::filesystem::path(env);
#ifdef CS_SOURCE_ASSETS_DIR
        return std::filesystem::path(CS_SOURCE_ASSETS_DIR);
#else
        return std::filesystem::path("assets");
#endif
    }();
    return p;
}

}  // namespace

void Resources::set_root(const std::filesystem::path& root) {
    root_path() = root;
}
const std::filesystem::path& Resources::root() {
    return root_path();
}

std::optional<std::filesystem::path> Resources::find(std::string_view path) {
    // Resource paths never leave the assets folder.
    const std::filesystem::path rel(path);
    if (rel.is_absolute()) return std::nullopt;
    for (const auto& part : rel)
        if (part == "..") return std::nullopt;
    // The order settles which file wins: with X.json and X.txt both present, "X" gives X.json. The
    // empty extension lets a path that already carries its own still resolve.
    for (const char* ext : {".json", ".txt", ""}) {
        std::filesystem::path p = root() / (std::string(path) + ext);
        // With an error code, a failed file check counts as no match instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

std::optional<TextResource> Resources::load_text(std::string_view path) {
    auto file = find(path);
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return TextResource{ss.str(), *file};
}

}  // namespace eng
