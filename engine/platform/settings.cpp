/*
 * Loads JSON settings into one tree and answers typed lookups by dotted path. load() replaces the
 * tree with the shipped file and then merges the override, and text from either source passes
 * through parse_settings_json before the tree is touched. Getters go through typed(), which finds
 * the value, checks its type and yields null when the caller's default should be used. The tree's
 * root stays an object, because the parser accepts nothing else at the top level.
 */
#include "engine/platform/settings.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace eng {
namespace {

using Json = nlohmann::json;

// Objects merge key by key; anything else replaces.
void merge_into(Json& into, const Json& from) {
    // With {"a":{"x":1,"y":2}} loaded, merging {"a":{"y":3}} descends into "a" and gives
    // {"a":{"x":1,"y":3}}. Arrays are replaced whole, not joined, and a null in the override is
    // stored as a value; it does not delete the key.
    if (!into.is_object() || !from.is_object()) {
        into = from;
        return;
    }
    for (auto it = from.begin(); it != from.end(); ++it) {
        auto found = into.find(it.key());
        if (found == into.end())
            into[it.key()] = it.value();
        else
            merge_into(*found, it.value());
    }
}

// Reads a whole file; false with *why when it cannot (a folder opens as a stream but reads nothing).
bool read_file(const std::filesystem::path& file, std::string* text, std::string* why) {
    // The error_code form keeps a failed check from throwing; the open below then decides whether
    // the file is usable.
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        *why = "is a folder, not a settings file";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *why = "cannot be read";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    // An empty file gets past this test: inserting nothing sets the fail bit on ss, not the bad
    // bit on in. The parser then rejects the empty text.
    if (in.bad()) {
        *why = "cannot be read";
        return false;
    }
    *text = ss.str();
    return true;
}

}  // namespace

std::optional<Json> parse_settings_json(std::string_view text, std::string_view name, std::string* error) {
    try {
        // The two true arguments make the parser throw on a fault, which the handlers below rely
        // on, and skip comments.
        Json j = Json::parse(text.begin(), text.end(), nullptr, true, true);  // comments allowed
        if (!j.is_object()) {
            if (error) *error = std::string(name) + ":1:1: the settings must be a JSON object";
            return std::nullopt;
        }
        return j;
    } catch (const Json::parse_error& e) {
        // e.byte counts the bytes read when the fault was seen, so it points at the offending character.
        size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        // A fault at the end of the input can be reported past the last byte, so the offset is
        // clamped to keep the loop inside the text.
        if (offset > text.size()) offset = text.size();
        int line = 1, column = 1;
        for (size_t i = 0; i < offset; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        // The library's message quotes the text near the fault, which could be a secret: keep only the
        // part that says what was expected.
        std::string what = e.what();
        // Drops the library's own prefix, whose position would repeat the one worked out above.
        if (auto pos = what.find("syntax error"); pos != std::string::npos) what = what.substr(pos);
        if (auto pos = what.find("; last read"); pos != std::string::npos) what.erase(pos);
        if (error)
            *error =
                std::string(name) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what;
        return std::nullopt;
    } catch (const Json::exception&) {
        // A number too large for a double: the library gives no place, and its message quotes the text.
        if (error) *error = std::string(name) + ": a number is too large to be read";
        return std::nullopt;
    }
}

bool Settings::load_file(const std::filesystem::path& file, std::string* error) {
    std::string text, why;
    if (!read_file(file, &text, &why)) {
        if (error) *error = file.string() + ": " + why;
        return false;
    }
    auto j = parse_settings_json(text, file.string(), error);
    if (!j) return false;
    // Reached only after a full parse, so a broken file leaves the old tree in place.
    root_ = std::move(*j);
    return true;
}

bool Settings::merge_file(const std::filesystem::path& file, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return true;
    std::string text, why;
    if (!read_file(file, &text, &why)) {
        if (error) *error = file.string() + ": " + why;
        return false;
    }
    return merge_text(text, file.string(), error);
}

bool Settings::merge_text(std::string_view text, std::string_view name, std::string* error) {
    auto j = parse_settings_json(text, name, error);
    if (!j) return false;
    // Both sides are objects here, so this merges key by key and cannot replace the whole tree.
    merge_into(root_, *j);
    return true;
}

bool Settings::load(const std::filesystem::path& shipped, const std::filesystem::path& data_dir,
                    std::string* error) {
    std::string errors, e;
    // A failed shipped file does not stop the load: the override is still merged, onto whatever
    // the tree held before.
    bool ok = load_file(shipped, &e);
    if (!ok) {
        log_error("settings: " + e);
        errors = e;
    }
    if (!data_dir.empty()) {
        e.clear();
        if (!merge_file(data_dir / file_name, &e)) {
            log_error("settings: " + e + " (override ignored)");
            errors += (errors.empty() ? "" : "\n") + e;
            ok = false;
        }
    }
    // Written on success too, as an empty string, unlike the other loaders, which leave *error
    // alone when they succeed.
    if (error) *error = errors;
    return ok;
}

// Walks one key per dot: "ads.units.banner" looks up "ads", then "units", then "banner". An empty
// path returns the root. Array elements cannot be reached, nor can a key that itself contains a
// dot. The result points into root_, so it must not be kept across a load, merge or clear().
const Json* Settings::find(std::string_view path) const {
    const Json* node = &root_;
    while (!path.empty()) {
        size_t dot = path.find('.');
        std::string key(path.substr(0, dot));
        if (!node->is_object()) return nullptr;
        auto it = node->find(key);
        if (it == node->end()) return nullptr;
        node = &*it;
        path = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
    }
    return node;
}

const Json* Settings::typed(std::string_view path, bool (*is)(const Json&), const char* needs) const {
    const Json* j = find(path);
    // A missing key returns null without a warning, as it is a normal way to ask for the default.
    if (!j || is(*j)) return j;
    // insert() reports true only for a path not yet in the set. Nothing empties the set, so a path
    // warns once in the object's lifetime, even after a reload or through a different getter.
    if (warned_.insert(std::string(path)).second)
        log_warning("settings: \"" + std::string(path) + "\" must be " + needs + "; its default is used");
    return nullptr;
}

std::string Settings::get_string(std::string_view path, const std::string& def) const {
    const Json* j = typed(
        path, [](const Json& v) { return v.is_string(); }, "a text");
    return j ? j->get<std::string>() : def;
}

double Settings::get_double(std::string_view path, double def) const {
    const Json* j = typed(
        path, [](const Json& v) { return v.is_number(); }, "a number");
    return j ? j->get<double>() : def;
}

long long Settings::get_int(std::string_view path, long long def) const {
    // Whole numbers that fit: an unsigned value beyond the signed range would read back negative.
    const Json* j = typed(
        path,
        [](const Json& v) {
            // Accepts 9223372036854775807 but not 9223372036854775808, which the library stores as
            // unsigned. A value written as 3.0 is stored as floating point and is refused as well.
            return v.is_number_integer() &&
                   !(v.is_number_unsigned() &&
                     v.get<unsigned long long>() > static_cast<unsigned long long>(INT64_MAX));
        },
        "a whole number");
    return j ? j->get<long long>() : def;
}

bool Settings::get_bool(std::string_view path, bool def) const {
    const Json* j = typed(
        path, [](const Json& v) { return v.is_boolean(); }, "true or false");
    return j ? j->get<bool>() : def;
}

std::vector<std::string> Settings::get_strings(std::string_view path,
                                               const std::vector<std::string>& def) const {
    const Json* j = typed(
        path,
        [](const Json& v) {
            // all_of is true for an empty array, so [] returns an empty list and not the default.
            return v.is_array() &&
                   std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_string(); });
        },
        "an array of texts");
    if (!j) return def;
    std::vector<std::string> out;
    for (const Json& v : *j) out.push_back(v.get<std::string>());
    return out;
}

std::filesystem::path Settings::shipped_file(const std::filesystem::path& assets_root) {
    return assets_root / "Settings" / file_name;
}

Settings& settings() {
    // Starts as an empty object, so getters called before loading return their defaults.
    static Settings s;
    return s;
}

}  // namespace eng
