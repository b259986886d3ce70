/*
 * Routes calls from game units to whichever service implementations are installed, and logs a line
 * when the needed one is absent. Callers fetch the object through Current, which depends on the
 * last Use, and the methods then forward to the pointers in set_. Most of them are plain forwards
 * with a fallback value. Rewards carry more logic: AddAwardAnim hands the credit over to the
 * fly-ins or calls Credit itself, and Credit decides whether the top bar or the save store takes
 * the amount.
 */
#include "game/services/game_services.h"

#include <cstdio>
#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/data/user_data.h"

namespace {

// Not owned: whoever passes an object to Use keeps it alive until another Use replaces it.
GameServices* g_current = nullptr;

// The one line a call to a service that is not installed leaves behind.
void Missing(const char* service, const std::string& call) {
    eng::log_error(std::string("services: no ") + service + " for " + call);
}

// Builds the call text for the log, so Call("OpenChest", "1") gives "OpenChest(1)".
std::string Call(const char* name, const std::string& args) {
    return std::string(name) + "(" + args + ")";
}

std::string Number(float value) {  // 10, 0.01: as short as the value allows
    char text[32];
    // %g keeps six significant digits and drops trailing zeros, so 10.0 gives "10" but 1234567
    // gives "1.23457e+06".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string KindArgs(RewardKind kind, int num) {
    return std::string(RewardKindName(kind)) + ", " + std::to_string(num);
}

class EngineRandomService final : public RandomService {
public:
    int Range(int min, int max) override { return eng::random().range(min, max); }
};

}  // namespace

RandomService& EngineRandom() {
    static EngineRandomService service;
    return service;
}

GameServices& GameServices::Current() {
    static GameServices empty;  // nothing installed: every call is reported as missing
    return g_current ? *g_current : empty;
}

GameServices* GameServices::Use(GameServices* services) {
    // Handing back the previous pointer lets a caller put it back later with a second Use.
    return std::exchange(g_current, services);
}

ServiceSet GameServices::Install(const ServiceSet& set) {
    // Only the pointers are copied. The implementations must outlive their stay in set_, so
    // install another set before destroying them.
    return std::exchange(set_, set);
}

// ---- Rewards ----

void GameServices::Credit(RewardKind kind, int num) {
    switch (kind) {
        case RewardKind::Gold:
        case RewardKind::Power: {
            const bool gold = kind == RewardKind::Gold;
            if (!set_.topBar) Missing("top bar", Call("Credit", KindArgs(kind, num)));
            // Exactly one branch takes the amount. The bar stores gold itself, so adding it to
            // UserData here as well would count it twice. A missing bar is logged above and then
            // treated like a hidden one.
            if (set_.topBar && set_.topBar->IsShown()) {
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
            // The count is stored before the refresh because the button shows the stored number.
            // Without a play panel the booster is still credited and only the refresh is lost.
            UserData::AddBoosterNum(static_cast<int>(kind), num);
            if (set_.play)
                set_.play->RefreshBooster(kind);
            else
                Missing("play panel", Call("Credit", KindArgs(kind, num)));
            return;
    }
}

void GameServices::AddAwardAnim(RewardKind kind, int num, eng::vec3 startPos) {
    if (set_.flyIns) {
        set_.flyIns->AddAwardAnim(kind, num, startPos);
        // The fly-ins call Credit themselves when the icons land, so falling through to the Credit
        // below would pay the reward twice.
        return;
    }
    Missing("fly-ins", Call("AddAwardAnim", KindArgs(kind, num)));
    Credit(kind, num);  // the reward is the player's whether or not icons fly
}

eng::GameObject* GameServices::RewardTarget(RewardKind kind) {
    if (kind == RewardKind::Gold || kind == RewardKind::Power) {
        if (set_.topBar) return set_.topBar->Widget(kind);
        Missing("top bar", Call("RewardTarget", RewardKindName(kind)));
    } else if (IsBooster(kind)) {
        if (set_.play) return set_.play->BoosterButton(kind);
        Missing("play panel", Call("RewardTarget", RewardKindName(kind)));
    }
    // Also reached for stars, which have no widget to fly to; that case is not logged.
    return nullptr;
}

std::string GameServices::RewardSprite(int kind) {
    std::string name;
    if (set_.flyIns)
        name = set_.flyIns->RewardSprite(kind);
    else
        Missing("fly-ins", Call("RewardSprite", std::to_string(kind)));
    // An empty name from the fly-ins and a missing service both lead to the booster images below.
    // Other kinds, including numbers that match no RewardKind, end with an empty string.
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
    if (set_.flyIns)
        set_.flyIns->StartPowerFlyIn(parent, from, to);
    else
        Missing("fly-ins", "StartPowerFlyIn()");
}

// ---- Top bar, play panel ----

bool GameServices::TopBarShown() {
    if (set_.topBar) return set_.topBar->IsShown();
    Missing("top bar", "TopBarShown()");
    return false;
}

void GameServices::AddGoldAnim(eng::vec3 screenStart) {
    if (set_.play)
        set_.play->AddGoldAnim(screenStart);
    else
        Missing("play panel", "AddGoldAnim()");
}

// Despite its name this returns nothing: it asks the play panel to run its win test.
void GameServices::IsGameWin() {
    if (set_.play)
        set_.play->IsGameWin();
    else
        Missing("play panel", "IsGameWin()");
}

void GameServices::GameRelive() {
    if (set_.play)
        set_.play->GameRelive();
    else
        Missing("play panel", "GameRelive()");
}

// ---- Prompt, panels ----

void GameServices::ShowPrompt(int message) {
    if (set_.prompt)
        set_.prompt->ShowPrompt(message);
    else
        Missing("prompt", Call("ShowPrompt", std::to_string(message)));
}

void GameServices::OpenChest(int type) {
    if (set_.panels)
        set_.panels->OpenChest(type);
    else
        Missing("panels", Call("OpenChest", std::to_string(type)));
}

void GameServices::ReopenPlay() {
    if (set_.panels)
        set_.panels->ReopenPlay();
    else
        Missing("panels", "ReopenPlay()");
}

void GameServices::CloseLoadingPanel() {
    if (set_.panels)
        set_.panels->CloseLoadingPanel();
    else
        Missing("panels", "CloseLoadingPanel()");
}

// ---- Adverts ----

void GameServices::RequestRewardedVideo(const std::string& awardName, std::function<void()> onReward) {
    // Without an advert service onReward is dropped without being run, so the player gets no award
    // and the caller hears nothing back.
    if (set_.adverts)
        set_.adverts->RequestRewardedVideo(awardName, std::move(onReward));
    else
        Missing("adverts", Call("RequestRewardedVideo", awardName));
}

void GameServices::IsShowInterstitial(float weight) {
    if (set_.adverts)
        set_.adverts->IsShowInterstitial(weight);
    else
        Missing("adverts", Call("IsShowInterstitial", Number(weight)));
}

float GameServices::BottomReserve() {
    if (set_.adverts) return set_.adverts->BottomReserve();
    Missing("adverts", "BottomReserve()");
    return 0;
}

// ---- Random draws ----

int GameServices::RandomRange(int min, int max) {
    // Handles the empty range before any generator sees it: RandomRange(3, 3) gives 3, while
    // RandomRange(0, 3) can give 0, 1 or 2.
    if (max <= min) return min;
    if (set_.random) return set_.random->Range(min, max);
    Missing("random", Call("RandomRange", std::to_string(min) + ", " + std::to_string(max)));
    return eng::random().range(min, max);
}

eng::vec3 GameServices::WorldPosition(const eng::GameObject* obj) {
    return obj ? obj->transform().position() : eng::vec3(0);
}

std::optional<std::string> GameServices::WidgetText(const eng::GameObject* obj) {
    // obj goes to the service unchecked, even when null; the null test below serves only the log
    // text.
    if (set_.widgets) return set_.widgets->GetText(obj);
    Missing("widgets", Call("WidgetText", obj ? "'" + obj->name() + "'" : "null"));
    return std::nullopt;
}

bool GameServices::SetWidgetText(eng::GameObject* obj, const std::string& text) {
    if (set_.widgets) return set_.widgets->SetText(obj, text);
    Missing("widgets", Call("SetWidgetText", obj ? "'" + obj->name() + "'" : "null"));
    return false;
}

eng::GameObject* GameServices::ElementUnder(eng::vec2 point) {
    if (set_.widgets) return set_.widgets->ElementUnder(point);
    Missing("widgets", Call("ElementUnder", Number(point.x) + ", " + Number(point.y)));
    return nullptr;
}
