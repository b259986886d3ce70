#pragma once
// The configuration singleton (UI_Config::Instance).
//
// At creation it runs the start-up sequence: invariant culture, camera field of view, the eight tables,
// the per-level cache, the optional data wipe, the language, the first-launch power stamp, then the
// loaded flag. A table that is missing or malformed stops the sequence: StartupError() then says which
// file and where, IsLoadedDone() stays false, and the app prints the error and exits. When it starts and
// on every resume it runs the save store's upkeep; every frame the unlimited-power countdown, every fixed
// step the online-time counter. The tables stay in class-level fields for the life of the process.
// The language table and SetLang are data too (ui_config_lang.cpp); the sounds, haptics and time texts
// are the services area's (game/services/ui_config_services.cpp).
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/data/config_records.h"
#include "game/data/game_tools.h"

namespace eng {
struct AudioClip;   // services block
class AudioSource;  // services block
class Camera;
class GameObject;
}  // namespace eng

// A label that shows a text of the current language: UI_Config::SetLang refreshes each one. TextNode
// (game/services/text_node.h) is the label component.
class LangLabel : public eng::Component {
public:
    virtual void UpdateText() = 0;
};

class UI_Config : public eng::Component {
public:
    UI_Config() = default;
    UI_Config(const UI_Config&) = delete;
    UI_Config& operator=(const UI_Config&) = delete;

    // Set by the start-up sequence (the object must be owned by a shared pointer, as components are);
    // reads null once it is destroyed.
    static eng::Ref<UI_Config> Instance;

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
    static std::vector<LangLabel*> textnodes;  // every TextNode below this object, filled at start-up

    // Inputs of the start-up sequence: awake() takes the screen from the engine.
    float screenWidth = 1080;   // pixels
    float screenHeight = 1920;  // pixels
    // Device language, a platform name ("English") or a locale ("de_DE.UTF-8"); set by the app before the
    // object is created (--device-language). Empty: $LC_ALL, then $LANG.
    static std::string deviceLanguage;

    // Outputs for the camera and the level builder.
    float cameraFieldOfView = 60;  // vertical degrees for this screen, applied to the main camera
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

    // Loads the eight tables in start-up order into the class-level fields, then runs the validator's
    // table checks on them; the first failure wins, named as the validator names it.
    static std::optional<DataError> LoadTables();

    // Lookups: the first record with the key, or nullptr.
    static const LevelData* GetLevelData(int level, int mode = 0);  // mode does not take part
    static const CabinetData* GetCabinetData(int id);
    static const ModelData* GetModelData(int id);
    static const NewbieData* GetNewbieData(int id);

    // Rebuilds the level builder's model-type table from the model table.
    static void OnInit_ModelConfig(TypeModelDict& typeModelDict);
    static void OnInit_ModelConfig(TypeModelDict& typeModelDict, const ModelConfig& models);  // any table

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

    // The scene's main camera (nullptr when none is active).
    static eng::Camera* MainCamera();
    // Loads the template at a resource path ("Prefabs/Models/Apple") and creates a copy under parent;
    // nullptr (with the error logged) when it cannot be built.
    static eng::GameObject* LoadObj(const std::string& path, eng::GameObject* parent = nullptr);

    // Rank-list score gain: stars x 10 - whole (seconds - 60).
    static int GetPlayerAddScore(int stars, float seconds);

    // ---- language: defined in game/data/ui_config_lang.cpp ----
    // Language numbers (also the value stored under "lang"); files are "Language/" + LangName(lang).
    enum Lang {
        Chinese = 0,
        English = 1,
        TraditionalChinese = 2,
        Spanish = 3,
        Portuguese = 4,
        Russian = 5,
        Japanese = 6,
        Arabic = 7,
        Turkish = 8,
        German = 9,
        French = 10,
        Italian = 11,
    };
    static constexpr int LangCount = 12;
    static const char* LangName(int lang);  // "English"; nullptr outside 0..11
    static void SetLang(int lang);
    void LoadLang();
    // Fills `table` from key=value lines: key before the first "=", nothing trimmed, later lines win,
    // the table is never emptied first. Lines without "=" are skipped; their 1-based numbers are returned.
    static std::vector<int> ParseLangText(std::string_view text, std::map<std::string, std::string>& table);
    static std::string GetTxt(const std::string& key);
    std::map<std::string, std::string> langtxt;

    // ---- services: defined in game/services/ ----
    static std::string GetTimeText_Minute(float t);
    static std::string GetTimeText_Hour(float t);
    static std::string OnTimeText_3(int t);
    static std::string OnNumConversions(double num, int decimal);
    // Sounds and music obey the sound switch and isPauseSound; nothing starts while either says no.
    static void PlaySound(const std::shared_ptr<const eng::AudioClip>& clip, eng::GameObject* obj,
                          float volume);
    static eng::AudioSource* PlayMusic(const std::shared_ptr<const eng::AudioClip>& clip,
                                       eng::GameObject* obj, bool loop, float volume);
    static bool SoundAllowed();        // sound switch on and isPauseSound false
    static void IsPauseSound_True();   // listener volume 0, time scale 0 (an advert is on screen)
    static void IsPauseSound_False();  // listener volume 1 when sound is on; time scale 1
    // Haptics obey the vibration switch: 0 plain device vibration, 1 default, 2 selection, 3 success,
    // 4 warning, 5 failure, 6 light, 7 medium, 8 heavy impact; any other type does nothing.
    static void PlayShakeType(int type);
    static void PlayShake_Vibrate();
    static void PlayShake_Selection();
    static void PlayShake_Success();
    static void PlayShake_Warning();
    static void PlayShake_Failure();
    static void PlayShake_LightImpact();
    static void PlayShake_MediumImpact();
    static void PlayShake_HeavyImpact();
    // The interface element under the first touch (or the screen's origin without one), or nullptr.
    eng::GameObject* GetClickUIObject() const;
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
