#pragma once
// Resources by path without extension under the assets folder:
// "Config/LevelConfig" -> assets/Config/LevelConfig.json, "Language/English" -> assets/Language/English.txt.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct TextResource {
    std::string text;
    std::filesystem::path file;  // the file it came from, for error messages
};

class Resources {
public:
    // The assets folder: --assets-dir, else $CS_ASSETS_DIR, else the source tree's assets/.
    static void set_root(const std::filesystem::path& root);
    static const std::filesystem::path& root();
    // Looks for PATH.json, PATH.txt, then PATH as given. nullopt when no such file.
    static std::optional<TextResource> load_text(std::string_view path);
    // The file a resource path would resolve to (first existing candidate), or nullopt.
    static std::optional<std::filesystem::path> find(std::string_view path);
};

}  // namespace eng
