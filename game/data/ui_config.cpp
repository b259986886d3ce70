#include "game/data/ui_config.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale>

#include "engine/assets/template.h"
#include "engine/core/clock.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/parse.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "game/data/data_validator.h"
#include "game/data/static_data.h"
#include "game/data/user_data.h"

namespace {

const char* kDateFormat = "yyyy-MM-dd";
const char* kStampFormat = "yyyy-MM-dd-HH:mm:ss";

template <class T>
std::optional<DataError> load(const std::string& path, T& into) {
    auto r = GameTools::readJson<T>(path);
    if (!r) {
        // A value of the wrong kind comes from the mapper without a place; the validator finds its record.
        if (r.error.line == 0)
            for (const DataError& e : CheckTables(eng::Resources::root()))
                if (e.message == r.error.message) return e;
        return r.error;
    }
    into = std::move(*r.value);
    return std::nullopt;
}

}  // namespace

eng::Ref<UI_Config> UI_Config::Instance;
LevelConfig UI_Config::levelConfig;
ModelConfig UI_Config::modelConfig;
ShopConfig UI_Config::shopConfig;
SignInConfig UI_Config::signInConfig;
NameConfig UI_Config::nameConfig;
HandConfig UI_Config::handConfig;
NewbieConfig UI_Config::newbieConfig;
CabinetConfig UI_Config::cabinetConfig;
StageCache UI_Config::stageCache;
std::vector<LangLabel*> UI_Config::textnodes;
std::string UI_Config::deviceLanguage;

// ---- Lifecycle ----

void UI_Config::awake() {
    screenWidth = static_cast<float>(eng::screen().width);
    screenHeight = static_cast<float>(eng::screen().height);
    OnStartup();
}
void UI_Config::start() {
    OnUpkeep();
}
void UI_Config::on_application_pause(bool paused) {
    if (!paused) OnUpkeep();
}
void UI_Config::update() {
    OnUpdate_InfinitePower(eng::time().delta);
}
void UI_Config::fixed_update() {
    OnUpdate_OnlineTime(eng::time().fixed_delta);
}

// ---- Start-up ----

bool UI_Config::OnStartup() {
    // 1. The single instance.
    Instance = this;
    // 2. Screen sleep timeout "never": the desktop and headless platforms have no sleep timeout to set.
    // 3. Invariant culture for every number and date text.
    std::locale::global(std::locale::classic());
    // 4. Camera field of view from the screen's aspect.
    cameraFieldOfView = FieldOfViewForScreen(screenWidth, screenHeight);
    if (eng::Camera* camera = MainCamera()) camera->field_of_view = cameraFieldOfView;
    // 5. The eight tables; the game does not run on half its data.
    if (auto err = LoadTables()) {
        startupError_ = *err;  // reported once, by whoever started the game (StartupError)
        return false;
    }
    // 6. The per-level cache.
    stageCache.reset();
    // 7. Text labels: each TextNode adds itself to textnodes when it is created, active or not.
    // 8. Optional wipe of all saved data.
    if (StaticData::deleteall == 1) {
        UserData::DeleteAll();
        StaticData::lastRandomLevel = -1;
    }
    // 9. Language from the device: stored, its text file loaded, labels refreshed.
    std::string device = deviceLanguage;
    if (device.empty()) {
        for (const char* var : {"LC_ALL", "LANG"})
            if (const char* v = std::getenv(var); v && *v) {
                device = v;
                break;
            }
    }
    chosenLang = ChooseLang(device);
    SetLang(chosenLang);
    // 10. First launch: start the power recovery clock.
    if (UserData::GetFirstLoginGame() == 0) {
        UserData::SetTodayTime("power");
        UserData::SetFirstLoginGame();
    }
    // 11. Loaded.
    loadedDone_ = true;
    return true;
}

std::optional<DataError> UI_Config::LoadTables() {
    LevelConfig levels;
    ModelConfig models;
    ShopConfig shop;
    SignInConfig signIn;
    NameConfig names;
    HandConfig hands;
    NewbieConfig newbies;
    CabinetConfig cabinets;
    if (auto e = load(StaticData::LevelUrl, levels)) return e;
    if (auto e = load(StaticData::ModelUrl, models)) return e;
    if (auto e = load(StaticData::ShopUrl, shop)) return e;
    if (auto e = load(StaticData::SignInUrl, signIn)) return e;
    if (auto e = load(StaticData::NameUrl, names)) return e;
    if (auto e = load(StaticData::HandUrl, hands)) return e;
    if (auto e = load(StaticData::NewbieUrl, newbies)) return e;
    if (auto e = load(StaticData::CabinetUrl, cabinets)) return e;
    // The validator's checks: a table that reads but that the game cannot play (a negative board count,
    // a cabinet of 100,000 layers, a tutorial step that points nowhere) stops the start-up as well.
    if (auto errors = CheckTables(eng::Resources::root()); !errors.empty()) return errors.front();
    levelConfig = std::move(levels);
    modelConfig = std::move(models);
    shopConfig = std::move(shop);
    signInConfig = std::move(signIn);
    nameConfig = std::move(names);
    handConfig = std::move(hands);
    newbieConfig = std::move(newbies);
    cabinetConfig = std::move(cabinets);
    return std::nullopt;
}

float UI_Config::FieldOfViewForScreen(float width, float height) {
    if (width <= 0) return 60;
    const float r = height / width;
    return r < 1.3f ? 60.0f : 60.0f + (r - 1.3f) * 18.75f;
}

int UI_Config::ChooseLang(std::string_view device) {
    std::string s;
    for (char c : device) s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Locale codes: "de_DE.UTF-8", "zh_CN", "pt-BR".
    const bool locale = s.size() >= 2 && (s.size() == 2 || s[2] == '_' || s[2] == '-' || s[2] == '.');
    if (locale) {
        const std::string lang = s.substr(0, 2);
        if (lang == "zh") {
            const bool traditional = s.find("tw") != std::string::npos || s.find("hk") != std::string::npos ||
                                     s.find("mo") != std::string::npos || s.find("hant") != std::string::npos;
            return traditional ? StaticData::defaultLang : 0;
        }
        static const std::pair<const char*, int> codes[] = {{"en", 1},  {"es", 3}, {"pt", 4}, {"ru", 5},
                                                            {"ja", 6},  {"ar", 7}, {"tr", 8}, {"de", 9},
                                                            {"fr", 10}, {"it", 11}};
        for (auto& [code, n] : codes)
            if (lang == code) return n;
        return StaticData::defaultLang;
    }
    // Platform language names.
    std::string name;
    for (char c : s)
        if (std::isalpha(static_cast<unsigned char>(c))) name += c;
    static const std::pair<const char*, int> names[] = {
        {"chinese", 0}, {"chinesesimplified", 0}, {"english", 1}, {"spanish", 3}, {"portuguese", 4},
        {"russian", 5}, {"japanese", 6},          {"arabic", 7},  {"turkish", 8}, {"german", 9},
        {"french", 10}, {"italian", 11}};
    for (auto& [n, v] : names)
        if (name == n) return v;
    return StaticData::defaultLang;
}

// ---- Upkeep ----

void UI_Config::OnUpkeep() {
    UserData::FreshData();
}

void UI_Config::OnUpdate_InfinitePower(float dt) {
    UserData::OnUpdate_InfinitePower(dt);
}

void UI_Config::OnUpdate_OnlineTime(float fixedDelta) {
    if (time >= 1) {
        UserData::SetOnlineTime(UserData::GetOnlineTime() + time);
        time = 0;
    } else {
        time += fixedDelta;
    }
}

// ---- Lookups ----

const LevelData* UI_Config::GetLevelData(int level, int /*mode*/) {
    for (const auto& d : levelConfig.levels)
        if (d.level == level) return &d;
    return nullptr;
}
const CabinetData* UI_Config::GetCabinetData(int id) {
    for (const auto& d : cabinetConfig.cabinets)
        if (d.id == id) return &d;
    return nullptr;
}
const ModelData* UI_Config::GetModelData(int id) {
    for (const auto& d : modelConfig.model)
        if (d.id == id) return &d;
    return nullptr;
}
const NewbieData* UI_Config::GetNewbieData(int id) {
    for (const auto& d : newbieConfig.newbies)
        if (d.id == id) return &d;
    return nullptr;
}

void UI_Config::OnInit_ModelConfig(TypeModelDict& typeModelDict) {
    OnInit_ModelConfig(typeModelDict, modelConfig);
}

void UI_Config::OnInit_ModelConfig(TypeModelDict& typeModelDict, const ModelConfig& models) {
    typeModelDict.clear();
    for (const auto& m : models.model) {
        auto type = eng::parse_int(m.type);
        if (!type) {  // rejected at start-up; only a hand-filled table gets here
            eng::log_error("model " + std::to_string(m.id) + ": type \"" + m.type + "\" is not an integer");
            continue;
        }
        typeModelDict.list(*type).push_back(m.id);
    }
}

// ---- Time ----

std::string UI_Config::GetToday() {
    return eng::clock().now().format(kDateFormat);
}
std::string UI_Config::GetTodayTime() {
    return eng::clock().now().format(kStampFormat);
}

int UI_Config::GetTimeDifference_Seconds(const std::string& stamp) {
    auto t = eng::DateTime::parse(stamp, kStampFormat);
    if (!t) t = eng::DateTime::parse(UserData::kDefaultStamp, kStampFormat);
    const long long d = eng::clock().now().to_seconds() - t->to_seconds();
    return static_cast<int>(std::clamp<long long>(d, INT_MIN, INT_MAX));
}

int UI_Config::GetTimeDifference_Days(const std::string& stamp) {
    return GetTimeDifference_Seconds(stamp) / 86400;  // truncates toward zero
}

eng::Camera* UI_Config::MainCamera() {
    return eng::Camera::main();
}

eng::GameObject* UI_Config::LoadObj(const std::string& path, eng::GameObject* parent) {
    return eng::Templates::instantiate(path, parent);
}

int UI_Config::GetPlayerAddScore(int stars, float seconds) {
    // Worked in double and clamped, so no star count or level time can wrap the score.
    const double score = static_cast<double>(stars) * 10 - std::trunc(static_cast<double>(seconds) - 60);
    return std::isnan(score) ? 0 : static_cast<int>(std::clamp<double>(score, INT_MIN, INT_MAX));
}
