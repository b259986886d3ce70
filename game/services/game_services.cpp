#include "game/services/game_services.h"

#include <cstdio>
#include <string>
#include <utility>

#include "engine/core/context.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/data/user_data.h"

namespace {

// The services object current in this run (one per engine context; none in a fresh one).
struct CurrentServices {
    // Borrowed, not owned; null makes Current fall back to its empty object.
    GameServices* current = nullptr;
};

// Builds the call text for the log: "AddGold" with "5" gives "AddGold(5)".
std::string Call(const char* name, const std::string& args) {
    return std::string(name) + "(" + args + ")";
}

std::string Number(float value) {  // 10, 0.01: as short as the value allows
    char text[32];
    // %g keeps six significant digits, so the float 0.01 prints as "0.01" without its rounding
    // error, and the text stays well within the 32 characters.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string KindArgs(RewardKind kind, int num) {
    return std::string(RewardKindName(kind)) + ", " + std::to_string(num);
}

// Draws from the same generator as MissingRandom but logs nothing, so it is the one to install as
// a real service.
class EngineRandomService final : public RandomService {
public:
    int Range(int min, int max) override { return eng::random().range(min, max); }
};

// ---- The stand-ins: one line per call, then the least harmful answer ----

class MissingTopBar final : public TopBarService {
public:
    // The comma operator logs first, then yields false. That answer sends Credit to the save
    // store, so gold and power are still counted without a bar.
    bool IsShown() override { return LogMissingService("top bar", "IsShown()"), false; }
    void AddGold(int num) override { LogMissingService("top bar", Call("AddGold", std::to_string(num))); }
    void AddPower(int num) override { LogMissingService("top bar", Call("AddPower", std::to_string(num))); }
    eng::GameObject* Widget(RewardKind kind) override {
        return LogMissingService("top bar", Call("Widget", RewardKindName(kind))), nullptr;
    }
    // The purchase still goes through: the store is charged, or the shortage prompt shows.
    bool SpendGold(int price) override {
        LogMissingService("top bar", Call("SpendGold", std::to_string(price)));
        // The store decides whether the price can be paid. On a refusal the prompt is reached
        // through Current, so an installed prompt still shows when only the top bar is absent.
        if (UserData::SubGold(price)) return true;
        GameServices::Current().ShowPrompt(0);
        return false;
    }
    void Refresh(RewardKind kind) override {
        LogMissingService("top bar", Call("Refresh", RewardKindName(kind)));
    }
};

class MissingPlayPanel final : public PlayPanelService {
public:
    void RefreshBooster(RewardKind kind) override {
        LogMissingService("play panel", Call("RefreshBooster", RewardKindName(kind)));
    }
    eng::GameObject* BoosterButton(RewardKind kind) override {
        return LogMissingService("play panel", Call("BoosterButton", RewardKindName(kind))), nullptr;
    }
    void AddGoldAnim(eng::vec3) override { LogMissingService("play panel", "AddGoldAnim()"); }
    void IsGameWin() override { LogMissingService("play panel", "IsGameWin()"); }
    void GameRelive() override { LogMissingService("play panel", "GameRelive()"); }
};

class MissingPrompt final : public PromptService {
public:
    void ShowPrompt(int message) override {
        LogMissingService("prompt", Call("ShowPrompt", std::to_string(message)));
    }
};

class MissingPanels final : public PanelService {
public:
    void OpenChest(int type) override {
        LogMissingService("panels", Call("OpenChest", std::to_string(type)));
    }
    void ReopenPlay() override { LogMissingService("panels", "ReopenPlay()"); }
    void CloseLoadingPanel() override { LogMissingService("panels", "CloseLoadingPanel()"); }
};

class MissingAdverts final : public AdvertService {
public:
    // The callback is dropped without being called: with no advert to watch, no reward is earned.
    void RequestRewardedVideo(const std::string& awardName, std::function<void()>) override {
        LogMissingService("adverts", Call("RequestRewardedVideo", awardName));
    }
    void IsShowInterstitial(float weight) override {
        LogMissingService("adverts", Call("IsShowInterstitial", Number(weight)));
    }
    float BottomReserve() override { return LogMissingService("adverts", "BottomReserve()"), 0.0f; }
};

class MissingFlyIns final : public FlyInService {
public:
    void AddAwardAnim(RewardKind kind, int num, eng::vec3) override {
        LogMissingService("fly-ins", Call("AddAwardAnim", KindArgs(kind, num)));
        GameServices::Current().Credit(kind, num);  // the reward is the player's whether or not icons fly
    }
    void StartPowerFlyIn(eng::GameObject*, eng::vec3, eng::vec3) override {
        LogMissingService("fly-ins", "StartPowerFlyIn()");
    }
    std::string RewardSprite(int kind) override {
        return LogMissingService("fly-ins", Call("RewardSprite", std::to_string(kind))), std::string();
    }
};

class MissingRandom final : public RandomService {
public:
    int Range(int min, int max) override {
        // Logged as RandomRange, the name callers use on GameServices, not as the Range of this
        // interface.
        LogMissingService("random", Call("RandomRange", std::to_string(min) + ", " + std::to_string(max)));
        return eng::random().range(min, max);
    }
};

template <class T>
T* OrStandIn(T* service, T& standIn) {
    return service ? service : &standIn;
}

}  // namespace

void LogMissingService(const char* service, const std::string& call) {
    eng::log_error(std::string("services: no ") + service + " for " + call);
}

// The stand-ins hold no state: one each serves every run.
TopBarService& NoTopBar() {
    // Built on first use, so the default members of ServiceSet can take its address even while
    // other statics are still being constructed. The same holds for the functions below.
    static MissingTopBar s;
    return s;
}
PlayPanelService& NoPlayPanel() {
    static MissingPlayPanel s;
    return s;
}
PromptService& NoPrompt() {
    static MissingPrompt s;
    return s;
}
PanelService& NoPanels() {
    static MissingPanels s;
    return s;
}
AdvertService& NoAdverts() {
    static MissingAdverts s;
    return s;
}
FlyInService& NoFlyIns() {
    static MissingFlyIns s;
    return s;
}
RandomService& NoRandom() {
    static MissingRandom s;
    return s;
}

RandomService& EngineRandom() {
    static EngineRandomService service;
    return service;
}

GameServices& GameServices::Current() {
    // Shared by the whole process and not tied to a run: services installed into it through the
    // returned reference would still be there in later runs.
    static GameServices none;  // nothing installed: every call goes to a stand-in
    GameServices* current = eng::context().slot<CurrentServices>().current;
    return current ? *current : none;
}

GameServices* GameServices::Use(GameServices* services) {
    // Returns the previous pointer so that a caller can put it back: prev = Use(&mine), later
    // Use(prev). The object must stay alive for as long as it is current.
    return std::exchange(eng::context().slot<CurrentServices>().current, services);
}

ServiceSet GameServices::Install(const ServiceSet& set) {
    ServiceSet filled;
    filled.topBar = OrStandIn(set.topBar, NoTopBar());
    filled.play = OrStandIn(set.play, NoPlayPanel());
    filled.prompt = OrStandIn(set.prompt, NoPrompt());
    filled.panels = OrStandIn(set.panels, NoPanels());
    filled.adverts = OrStandIn(set.adverts, NoAdverts());
    filled.flyIns = OrStandIn(set.flyIns, NoFlyIns());
    filled.random = OrStandIn(set.random, NoRandom());
    // The returned set holds no nulls, so handing it to Install again restores exactly what was
    // there before.
    return std::exchange(set_, filled);
}

// ---- Rewards ----

void GameServices::Credit(RewardKind kind, int num) {
    switch (kind) {
        case RewardKind::Gold:
        case RewardKind::Power: {
            const bool gold = kind == RewardKind::Gold;
            // Just one of the two paths may run. The bar stores the gold or power it counts up, so
            // writing to the save store as well would credit it twice.
            if (set_.topBar->IsShown()) {
                if (gold)
                    set_.topBar->AddGold(num);
                else
                    set_.topBar->AddPower(num);
            } else if (gold) {
                UserData::AddGold(num);
            } else {
                UserData::AddPower(num);
            }
            return;
        }
        case RewardKind::Stars:
            UserData::AddStar(num);
            return;
        case RewardKind::Hint:
        case RewardKind::Refresh:
        case RewardKind::Freeze:
            // The count is stored before the button is refreshed, since the button is there to
            // show the new count. The enum value itself serves as the booster's number in the save
            // store.
            UserData::AddBoosterNum(static_cast<int>(kind), num);
            set_.play->RefreshBooster(kind);
            return;
    }
}

void GameServices::AddAwardAnim(RewardKind kind, int num, eng::vec3 startPos) {
    // Nothing is credited here: the fly-in service calls Credit itself, and a second credit at
    // this point would pay the reward twice.
    set_.flyIns->AddAwardAnim(kind, num, startPos);
}

eng::GameObject* GameServices::RewardTarget(RewardKind kind) {
    if (kind == RewardKind::Gold || kind == RewardKind::Power) return set_.topBar->Widget(kind);
    if (IsBooster(kind)) return set_.play->BoosterButton(kind);
    return nullptr;
}

std::string GameServices::RewardSprite(int kind) {
    std::string name = set_.flyIns->RewardSprite(kind);
    // The fly-in service's image wins when it names one. Otherwise only the three boosters have an
    // image of their own, and any other kind gives an empty string.
    if (!name.empty()) return name;
    switch (kind) {
        case static_cast<int>(RewardKind::Hint):
            return "Sprites/Hint";
        case static_cast<int>(RewardKind::Refresh):
            return "Sprites/Refresh";
        case static_cast<int>(RewardKind::Freeze):
            return "Sprites/Freeze";
        default:
            return {};
    }
}

void GameServices::StartPowerFlyIn(eng::GameObject* parent, eng::vec3 from, eng::vec3 to) {
    set_.flyIns->StartPowerFlyIn(parent, from, to);
}

// ---- Top bar, play panel ----

bool GameServices::TopBarShown() {
    return set_.topBar->IsShown();
}
bool GameServices::SpendGold(int price) {
    return set_.topBar->SpendGold(price);
}
void GameServices::RefreshTopBar(RewardKind kind) {
    set_.topBar->Refresh(kind);
}
void GameServices::AddGoldAnim(eng::vec3 screenStart) {
    set_.play->AddGoldAnim(screenStart);
}
void GameServices::IsGameWin() {
    set_.play->IsGameWin();
}
void GameServices::GameRelive() {
    set_.play->GameRelive();
}

// ---- Prompt, panels ----

void GameServices::ShowPrompt(int message) {
    set_.prompt->ShowPrompt(message);
}
void GameServices::OpenChest(int type) {
    set_.panels->OpenChest(type);
}
void GameServices::ReopenPlay() {
    set_.panels->ReopenPlay();
}
void GameServices::CloseLoadingPanel() {
    set_.panels->CloseLoadingPanel();
}

// ---- Adverts ----

void GameServices::RequestRewardedVideo(const std::string& awardName, std::function<void()> onReward) {
    // Moved because this method has no further use for the callback; the advert service decides
    // when it runs.
    set_.adverts->RequestRewardedVideo(awardName, std::move(onReward));
}
void GameServices::IsShowInterstitial(float weight) {
    set_.adverts->IsShowInterstitial(weight);
}
float GameServices::BottomReserve() {
    return set_.adverts->BottomReserve();
}

// ---- Random draws ----

int GameServices::RandomRange(int min, int max) {
    // An empty or reversed range is answered here, so the service is not asked and no draw is used
    // up: (5, 5) gives 5, while (0, 6) draws 0 to 5.
    return max <= min ? min : set_.random->Range(min, max);
}

eng::vec3 GameServices::WorldPosition(const eng::GameObject* obj) {
    // Accepts null, so the result of RewardTarget can be passed straight in.
    return obj ? obj->transform().position() : eng::vec3(0);
}
