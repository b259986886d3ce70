/*
 * Checks an assets folder on disk and prints a line for each problem, then a total. One Validator
 * does the work: its run takes the tables, the asset files and the language files in turn, as the
 * options ask, and each check reports to one shared Report. Tables are loaded into members because
 * the checks cross-reference them, and the order matters: the cabinet check must fill the box
 * counts before levels and tutorial are checked. Errors decide the return value and are stored for
 * CheckTables; warnings are only printed and counted.
 */
#include "game/data/data_validator.h"

// The validator reads the files itself (not through the engine's resource root) so that it can check any
// copy of the assets folder. Record positions come from a small scan of the text: the tables are written
// one record per line, so "file:line" points at the record at fault.

#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/assets/resources.h"
#include "engine/assets/template.h"
#include "engine/audio/synth.h"
#include "engine/core/parse.h"
#include "engine/platform/ads_sdk.h"
#include "engine/platform/settings.h"
#include "engine/ui/vector_sprite.h"
#include "game/data/config_records.h"
#include "game/data/game_tools.h"
#include "game/data/reward_kind.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// File stems under Language/. Once that folder holds at least one .txt file, each name here must
// have its own file, so adding a name makes its file and the full set of keys required.
const char* kLanguages[] = {"Chinese",  "English",    "TraditionalChinese",
                            "Spanish",  "Portuguese", "Russian",
                            "Japanese", "Arabic",     "Turkish",
                            "German",   "French",     "Italian"};

// Collects the outcome of a whole run. It holds the output stream by reference, so the stream must
// outlive it.
struct Report {
    std::ostream& out;
    int errors = 0;
    int warnings = 0;
    std::vector<DataError> found{};  // every error, for the start-up check

    // Line numbers start at 1, so a position of {0, 0} means the place is not known and is left
    // out: "error: Config/X.json: msg" against "error: Config/X.json:12:5: msg".
    void line(const char* kind, const std::string& file, std::pair<int, int> pos, const std::string& msg) {
        out << kind << ": " << file;
        if (pos.first > 0) out << ":" << pos.first << ":" << pos.second;
        out << ": " << msg << "\n";
    }
    void error(const std::string& file, std::pair<int, int> pos, const std::string& msg) {
        ++errors;
        // The column is forced to 0 when there is no line, so a stored error has either a full
        // position or none.
        found.push_back(DataError{file, pos.first, pos.first > 0 ? pos.second : 0, msg});
        line("error", file, pos, msg);
    }
    void warning(const std::string& file, std::pair<int, int> pos, const std::string& msg) {
        ++warnings;
        line("warning", file, pos, msg);
    }
};

// Binary mode keeps the bytes as they are on disk, which the byte offsets, the columns and the
// handling of CRLF line ends rely on. An empty file gives an empty string; nullopt means that it
// could not be opened.
std::optional<std::string> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Keeps empty parts, so callers see stray separators: "5//7" gives "5", "", "7", and an empty text
// gives one empty part, not none.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The loop runs one step past the last character; that extra step closes the final part, which
    // has no separator after it.
    for (size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == sep) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

// Byte offsets of the elements of the array under root key `key`, found by a scan that tracks strings
// and nesting depth. The text is known to parse.
std::vector<size_t> element_offsets(const std::string& text, const std::string& key) {
    // Depth 1 is inside the root object and depth 2 is directly inside one of its values. For
    // {"levels":[{"a":1},{"a":2}]} and the key "levels" the result is 11 and 19, the offsets of
    // the two opening braces.
    std::vector<size_t> offsets;
    int depth = 0;
    bool in_array = false, expect_value = false;
    std::string last_string;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Strings are consumed whole, so brackets and commas inside them change neither the depth
        // nor the element count.
        if (c == '"') {
            size_t j = i + 1;
            std::string s;
            for (; j < text.size() && text[j] != '"'; ++j) {
                // A backslash makes the next character part of the string, so an escaped quote
                // does not end it.
                if (text[j] == '\\') ++j;
                if (j < text.size()) s += text[j];
            }
            if (in_array && depth == 2 && expect_value) offsets.push_back(i), expect_value = false;
            // String values at depth 1 are stored here too. That does no harm, as the last string
            // before an array's opening bracket is the array's own key.
            if (depth == 1) last_string = s;
            i = j;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        if (c == '[' || c == '{') {
            // Tested before the depth goes up: the bracket that opens an element still stands at
            // depth 2.
            if (in_array && depth == 2 && expect_value) offsets.push_back(i), expect_value = false;
            ++depth;
            if (c == '[' && depth == 2 && last_string == key) in_array = true, expect_value = true;
        } else if (c == ']' || c == '}') {
            --depth;
            // Back at depth 1 the wanted array has closed, and the rest of the text need not be
            // scanned.
            if (depth == 1 && in_array) return offsets;
        } else if (c == ',') {
            if (in_array && depth == 2) expect_value = true;
        } else if (in_array && depth == 2 && expect_value) {
            // A number, true, false or null begins here. Clearing expect_value makes the remaining
            // characters of the same value pass without adding further offsets.
            offsets.push_back(i), expect_value = false;
        }
    }
    // Reached when the root has no array under this key. The empty list makes Table::pos answer
    // {0, 0}.
    return offsets;
}

// A loaded table with the text positions of its records.
template <class T>
struct Table {
    std::string name;  // "Config/LevelConfig.json"
    std::string text;
    // Kept beside the mapped value because some checks read fields that the record type does not
    // list, such as boxesPerLayer of a cabinet.
    json raw;
    T value{};
    // Set only after reading, parsing and mapping have all succeeded. Until then value is empty,
    // so a check must test ok first or it would report a broken table as an empty one.
    bool ok = false;

    // The index is that of the mapped vector, whose order is the order of the array in the text.
    // An index past the end gives {0, 0}, which the report prints as no position.
    std::pair<int, int> pos(const std::string& key, size_t index) const {
        // One scan per array, not per record: start-up runs these checks too.
        auto it = offsets.find(key);
        if (it == offsets.end()) it = offsets.emplace(key, element_offsets(text, key)).first;
        if (index >= it->second.size()) return {0, 0};
        return GameTools::lineColumn(text, it->second[index]);
    }
    // Mutable so that the const pos can fill it on first use. The entries are plain offsets into
    // text: they survive a move of the table, but text must not change once pos has been called.
    mutable std::map<std::string, std::vector<size_t>> offsets;  // element offsets by root key
};

// Position of a mapper error path such as "levels[3].levelTime".
template <class T>
std::pair<int, int> path_pos(const Table<T>& t, const std::string& path) {
    // Yields the place of the record, not of the field within it: "levels[3].levelTime" splits
    // into the key "levels" and the index 3, the fourth record. A path without brackets has no
    // place. A negative index turns into a huge size_t and falls under the range test in pos.
    auto b = path.find('[');
    auto e = path.find(']');
    if (b == std::string::npos || e == std::string::npos) return {0, 0};
    auto idx = eng::parse_int(path.substr(b + 1, e - b - 1));
    return idx ? t.pos(path.substr(0, b), static_cast<size_t>(*idx)) : std::pair<int, int>{0, 0};
}

// Reads, parses and maps one table. The first stage that fails reports one error and returns the
// table with ok still false, so that the caller can go on with the other tables.
template <class T>
Table<T> load_table(const fs::path& root, const std::string& stem, Report& r) {
    Table<T> t;
    t.name = "Config/" + stem + ".json";
    auto text = read_file(root / t.name);
    if (!text) {
        r.error(t.name, {0, 0}, "file not found");
        return t;
    }
    t.text = std::move(*text);
    DataError err;
    if (!GameTools::parse(t.text, t.name, t.raw, err)) {
        r.error(t.name, {err.line, err.column}, err.message);
        return t;
    }
    auto mapped = GameTools::mapJson<T>(t.raw, t.name);
    if (!mapped) {
        const std::string& msg = mapped.error.message;
        // The mapper's message starts with the path of the field up to a colon. Without a colon,
        // find gives npos and the whole message is tried as a path, which at worst yields no
        // position.
        r.error(t.name, path_pos(t, msg.substr(0, msg.find(':'))), msg);
        return t;
    }
    t.value = std::move(*mapped.value);
    t.ok = true;
    return t;
}

// A resource path names a file under the root, whatever its extension.
bool resource_exists(const fs::path& root, const std::string& path) {
    // An empty path would otherwise be joined to the root folder itself.
    if (path.empty()) return false;
    const fs::path p = root / path;
    std::error_code ec;
    // The JSON form is tried first, which spares listing the folder. The extension is appended
    // rather than replaced, so a dot within the resource name is kept.
    if (fs::is_regular_file(p.string() + ".json", ec)) return true;
    if (!fs::is_directory(p.parent_path(), ec)) return false;
    // Compares names without their last extension, so "Sprites/a" is satisfied by a.png in that
    // folder. Subfolders of the same name do not count.
    for (const auto& e : fs::directory_iterator(p.parent_path(), ec))
        if (e.is_regular_file() && e.path().stem() == p.filename()) return true;
    return false;
}

// boxCount of the TM_BoxManager component of a template's root node ({"type": "TM_BoxManager", ...}).
std::optional<int> find_box_count(const json& node) {
    // The first component that has the type and an integer boxCount decides. Any other shape gives
    // nullopt, which check_cabinets treats as unknown, not as an error.
    if (!node.is_object() || !node.contains("components") || !node["components"].is_array())
        return std::nullopt;
    for (const auto& c : node["components"])
        if (c.is_object() && c.value("type", "") == "TM_BoxManager" && c.contains("boxCount") &&
            c["boxCount"].is_number_integer())
            return c["boxCount"].get<int>();
    return std::nullopt;
}

// Upper bounds of the values that size a level: beyond them a level takes minutes to build or its boards
// run off the screen (the shipped tables stay well inside).
constexpr int kMaxLayers = 12;
// With both limits reached a cabinet has 12 * 12 = 144 boxes, so the product formed in
// check_cabinets stays far from overflowing an int.
constexpr int kMaxBoxesPerLayer = 12;
constexpr int kMaxBoards = 8;
constexpr int kMaxLevelTime = 24 * 60 * 60;  // seconds

// Meant for one run per object: the counters, the error list and the box counts build up and are
// not reset. The tables stay in members so that a check can look up records of another table.
class Validator {
public:
    Validator(std::ostream& out, fs::path root, ValidateOptions opt)
        : r_{out}, root_(std::move(root)), opt_(opt) {}
    // Refers to the list inside this object, so a caller that outlives the validator has to copy
    // it.
    const std::vector<DataError>& errors() const { return r_.found; }

    // The result is 1 if there was at least one error, else 0. Warnings show in the total but do
    // not change it.
    int run() {
        if (opt_.checkTables) check_tables();
        if (opt_.checkAssets) check_assets();
        if (opt_.checkLanguages) check_languages();
        r_.out << "data check: " << r_.errors << " error(s), " << r_.warnings << " warning(s)\n";
        return r_.errors > 0 ? 1 : 0;
    }

private:
    // A table that fails to load does not stop the others, so one run reports the problems of all
    // of them. Models and cabinets are checked before levels, and the tutorial after them, because
    // check_levels and check_tutorial read the box counts that check_cabinets stores.
    void check_tables() {
        levels_ = load_table<LevelConfig>(root_, "LevelConfig", r_);
        models_ = load_table<ModelConfig>(root_, "ModelConfig", r_);
        shop_ = load_table<ShopConfig>(root_, "ShopConfig", r_);
        if (shop_.ok) check_shop();
        // Local, unlike the other tables: no later check refers to the daily rewards.
        const Table<SignInConfig> signIn = load_table<SignInConfig>(root_, "SignInConfig", r_);
        if (signIn.ok && signIn.value.signin.empty())
            r_.error(signIn.name, {0, 0}, "no days under \"signin\" for the daily reward");
        names_ = load_table<NameConfig>(root_, "NameConfig", r_);
        hands_ = load_table<HandConfig>(root_, "HandConfig", r_);
        newbies_ = load_table<NewbieConfig>(root_, "NewbieConfig", r_);
        cabinets_ = load_table<CabinetConfig>(root_, "CabinetConfig", r_);
        if (models_.ok) check_models();
        if (cabinets_.ok) check_cabinets();
        if (levels_.ok) check_levels();
        // The curve needs tables that deal: only when nothing above is wrong.
        if (levels_.ok && models_.ok && cabinets_.ok && r_.errors == 0 && opt_.checkDifficulty)
            check_difficulty();
        if (newbies_.ok) check_tutorial();
        if (names_.ok && names_.value.names.empty())
            r_.error(names_.name, {0, 0}, "no names for the rank list");
        if (hands_.ok) check_hands();
    }

    Report r_;
    fs::path root_;
    ValidateOptions opt_;
    Table<LevelConfig> levels_;
    Table<ModelConfig> models_;
    Table<NameConfig> names_;
    Table<ShopConfig> shop_;
    Table<HandConfig> hands_;
    Table<NewbieConfig> newbies_;
    Table<CabinetConfig> cabinets_;
    std::map<int, int> boxesOfCabinet_;  // cabinet id -> boxes in the whole cabinet (when known)

    // The option decides only between error and warning, and thereby whether the run fails. It
    // covers the templates that tables name and the avatar pictures, but not template references
    // inside the Prefabs files, which check_template always reports as errors.
    void missing_template(const std::string& file, std::pair<int, int> pos, const std::string& msg) {
        if (opt_.missingTemplateIsError)
            r_.error(file, pos, msg);
        else
            r_.warning(file, pos, msg);
    }

    // Returns the first record with the id, or null. The pointer goes into models_.value and holds
    // only until that table is loaded again; the same is true of cabinet below.
    const ModelData* model(int id) const {
        for (const auto& m : models_.value.model)
            if (m.id == id) return &m;
        return nullptr;
    }
    const CabinetData* cabinet(int id) const {
        for (const auto& c : cabinets_.value.cabinets)
            if (c.id == id) return &c;
        return nullptr;
    }

    // Goes through all records and reports each fault separately, so one record can produce
    // several errors. Ids must be unique because a lookup by id stops at the first match.
    void check_models() {
        const auto& list = models_.value.model;
        if (list.empty()) r_.error(models_.name, {0, 0}, "no goods models under \"model\"");
        std::set<int> seen;
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& m = list[i];
            const auto pos = models_.pos("model", i);
            const std::string what = "model " + std::to_string(m.id);
            // Level layouts write -1 for an empty place, so a model with that id could never be
            // placed.
            if (m.id == -1) r_.error(models_.name, pos, "model id -1 is reserved for an empty slot");
            if (!seen.insert(m.id).second) r_.error(models_.name, pos, what + ": duplicate id");
            // The category is stored as text, yet check_levels compares it as a number to count
            // the models that random layouts may draw.
            if (!eng::parse_int(m.type))
                r_.error(models_.name, pos, what + ": type \"" + m.type + "\" is not an integer");
            if (!resource_exists(root_, m.prefab))
                missing_template(models_.name, pos, what + ": template \"" + m.prefab + "\" not found");
        }
    }

    // Checks the sizes and camera values of each cabinet and works out how many boxes it holds.
    // That count has two sources, the table and the layer template, which must agree if both give
    // one.
    void check_cabinets() {
        const auto& list = cabinets_.value.cabinets;
        if (list.empty()) r_.error(cabinets_.name, {0, 0}, "no cabinets under \"cabinets\"");
        std::set<int> seen;
        // CabinetData does not list boxesPerLayer, so it is read from the raw JSON. The contains
        // test has to come before the lookup, as reading an absent key of a const json object is
        // undefined.
        const json* raw = cabinets_.raw.contains("cabinets") ? &cabinets_.raw["cabinets"] : nullptr;
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& c = list[i];
            const auto pos = cabinets_.pos("cabinets", i);
            const std::string what = "cabinet " + std::to_string(c.id);
            if (!seen.insert(c.id).second) r_.error(cabinets_.name, pos, what + ": duplicate id");
            if (c.layerNum < 1 || c.layerNum > kMaxLayers)
                r_.error(cabinets_.name, pos, what + ": layerNum must be 1 to " + std::to_string(kMaxLayers));
            if (c.boxHeight <= 0) r_.error(cabinets_.name, pos, what + ": boxHeight must be above 0");
            if (c.cameraSize <= 0 || c.cameraSize >= 180)
                r_.error(cabinets_.name, pos,
                         what + ": cameraSize must be a field of view in (0, 180) degrees");
            if (c.cameraDistance >= 0)
                r_.error(cabinets_.name, pos,
                         what + ": cameraDistance must be negative (the camera looks toward +z)");
            // Boxes per layer: the layer template's TM_BoxManager.boxCount, else the table's boxesPerLayer.
            std::optional<int> perLayer;
            if (raw && i < raw->size() && (*raw)[i].contains("boxesPerLayer") &&
                (*raw)[i]["boxesPerLayer"].is_number_integer())
                perLayer = (*raw)[i]["boxesPerLayer"].get<int>();
            // With the template not found, a count given by the table is still used, so the levels
            // on this cabinet can be checked all the same.
            if (!resource_exists(root_, c.prefabPath)) {
                missing_template(cabinets_.name, pos,
                                 what + ": layer template \"" + c.prefabPath + "\" not found");
            } else if (auto text = read_file(root_ / (c.prefabPath + ".json"))) {
                json tpl;
                DataError err;
                if (!GameTools::parse(*text, c.prefabPath + ".json", tpl, err)) {
                    r_.error(err.file, {err.line, err.column}, err.message);
                } else if (auto n = find_box_count(tpl)) {
                    // A table value of 6 beside a template boxCount of 8 is an error, and the work
                    // goes on with 8.
                    if (perLayer && *perLayer != *n)
                        r_.error(cabinets_.name, pos,
                                 what + ": boxesPerLayer " + std::to_string(*perLayer) + " but template \"" +
                                     c.prefabPath + "\" has boxCount " + std::to_string(*n));
                    // The template overrides the table from here on, and also supplies the count
                    // when the table gives none.
                    perLayer = n;
                }
            }
            if (perLayer && (*perLayer < 1 || *perLayer > kMaxBoxesPerLayer)) {
                r_.error(cabinets_.name, pos,
                         what + ": " + std::to_string(*perLayer) + " boxes per layer; 1 to " +
                             std::to_string(kMaxBoxesPerLayer) + " fit around a cabinet");
                // An impossible count is dropped rather than stored. The cabinet then counts as
                // unknown, which adds the warning below and keeps the level checks from using a
                // wrong number.
                perLayer.reset();
            }
            // Four layers of 6 boxes are stored as 24. A cabinet without an entry in this map
            // makes the later box and slot checks skip its levels.
            if (perLayer && *perLayer >= 1 && c.layerNum >= 1 && c.layerNum <= kMaxLayers)
                boxesOfCabinet_[c.id] = *perLayer * c.layerNum;
            else
                r_.warning(cabinets_.name, pos, what + ": boxes per layer unknown; box counts not checked");
        }
    }

    // Checks each level by itself, then the numbering as a whole. Checks that need the box count
    // are left out when it is not known, so one faulty cabinet does not cause a series of
    // follow-up errors on its levels.
    void check_levels() {
        const auto& list = levels_.value.levels;
        const int n = static_cast<int>(list.size());
        if (n == 0) r_.error(levels_.name, {0, 0}, "no levels under \"levels\"");
        std::set<int> numbers;
        // Model ids random layouts can draw (category 0 is never drawn).
        int randomIds = 0;
        // Counts models whose category is a number other than 0; a type that does not parse has
        // been reported by check_models and is not counted.
        for (const auto& m : models_.value.model)
            if (auto t = eng::parse_int(m.type); t && *t != 0) ++randomIds;
        for (int i = 0; i < n; ++i) {
            const auto& l = list[i];
            const auto pos = levels_.pos("levels", i);
            const std::string what = "level " + std::to_string(l.level);
            // A number outside the range is not put in the set, so it also leaves a gap that the
            // last loop reports. With levels 1, 2 and 4, n is 3: 4 is outside 1..3, and 3 is
            // missing.
            if (l.level < 1 || l.level > n)
                r_.error(levels_.name, pos, what + ": number outside 1.." + std::to_string(n));
            else if (!numbers.insert(l.level).second)
                r_.error(levels_.name, pos, what + ": duplicate level number");
            // Only receives the converted value; the check uses nothing but whether the conversion
            // succeeds.
            RewardKind award;
            if (!ToRewardKind(l.passAwardType, &award))
                r_.error(levels_.name, pos,
                         what + ": passAwardType " + std::to_string(l.passAwardType) +
                             " names no reward (0 to 5)");
            if (!amounts_ok(l.passAwardNum))
                r_.error(levels_.name, pos,
                         what + ": passAwardNum \"" + l.passAwardNum + "\" must be whole numbers from 0 to " +
                             std::to_string(kMaxAmount) + " separated by \"/\"");
            if (l.levelTime <= 0 || l.levelTime > kMaxLevelTime)
                r_.error(levels_.name, pos,
                         what + ": levelTime must be 1 to " + std::to_string(kMaxLevelTime) + " seconds");
            if (l.boardNum < 0 || l.boardNum > kMaxBoards)
                r_.error(levels_.name, pos, what + ": boardNum must be 0 to " + std::to_string(kMaxBoards));
            if (l.type != 0 && l.type != 1 && l.type != 10)
                r_.error(levels_.name, pos,
                         what + ": type " + std::to_string(l.type) + " builds no models (use 0, 1 or 10)");
            if (l.type == 1 && l.level != 1)
                r_.error(levels_.name, pos, what + ": type 1 is only built on level 1");
            const CabinetData* cab = cabinet(l.cabinetID);
            // Reported only if the cabinet table loaded. Otherwise every level would repeat the
            // one failure already reported.
            if (cabinets_.ok && !cab)
                r_.error(levels_.name, pos,
                         what + ": cabinetID " + std::to_string(l.cabinetID) + " names no cabinet");
            std::optional<int> boxes;
            if (cab && boxesOfCabinet_.count(cab->id)) boxes = boxesOfCabinet_[cab->id];
            if (l.type == 0 || l.type == 1) check_layout(l, pos, boxes);
            if (l.type == 10 && boxes) {
                if (randomIds == 0)
                    r_.error(levels_.name, pos, what + ": random layout but no model outside category 0");
                // Each drawable model fills at most one box, and boxes beyond that number start
                // empty with 3 slots each. With 24 boxes, 20 models and 2 boards this gives 3 * 4
                // + 2 = 14 free places; with 30 models and no board it gives 0, and no move is
                // possible.
                const int free = 3 * std::max(0, *boxes - randomIds) + l.boardNum;
                if (free < 1)
                    r_.error(levels_.name, pos,
                             what + ": every box starts full and there is no board; it cannot be solved");
            }
        }
        // Reports each absent number separately, without a position because there is no record to
        // point at.
        for (int k = 1; k <= n; ++k)
            if (!numbers.count(k))
                r_.error(levels_.name, {0, 0},
                         "level " + std::to_string(k) + " is missing: levels must run 1.." +
                             std::to_string(n) + " without gaps");
    }

    // Fixed (type 0) and explicit (type 1) layouts: ids parse, name models, and leave the level solvable:
    // every model comes in threes and at least one slot or board is free to move through.
    void check_layout(const LevelData& l, std::pair<int, int> pos, std::optional<int> boxes) {
        // Works in two stages: first every id is parsed and looked up, then the ids are counted
        // against the boxes. The second stage reads the list differently by type: one id per box
        // for type 0, three per box for type 1.
        const std::string what = "level " + std::to_string(l.level);
        std::vector<int> ids;
        for (const auto& part : split(l.modelIDs, '/')) {
            auto id = eng::parse_int(part);
            if (!id) {
                r_.error(levels_.name, pos, what + ": modelIDs entry \"" + part + "\" is not an integer");
                // Stops at the first entry that is not a number, as later entries could not be
                // assigned to boxes with confidence.
                return;
            }
            // An unknown id is reported but still kept in the list, so the positions of the
            // entries after it, and thus the boxes they fill, stay right.
            if (*id != -1 && models_.ok && !model(*id))
                r_.error(levels_.name, pos, what + ": model id " + std::to_string(*id) + " names no model");
            ids.push_back(*id);
        }
        // The ids have been checked by now; only the counting needs the number of boxes.
        if (!boxes) return;
        std::map<int, int> count;
        // Each board holds one model, so it counts as one free place, like a slot.
        int freeSlots = l.boardNum;
        if (l.type == 0) {
            const int used = std::min<int>(*boxes, static_cast<int>(ids.size()));
            if (static_cast<int>(ids.size()) > *boxes)
                r_.warning(levels_.name, pos,
                           what + ": " + std::to_string(ids.size()) + " ids for " + std::to_string(*boxes) +
                               " boxes; the extra ones are ignored");
            // One id stands for a whole box of three. For "5/-1/7" with 4 boxes and no board,
            // models 5 and 7 count 3 each, the -1 frees 3 slots, and the fourth box, which has no
            // id, frees 3 more below: 6 in all.
            for (int k = 0; k < used; ++k) {
                if (ids[k] == -1)
                    freeSlots += 3;
                else
                    count[ids[k]] += 3;
            }
            freeSlots += 3 * (*boxes - used);
        } else {
            if (static_cast<int>(ids.size()) < 3 * *boxes) {
                r_.error(levels_.name, pos,
                         what + ": " + std::to_string(ids.size()) + " entries do not cover " +
                             std::to_string(*boxes) + " boxes (3 per box)");
                // The loop below indexes three entries per box and would read past the end of a
                // shorter list.
                return;
            }
            // Entries after the last box are not looked at, so surplus ids affect neither the
            // counts nor the free slots.
            for (int k = 0; k < 3 * *boxes; ++k) {
                if (ids[k] == -1)
                    ++freeSlots;
                else
                    ++count[ids[k]];
            }
            // Needed for this type only, since a type 0 layout adds models three at a time. A
            // model that appears 4 times leaves 4 % 3 = 1 that can never be completed.
            for (const auto& [id, c] : count)
                if (c % 3 != 0)
                    r_.error(levels_.name, pos,
                             what + ": model " + std::to_string(id) + " appears " + std::to_string(c) +
                                 " times; models must come in threes");
        }
        if (count.empty()) r_.error(levels_.name, pos, what + ": no models");
        if (freeSlots < 1)
            r_.error(levels_.name, pos,
                     what + ": no free slot or board to move through; it cannot be solved");
    }

    // Every level dealt and solved many times: a level whose 95th-percentile time pressure exceeds the
    // bound cannot be won in time by a good share of players even without a slip; two levels in a row
    // that deal the same puzzle (same cabinet layout, seeded boxes, kinds and boards) feel like one.
    void check_difficulty() {
        // The solver is the function passed in the options; this method compares its figures with
        // the bounds. It goes through the levels in file order, so "the level before" is the
        // preceding record.
        const auto& list = levels_.value.levels;
        std::optional<PuzzleShape> previous;
        for (size_t i = 0; i < list.size(); ++i) {
            const LevelData& l = list[i];
            const auto pos = levels_.pos("levels", i);
            const std::string what = "level " + std::to_string(l.level);
            const CabinetData* cab = cabinet(l.cabinetID);
            // check_levels has already reported such a level, and the pointer is dereferenced just
            // below.
            if (!cab) continue;
            std::string error;
            const std::optional<LevelDifficulty> c =
                opt_.checkDifficulty(root_, l, *cab, models_.value, &error);
            if (!c) {
                // No result means that the solver could not work at all, so the error is placed on
                // the cabinet table and the remaining levels are not tried.
                r_.error(cabinets_.name, cabinets_.pos("cabinets", 0), error);
                return;
            }
            if (c->unsolved > 0)
                r_.error(levels_.name, pos,
                         what + ": " + std::to_string(c->unsolved) + " of " + std::to_string(c->deals) +
                             " deals have no winning line");
            // Pressure is playing time divided by the level timer. A value of 1.20 on a 100 s
            // timer is printed as 120 s of play.
            if (c->pressureP95 > c->maxPressureP95) {
                // Formatted with snprintf to fix the number of decimals; it cuts the text off at
                // the buffer's size rather than writing past it.
                char buf[160];
                std::snprintf(buf, sizeof buf,
                              ": time pressure %.2f at the 95th percentile (%.0f s of play on a %d s timer) "
                              "exceeds %.2f",
                              c->pressureP95, c->pressureP95 * l.levelTime, l.levelTime, c->maxPressureP95);
                r_.error(levels_.name, pos, what + buf);
            }
            if (previous && *previous == c->shape && l.type != 1)
                r_.warning(levels_.name, pos,
                           what + ": deals the same puzzle as the level before (cabinet " + cab->prefabPath +
                               " x" + std::to_string(cab->layerNum) + ", " + std::to_string(c->shape.seeded) +
                               " seeded boxes, " + std::to_string(c->shape.kinds) + " kinds, " +
                               std::to_string(l.boardNum) + " boards)");
            // Set for type 1 levels as well: they are not warned about themselves, but the level
            // that follows is compared with them.
            previous = c->shape;
        }
    }

    // Plays the tutorial on level 1's explicit layout: every step must point at something it can do.
    void check_tutorial() {
        // First checks the numbering of the steps, then acts them out on a small model of level 1:
        // boxes with three slots, boards, and at most one model in hand. Each step is tested
        // against the state left by the steps before it.
        const auto& steps = newbies_.value.newbies;
        if (steps.empty()) r_.error(newbies_.name, {0, 0}, "no tutorial steps under \"newbies\"");
        for (size_t i = 0; i < steps.size(); ++i)
            if (steps[i].id != static_cast<int>(i) + 1)
                r_.error(newbies_.name, newbies_.pos("newbies", i),
                         "step id " + std::to_string(steps[i].id) + " where " + std::to_string(i + 1) +
                             " belongs: ids must run 1, 2, 3 ...");
        // The numbering can be checked alone, but acting out the steps needs the level table.
        if (steps.empty() || !levels_.ok) return;
        const LevelData* lvl = nullptr;
        for (const auto& l : levels_.value.levels)
            if (l.level == 1) lvl = &l;
        if (!lvl || lvl->type != 1) {
            r_.error(newbies_.name, {0, 0}, "the tutorial runs on level 1, which is not of type 1");
            return;
        }
        const CabinetData* cab = cabinet(lvl->cabinetID);
        // Without a known box count the model cannot be built. The cause has already been reported
        // with the cabinet or the level.
        if (!cab || !boxesOfCabinet_.count(cab->id)) return;
        const int nBoxes = boxesOfCabinet_[cab->id];
        std::vector<std::array<int, 3>> box(nBoxes, {-1, -1, -1});
        std::vector<bool> complete(nBoxes, false);
        // A negative boardNum has been reported by check_levels but does not stop this check, and
        // as a vector size it would turn into a huge number.
        std::vector<int> board(std::max(0, lvl->boardNum), -1);
        auto ids = split(lvl->modelIDs, '/');
        // Puts a model into the first free slot of a box, not into a chosen one, then works out
        // again whether the box is complete. A box holding 4, 4 and an empty slot becomes complete
        // when another 4 is added.
        auto add = [&](int b, int id) {
            for (int& s : box[b])
                if (s == -1) {
                    s = id;
                    break;
                }
            complete[b] = box[b][0] != -1 && box[b][0] == box[b][1] && box[b][1] == box[b][2];
        };
        // Only whole groups of three are read, so a list that is too short leaves the remaining
        // boxes empty instead of being indexed past its end. Because add fills from the front, an
        // entry group "-1/4/5" is stored as 4, 5, empty.
        for (int k = 0; k < nBoxes && 3 * k + 2 < static_cast<int>(ids.size()); ++k)
            for (int s = 0; s < 3; ++s)
                if (auto id = eng::parse_int(ids[3 * k + s]); id && *id != -1) add(k, *id);
        // The model in hand between steps, or -1 for none. Taking steps need it to be -1 and
        // dropping steps need it to be set.
        int held = -1;
        for (size_t i = 0; i < steps.size(); ++i) {
            const auto& st = steps[i];
            const auto pos = newbies_.pos("newbies", i);
            // Used as "return fail(...)", so the first impossible step ends the check: the state
            // after it is undefined, and later steps would only produce follow-up errors.
            auto fail = [&](const std::string& m) {
                r_.error(newbies_.name, pos, "step " + std::to_string(st.id) + ": " + m);
            };
            // Both flags are computed for every step but consulted only by the kinds that use a
            // box or a board. They have to be tested first in those cases, as the fields are then
            // used as indexes.
            const bool boxOk =
                st.boxID_01 >= 0 && st.boxID_01 < nBoxes && st.modelIndex_01 >= 0 && st.modelIndex_01 < 3;
            const bool boardOk = st.boardID_2 >= 0 && st.boardID_2 < static_cast<int>(board.size());
            switch (st.type) {
                case 0:
                    if (!boxOk)
                        return fail("box " + std::to_string(st.boxID_01) + " slot " +
                                    std::to_string(st.modelIndex_01) + " is not on level 1");
                    if (held != -1) return fail("takes a model while one is held");
                    if (complete[st.boxID_01]) return fail("takes from a complete box");
                    if (box[st.boxID_01][st.modelIndex_01] == -1) return fail("points at an empty slot");
                    held = box[st.boxID_01][st.modelIndex_01];
                    // The complete flag needs no update here: taking from a complete box is
                    // refused above, and an incomplete one cannot become complete by losing a
                    // model.
                    box[st.boxID_01][st.modelIndex_01] = -1;
                    break;
                case 1: {
                    if (!boxOk)
                        return fail("box " + std::to_string(st.boxID_01) + " slot " +
                                    std::to_string(st.modelIndex_01) + " is not on level 1");
                    if (held == -1) return fail("drops into a box with nothing held");
                    const auto& b = box[st.boxID_01];
                    // In a full box add would find no free slot and the held model would vanish
                    // from the state. The check therefore has to come first.
                    if (complete[st.boxID_01] || (b[0] != -1 && b[1] != -1 && b[2] != -1))
                        return fail("drops into a full box, which refuses it");
                    add(st.boxID_01, held);
                    held = -1;
                    break;
                }
                case 2:
                    if (!boardOk) return fail("board " + std::to_string(st.boardID_2) + " is not on level 1");
                    if (held == -1) return fail("parks with nothing held");
                    if (board[st.boardID_2] != -1) return fail("parks on an occupied board");
                    board[st.boardID_2] = held;
                    held = -1;
                    break;
                // Turning the cabinet moves no model, so only the fields are checked and the state
                // stays as it was. "30/90" passes, while "90/30" fails because the lower bound is
                // the greater one.
                case 3: {
                    if (!boxOk)
                        return fail("box " + std::to_string(st.boxID_01) + " slot " +
                                    std::to_string(st.modelIndex_01) + " is not on level 1");
                    auto parts = split(st.rotateRange_3, '/');
                    // The parts are parsed only if there are exactly two; any other number leaves
                    // both bounds empty and fails the test below.
                    auto lo = parts.size() == 2 ? eng::parse_int(parts[0]) : std::nullopt;
                    auto hi = parts.size() == 2 ? eng::parse_int(parts[1]) : std::nullopt;
                    if (!lo || !hi || *lo < 0 || *hi > 360 || *lo > *hi)
                        return fail("rotateRange_3 \"" + st.rotateRange_3 +
                                    "\" must be min/max degrees within 0..360");
                    break;
                }
                // The reverse of parking: the board is emptied, so a later step may park there
                // again.
                case 4:
                    if (!boardOk) return fail("board " + std::to_string(st.boardID_2) + " is not on level 1");
                    if (held != -1) return fail("takes from a board while a model is held");
                    if (board[st.boardID_2] == -1) return fail("takes from an empty board");
                    held = board[st.boardID_2];
                    board[st.boardID_2] = -1;
                    break;
                default:
                    return fail("type " + std::to_string(st.type) + " is not a step kind (0 to 4)");
            }
        }
    }

    // Fits a 32-bit int, whose largest value is 2147483647, so parsed amounts can be compared
    // without a wider type.
    static constexpr int kMaxAmount = 1000000000;
    // "500" or "1/2/3": whole numbers from 0 to kMaxAmount.
    static bool amounts_ok(const std::string& text) {
        // A single faulty part rejects the whole text. Zero is allowed here, whereas check_shop
        // asks for at least 1.
        for (const std::string& part : split(text, '/')) {
            const std::optional<int> n = eng::parse_int(part);
            if (!n || *n < 0 || *n > kMaxAmount) return false;
        }
        return true;
    }

    // Each pack: reward kinds, and as many whole amounts.
    void check_shop() {
        // Both lists go through the same checks. The name doubles as the root key for finding
        // positions and as the prefix of the messages.
        for (const char* list : {"freejewel", "freegold"}) {
            const auto& packs =
                std::string(list) == "freejewel" ? shop_.value.freejewel : shop_.value.freegold;
            if (packs.empty()) r_.error(shop_.name, {0, 0}, std::string("no packs under \"") + list + "\"");
            for (size_t i = 0; i < packs.size(); ++i) {
                const ShopData& p = packs[i];
                const auto pos = shop_.pos(list, i);
                const std::string what = std::string(list) + " pack " + std::to_string(p.id);
                RewardKind kind;
                for (int t : p.itemTypes)
                    if (!ToRewardKind(t, &kind))
                        r_.error(shop_.name, pos,
                                 what + ": itemTypes " + std::to_string(t) + " names no reward (0 to 5)");
                // Kinds and amounts are matched by position, so lists of different length would
                // leave a kind without an amount or the reverse.
                if (p.itemNums.size() != p.itemTypes.size())
                    r_.error(shop_.name, pos,
                             what + ": " + std::to_string(p.itemTypes.size()) + " itemTypes but " +
                                 std::to_string(p.itemNums.size()) + " itemNums");
                for (const std::string& n : p.itemNums) {
                    const std::optional<int> v = eng::parse_int(n);
                    if (!v || *v < 1 || *v > kMaxAmount)
                        r_.error(shop_.name, pos,
                                 what + ": itemNums \"" + n + "\" must be a whole number from 1 to " +
                                     std::to_string(kMaxAmount));
                }
            }
        }
    }

    // Avatars follow the same severity option as templates, so pictures that are not there yet
    // need not fail a run.
    void check_hands() {
        const auto& list = hands_.value.hands;
        if (list.empty()) r_.error(hands_.name, {0, 0}, "no avatars for the rank list");
        for (size_t i = 0; i < list.size(); ++i)
            if (!resource_exists(root_, list[i].sprite))
                missing_template(hands_.name, hands_.pos("hands", i),
                                 "avatar \"" + list[i].sprite + "\" not found");
    }

    // The other shipped files the game reads: templates (Prefabs), sprites, sound descriptions and the
    // settings. Each must read as its loader reads it, so a file that is empty, cut short, of the wrong
    // shape, not UTF-8 or nested past reason is refused here rather than giving a blank game.
    // An error of a reader whose message starts with the file ("file: ..." or "file:line:column: ..."),
    // which the report names already: reported once, at that position.
    void reader_error(const std::string& file, std::string message) {
        // For the file "Audio/a.json", the message "Audio/a.json:12:5: bad note" becomes position
        // 12:5 with the text "bad note", and "Audio/a.json: bad note" becomes the same text
        // without a position. A message that does not start with the file passes unchanged.
        std::pair<int, int> pos{0, 0};
        if (message.rfind(file + ":", 0) == 0) {
            std::string rest = message.substr(file.size() + 1);
            int line = 0, column = 0, used = 0;
            // %n stores how many characters were read but is not counted in the result. It is
            // reached only if the colon after the column matched too, so a used value above 0
            // proves the full "line:column:" form; for "12:5: " it is 6.
            if (std::sscanf(rest.c_str(), "%d:%d: %n", &line, &column, &used) == 2 && used > 0) {
                pos = {line, column};
                rest.erase(0, static_cast<size_t>(used));
            } else if (rest.rfind(' ', 0) == 0) {
                rest.erase(0, 1);
            }
            message = rest;
        }
        r_.error(file, pos, message);
    }

    // Goes through the folders one after another and carries on after a faulty file, so one run
    // lists them all. A folder that does not exist contributes no files and no error.
    void check_assets() {
        for (const fs::path& file : files_under("Prefabs", ".json"))
            if (auto j = parse_json(file)) {
                // check_template returns nothing, so the error count before and after tells
                // whether this file passed. Only a template that added no error is handed to the
                // engine for reuse.
                const int errors = r_.errors;
                check_template(rel(file), *j);
                if (opt_.keepParsed && r_.errors == errors)
                    eng::Templates::keep_parsed(resource_path(file), std::move(*j));
            }
        for (const fs::path& file : files_under("Sprites", ".json"))
            if (auto j = parse_json(file)) {
                if (!j->is_object()) {
                    r_.error(rel(file), {1, 1}, "a sprite must be a JSON object");
                    continue;
                }
                // The sprite reader signals a bad file by throwing. Catching inside the loop turns
                // that into one reported error and lets the next sprite be checked.
                try {
                    eng::VectorSprite sprite = eng::parse_sprite(*j, rel(file));
                    // Written as a negated "above 0" so that a NaN, which compares false with
                    // everything, would be refused as well.
                    if (!(sprite.size.x > 0 && sprite.size.y > 0))
                        r_.error(rel(file), {1, 1}, "a sprite needs a \"size\" above 0");
                    else if (sprite.shapes.empty())
                        r_.error(rel(file), {1, 1}, "a sprite needs \"shapes\" to draw");
                    else if (opt_.keepParsed)
                        eng::keep_parsed_sprite(resource_path(file), std::move(sprite));
                } catch (const std::exception& e) {
                    reader_error(rel(file), e.what());
                }
            }
        for (const fs::path& file : files_under("Audio", ".json")) {
            auto text = read_file(file);
            if (!text) {
                r_.error(rel(file), {0, 0}, "cannot be read");
                continue;
            }
            // The synthesis check takes the raw text, but parse_json goes first so that broken
            // syntax is reported once, with its position, and does not reach the synthesis check.
            if (parse_json(file)) {
                const eng::SynthCheck check = eng::check_synthesis(*text, rel(file));
                if (!check.error.empty()) reader_error(rel(file), check.error);
            }
        }
        check_settings();
    }

    // Reads the settings with the engine's own merge, then demands the values below. If the merge
    // fails the method returns at once, since each value would then look absent.
    void check_settings() {
        const fs::path file = eng::Settings::shipped_file(root_);
        std::error_code ec;
        // No settings file at all is accepted without a message; the demands below apply only to a
        // file that exists.
        if (!fs::exists(file, ec)) return;
        const std::string name = rel(file);
        auto text = read_file(file);
        std::string error;
        eng::Settings settings;
        if (!text || !settings.merge_text(*text, name, &error)) {
            reader_error(name, text ? error : "cannot be read");
            return;
        }
        // What the game reads and has no default for: none is compiled in.
        for (const char* key :
             {"ads.network", "ads.units.banner", "ads.units.interstitial", "ads.units.rewarded",
              "ads.units.app_open", "attribution.dev_key", "attribution.app_id", "store_url"}) {
            // Each key is tested by itself, so one run names every value that is absent, not a
            // text or empty.
            const json* v = settings.value(key);
            if (!v || !v->is_string() || v->get<std::string>().empty())
                r_.error(name, {0, 0}, std::string(key) + " must be a text that is not empty");
        }
        for (const std::string& e : eng::check_ad_settings(settings)) r_.error(name, {0, 0}, e);
    }

    // Purely textual, without touching the disk, and with "/" on every platform, so the names in
    // the report look like "Config/LevelConfig.json" everywhere.
    std::string rel(const fs::path& file) const { return file.lexically_relative(root_).generic_string(); }
    // The resource path the game loads FILE by ("Prefabs/UI/UI_Main" for its .json).
    std::string resource_path(const fs::path& file) const {
        return fs::path(file).replace_extension().lexically_relative(root_).generic_string();
    }

    // Searches subfolders too. The forms taking an error code are used throughout, so an
    // unreadable folder ends the listing early instead of throwing.
    std::vector<fs::path> files_under(const char* folder, const char* extension) const {
        std::vector<fs::path> out;
        std::error_code ec;
        if (!fs::is_directory(root_ / folder, ec)) return out;
        for (auto it = fs::recursive_directory_iterator(root_ / folder, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->path().extension() == extension) out.push_back(it->path());
        // The order of a directory listing is unspecified; sorting gives the same report order on
        // every run and machine.
        std::sort(out.begin(), out.end());
        return out;
    }

    // A JSON file as the loaders read it (a UTF-8 byte order mark is skipped, as they skip it), or
    // nullopt after reporting where it breaks. A value nested deeper than kMaxDepth is refused too.
    std::optional<json> parse_json(const fs::path& file) {
        const std::string name = rel(file);
        auto text = read_file(file);
        if (!text) {
            r_.error(name, {0, 0}, "cannot be read");
            return std::nullopt;
        }
        json j;
        try {
            j = json::parse(*text);
        } catch (const json::parse_error& e) {
            // The library counts bytes from 1, so the faulty byte is at byte - 1. The 0 case is
            // guarded because the unsigned subtraction would wrap, and an error at the end of the
            // text is limited to its size.
            size_t offset = std::min(e.byte > 0 ? e.byte - 1 : 0, text->size());
            int line = 1, column = 1;
            for (size_t i = 0; i < offset; ++i) {
                column = (*text)[i] == '\n' ? 1 : column + 1;
                line += (*text)[i] == '\n';
            }
            // The library's message after its place, without the text it quotes (raw bytes, maybe).
            std::string what = e.what();
            if (auto pos = what.find("syntax error"); pos != std::string::npos) what = what.substr(pos);
            if (auto pos = what.find("; last read"); pos != std::string::npos) what.erase(pos);
            // An empty file gets its own wording, as the library's syntax message would not make
            // the cause plain.
            r_.error(name, {line, column}, text->empty() ? "the file is empty" : what);
            return std::nullopt;
        } catch (const json::exception& e) {
            r_.error(name, {0, 0}, e.what());  // a number too large for a double
            return std::nullopt;
        }
        // Checked after parsing but before the tree is returned, so code that walks it can rely on
        // a bounded depth.
        if (depth(j) > kMaxDepth) {
            r_.error(name, {1, 1}, "values nest deeper than " + std::to_string(kMaxDepth) + " levels");
            return std::nullopt;
        }
        return j;
    }

    static constexpr int kMaxDepth = 64;
    // Counts the root as level 1, so [[1]] has depth 3. It uses its own stack instead of
    // recursion, so extreme nesting cannot exhaust the call stack, and stops at the first value
    // past the limit: the result is then 65, enough for the caller's comparison.
    static int depth(const json& root) {
        int deepest = 0;
        std::vector<std::pair<const json*, int>> stack{{&root, 1}};
        while (!stack.empty()) {
            // Copies the entry before pop_back destroys it.
            auto [j, d] = stack.back();
            stack.pop_back();
            deepest = std::max(deepest, d);
            if (d > kMaxDepth) break;
            if (j->is_structured())
                for (const json& child : *j) stack.push_back({&child, d + 1});
        }
        return deepest;
    }

    // A template: an object tree of nodes, each with a name (or a template it stands for), its children
    // and components in arrays of objects, each component with its type.
    void check_template(const std::string& name, const json& root) {
        if (!root.is_object()) {
            r_.error(name, {1, 1}, "a template must be a JSON object");
            return;
        }
        // Nodes still to be visited, each with a text that says where it is. The pointers lead
        // into root, which stays unchanged during the walk.
        std::vector<std::pair<const json*, std::string>> nodes{{&root, "the root"}};
        while (!nodes.empty()) {
            auto [node, where] = nodes.back();
            nodes.pop_back();
            // Node errors have no line number because the parsed tree keeps none; the text in
            // where takes its place.
            auto fail = [&, where = where](const std::string& msg) {
                r_.error(name, {0, 0}, where + ": " + msg);
            };
            if (!node->is_object()) {
                fail("a node must be a JSON object");
                continue;
            }
            const auto name_it = node->find("name"), template_it = node->find("template");
            // A node that stands for a template needs no name of its own, but the path has to lead
            // to a file. A name given besides is still checked below.
            if (template_it != node->end()) {
                if (!template_it->is_string())
                    fail("\"template\" must be a path");
                else if (!resource_exists(root_, template_it->get<std::string>()))
                    fail("template \"" + template_it->get<std::string>() + "\" not found");
            } else if (name_it == node->end()) {
                fail("a node needs a \"name\" (or a \"template\")");
            }
            if (name_it != node->end() && (!name_it->is_string() || name_it->get<std::string>().empty()))
                fail("\"name\" must be a text that is not empty");
            // Optional, like the components and children below: an absent field is accepted, and
            // only a present one of the wrong type is an error.
            if (auto a = node->find("active"); a != node->end() && !a->is_boolean())
                fail("\"active\" must be true or false");
            if (auto c = node->find("components"); c != node->end()) {
                if (!c->is_array()) {
                    fail("\"components\" must be an array");
                } else {
                    for (size_t i = 0; i < c->size(); ++i) {
                        const json& comp = (*c)[i];
                        if (!comp.is_object() || !comp.contains("type") || !comp["type"].is_string())
                            fail("component " + std::to_string(i) + " must be an object with a \"type\"");
                    }
                }
            }
            if (auto c = node->find("children"); c != node->end()) {
                if (!c->is_array()) {
                    fail("\"children\" must be an array");
                } else {
                    // A child's place is given by its direct parent only, as in
                    // "Main/children[2]", not by the whole path from the root. If the parent has
                    // no usable name, the parent's own place is used instead.
                    const std::string parent =
                        name_it != node->end() && name_it->is_string() ? name_it->get<std::string>() : where;
                    // Children are queued without a look at their type; one that is not an object
                    // is reported when its turn comes.
                    for (size_t i = 0; i < c->size(); ++i)
                        nodes.push_back({&(*c)[i], parent + "/children[" + std::to_string(i) + "]"});
                }
            }
        }
    }

    // Where LINE has a byte that is not UTF-8, or a control character (a carriage return at the end is
    // a CRLF line end, which the game drops); npos when none.
    static size_t bad_text_byte(const std::string& line) {
        const size_t end = !line.empty() && line.back() == '\r' ? line.size() - 1 : line.size();
        for (size_t i = 0; i < end;) {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            // Length of the character by its first byte. Bytes 0x80 to 0xc1 cannot start a valid
            // character, and those from 0xf5 up would lie beyond the last code point, so both give
            // 0.
            const size_t n = c < 0x80                 ? 1
                             : c >= 0xc2 && c <= 0xdf ? 2
                             : c >= 0xe0 && c <= 0xef ? 3
                             : c >= 0xf0 && c <= 0xf4 ? 4
                                                      : 0;
            // Tabs are the one control character allowed. The last test refuses a character cut
            // off by the end of the line, and also keeps the loop below within the line.
            if (n == 0 || (c < 0x20 && c != '\t') || c == 0x7f || i + n > end) return i;
            // Following bytes must have 10 as their top two bits. In the pair c3 a9 the second
            // byte masked with 0xc0 is 0x80, so it passes.
            for (size_t k = 1; k < n; ++k)
                if ((static_cast<unsigned char>(line[i + k]) & 0xc0) != 0x80) return i;
            i += n;
        }
        return std::string::npos;
    }

    // Language files: key=value lines split at the first "=" (a CRLF line end and a byte order mark are
    // dropped, as the game drops them); every file has every key.
    void check_languages() {
        // Works in two passes: the first reads each file and collects its keys, the second
        // compares every file with the union of all keys. No language acts as the reference, so a
        // key found in one file alone is reported for all the others.
        std::error_code ec;
        if (!fs::is_directory(root_ / "Language", ec)) return;
        bool any = false;  // a folder without a single language file is not shipped yet
        for (const auto& e : fs::directory_iterator(root_ / "Language", ec))
            if (e.path().extension() == ".txt") any = true;
        if (!any) return;
        // A file that could not be read gets no entry here, so it is reported once as not found
        // and not again for each key.
        std::map<std::string, std::set<std::string>> keys;  // file -> keys
        for (const char* lang : kLanguages) {
            const std::string name = std::string("Language/") + lang + ".txt";
            auto text = read_file(root_ / name);
            if (!text) {
                r_.error(name, {0, 0}, "language file not found");
                continue;
            }
            if (text->starts_with("\xef\xbb\xbf"))
                text->erase(0, 3);  // a byte order mark, as the game skips it
            auto lines = split(*text, '\n');
            // A text that ends in a line feed splits into one empty part too many. Only that one
            // is dropped; an empty line elsewhere has no "=" and is an error.
            if (!lines.empty() && lines.back().empty()) lines.pop_back();  // the final line feed
            // Creates the entry even if no line follows, so an empty file is reported for every
            // key the others have.
            auto& ks = keys[name];
            for (size_t i = 0; i < lines.size(); ++i) {
                const auto& ln = lines[i];
                const std::pair<int, int> pos{static_cast<int>(i) + 1, 1};
                const auto eq = ln.find('=');
                if (eq == std::string::npos) {
                    r_.error(name, pos, "line has no \"=\" (lines are key=value)");
                    continue;
                }
                if (const size_t bad = bad_text_byte(ln); bad != std::string::npos) {
                    // The column counts bytes from 1. The line's key is not recorded after this,
                    // so it may also be reported as missing if another file has it.
                    r_.error(name, {pos.first, static_cast<int>(bad) + 1},
                             "a byte that is not UTF-8 text, or a control character");
                    continue;
                }
                // Only the first "=" separates, so "a=b=c" has the key "a" and the rest belongs to
                // the value. An empty value is accepted.
                const std::string key = ln.substr(0, eq);
                if (key.empty())
                    r_.error(name, pos, "empty key");
                else if (!ks.insert(key).second)
                    r_.warning(name, pos, "key \"" + key + "\" repeated; the later value wins");
            }
        }
        // Emplace does not replace an existing entry, and the map goes through files by name, so
        // the file quoted for a key is the alphabetically first one that has it.
        std::map<std::string, std::string> owner;  // key -> first file that has it
        for (const auto& [file, ks] : keys)
            for (const auto& k : ks) owner.emplace(k, file);
        for (const auto& [file, ks] : keys)
            for (const auto& [k, from] : owner)
                if (!ks.count(k))
                    r_.error(file, {0, 0}, "key \"" + k + "\" missing (present in " + from + ")");
    }
};

}  // namespace

// Checks the folder the engine is currently using, with the default options.
int ValidateData(std::ostream& out) {
    return ValidateData(out, eng::Resources::root());
}

int ValidateData(std::ostream& out, const fs::path& assetsRoot, ValidateOptions options) {
    return Validator(out, assetsRoot, options).run();
}

// Runs the same checks for a caller that wants the errors as data: the printed report, and with it
// the warnings, goes into a stream that is thrown away.
std::vector<DataError> CheckTables(const fs::path& assetsRoot) {
    std::ostringstream quiet;
    // Parsed files are kept only when the checked folder is the one the engine loads from. They
    // are stored under paths relative to the root, so files of another copy would take the place
    // of the running game's own.
    Validator v(quiet, assetsRoot, ValidateOptions{.keepParsed = assetsRoot == eng::Resources::root()});
    v.run();
    return v.errors();
}
