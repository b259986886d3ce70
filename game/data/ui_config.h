#pragma once
// The configuration singleton (UI_Config::Instance).
//
// At creation it runs the start-up sequence: invariant culture, camera field of view, the eight tables,
// the per-level cache, the optional data wipe, the language, the first-launch power stamp, then the
// loaded flag. A table that is missing or malformed stops the sequence: StartupError() then says which
// file and where, IsLoadedDone() stays false, and the app prints the error and exits. When it starts and
// on every resume it runs the save store's upkeep; every frame the unlimited-power countdown, every fixed
// step the online-time counter. The tables stay in class-level fields for the life of the process.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "game/data/config_records.h"
#include "game/data/game_tools.h"

class TextNode;

class UI_Config : public eng::Component {
public:
    UI_Config() = default;
    ~UI_Config();
    UI_Config(const UI_Config&) = delete;
    UI_Config& operator=(const UI_Config&) = delete;

    static UI_Config* Instance;

    // Loaded tables (class-level, read directly for counts and random picks).
    static LevelConfig levelConfig;
    static ModelConfig modelConfig;
    static ShopConfig shopConfig;
    static SignInConfig signInConfig;
    static NameConfig nameConfig;
    static HandConfig handConfig;
    static NewbieConfig newbieConfig;
    static CabinetConfig cabinetConfig;
    static StageCache stageCache;
    static std::vector<TextNode*> textnodes;  // every label below this object, filled at start-up

    // Inputs of the start-up sequence: awake() takes the screen from the engine.
    float screenWidth = 1080;    // pixels
    float screenHeight = 1920;   // pixels
    std::string deviceLanguage;  // platform language name or locale; empty: $LC_ALL, then $LANG

    // Outputs for the camera and the level builder.
    float cameraFieldOfView = 60;  // vertical degrees for this screen
    int chosenLang = 1;            // language number picked at start-up (also stored under "lang")

    float time = 0;  // online-time accumulator of the fixed step

    // Start-up sequence (runs once). False when a table could not be loaded; see StartupError().
    bool OnStartup();
    const std::optional<DataError>& StartupError() const { return startupError_; }
    bool IsLoadedDone() const { return loadedDone_; }

    // Upkeep of the save store (start and every resume), the per-frame countdown and the fixed step.
    void OnUpkeep();
    void OnUpdate_InfinitePower(float dt);
    void OnUpdate_OnlineTime(float fixedDelta);

    // Loads the eight tables in start-up order into the class-level fields; the first failure wins.
    static std::optional<DataError> LoadTables();

    // Lookups: the first record with the key, or nullptr.
    static const LevelData* GetLevelData(int level, int mode = 0);  // mode does not take part
    static const CabinetData* GetCabinetData(int id);
    static const ModelData* GetModelData(int id);
    static const NewbieData* GetNewbieData(int id);

    // Rebuilds the level builder's model-type table from the model table.
    static void OnInit_ModelConfig(TypeModelDict& typeModelDict);

    // Field of view for a screen: 60 degrees below an aspect (height / width) of 1.3, widening above.
    static float FieldOfViewForScreen(float width, float height);
    // Language number for a device language name ("English", "ChineseSimplified") or locale ("de_DE").
    static int ChooseLang(std::string_view deviceLanguage);

    // Time operations on the engine's injectable clock.
    static std::string GetToday();      // "yyyy-MM-dd"
    static std::string GetTodayTime();  // "yyyy-MM-dd-HH:mm:ss"
    // Whole seconds from `stamp` to now (negative for a future stamp). A stamp that does not parse
    // counts as the save store's default stamp.
    static int GetTimeDifference_Seconds(const std::string& stamp);
    static int GetTimeDifference(const std::string& stamp) { return GetTimeDifference_Seconds(stamp); }
    static int GetTimeDifference_Days(const std::string& stamp);

    // Rank-list score gain: stars x 10 - whole (seconds - 60).
    static int GetPlayerAddScore(int stars, float seconds);

    // ---- services: defined in game/services/ ----
    static void SetLang(int lang);
    void LoadLang();
    static std::string GetTxt(const std::string& key);
    static std::string GetTimeText_Minute(float t);
    static std::string GetTimeText_Hour(float t);
    static std::string OnTimeText_3(int t);
    static std::string OnNumConversions(double num, int decimal);
    std::map<std::string, std::string> langtxt;
    bool isPauseSound = false;
    // ---- end services ----

protected:
    void awake() override;                            // start-up sequence
    void start() override;                            // upkeep
    void on_application_pause(bool paused) override;  // upkeep on resume
    void update() override;                           // unlimited-power countdown
    void fixed_update() override;                     // online time

private:
    bool loadedDone_ = false;
    std::optional<DataError> startupError_;
};
