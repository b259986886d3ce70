#pragma once
// The game's settings file: advert unit identifiers, the attribution key and app id, the advertising
// network's name, the store page address, the simulated SDKs' behaviour and the font files per role.
//
// The shipped file is assets/Settings/settings.json. A file of the same name in the data directory
// overrides it key by key: objects merge recursively, any other value replaces the shipped one, so an
// override can hold a single key. Keys are read by dotted path ("ads.units.banner"); every getter takes
// the default to use when the key is missing or of another type, so a missing file still runs. A key
// that is there with a value of another type is a mistake in the file: the first read of it logs a
// warning naming the key and the type it needs (never the value).
//
// A file that is not valid JSON is an error naming the file, line and column; the settings then keep
// what was loaded before it (the shipped values when the override is broken). Values are never written
// to the log: the attribution key is a secret, and the other values gain nothing by being echoed.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

class Settings {
public:
    // Replaces everything with the file's content. False with *error ("FILE:LINE:COLUMN: what") when the
    // file is missing or broken; the settings are then left as they were.
    bool load_file(const std::filesystem::path& file, std::string* error = nullptr);
    // Merges the file into what is loaded. A missing file is no error (nothing to override).
    bool merge_file(const std::filesystem::path& file, std::string* error = nullptr);
    // Shipped file, then the override in data_dir (when given). Every error is logged (file and place,
    // never a value) and returned joined by new lines; the settings hold whatever loaded.
    bool load(const std::filesystem::path& shipped, const std::filesystem::path& data_dir,
              std::string* error = nullptr);
    // Merges JSON text (tests; `name` names it in errors).
    bool merge_text(std::string_view text, std::string_view name, std::string* error = nullptr);

    bool has(std::string_view path) const { return find(path) != nullptr; }
    // The value at a dotted path as it is, or null (for checks of kind and range).
    const nlohmann::json* value(std::string_view path) const { return find(path); }
    std::string get_string(std::string_view path, const std::string& def = "") const;
    double get_double(std::string_view path, double def = 0) const;  // integers read as numbers too
    long long get_int(std::string_view path, long long def = 0) const;
    bool get_bool(std::string_view path, bool def = false) const;
    // An array of texts; def when missing, not an array, or holding anything but texts.
    std::vector<std::string> get_strings(std::string_view path,
                                         const std::vector<std::string>& def = {}) const;

    const nlohmann::json& root() const { return root_; }
    void clear() { root_ = nlohmann::json::object(); }

    // The shipped file under an assets folder.
    static std::filesystem::path shipped_file(const std::filesystem::path& assets_root);
    static constexpr const char* file_name = "settings.json";

private:
    const nlohmann::json* find(std::string_view path) const;
    // The value at path when it is there and of the wanted type; warns once per key when it is there
    // with another type.
    const nlohmann::json* typed(std::string_view path, bool (*is)(const nlohmann::json&),
                                const char* needs) const;
    nlohmann::json root_ = nlohmann::json::object();
    mutable std::set<std::string, std::less<>> warned_;  // keys already reported as of the wrong type
};

// Parses settings JSON; nullopt with *error "NAME:LINE:COLUMN: message" when broken.
std::optional<nlohmann::json> parse_settings_json(std::string_view text, std::string_view name,
                                                  std::string* error);

// The process's settings (loaded by the app at start-up).
Settings& settings();

}  // namespace eng
