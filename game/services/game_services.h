#pragma once
// GameServices: the one object through which the game's units reach the units of other areas: the reward
// credit, the reward fly-ins, the top bar, the play panel, the message prompt, the adverts and the links
// that open panels. The scene builder (BuildGameScene) makes it, installs the implementations and makes
// it current for the run; it goes when the run ends.
//
// This header lives below every area that implements a service, so gameplay, monetisation and ui all use
// it without seeing one another. Each service is a small interface implemented higher up:
//
//   service            implemented by                        used by
//   TopBarService      ui (UI_Top)                           the credit, the fly-in targets, gold spends
//                                                            and refreshes from the panels
//   PlayPanelService   ui (UI_Play)                          boxes, boosters, the level builder, the credit
//   PromptService      ui (UI_Prompt)                        panels, the app (save notices)
//   PanelService       ui (UI_OpenChest, UIManager, ...)     the main screen, the level-skip control,
//                                                            the advertising controller
//   AdvertService      monetisation (GameAdvert, AdViews)    panels, fly-in icons, the panel manager
//   FlyInService       gameplay (TM_Game)                    panels that grant rewards
//   RandomService      services (the engine's generator)     the win screen's and chest's rolls, the rank
//
// Labels and the test of a tap over the interface use the engine's interface (eng::Text, the event
// system) directly: it is below every area, so it needs no service.
//
// The reward credit (Credit) is this object's own: it writes the save store and refreshes the top bar or
// the booster buttons through the services above.
//
// No member of a set is ever null: a set starts with a logging stand-in for each service (NoTopBar(),
// NoPrompt(), ...), and Install puts one back wherever it is handed a null. A call to a stand-in logs one
// error line naming the service and the call ("services: no prompt for ShowPrompt(0)") and does the
// least harmful thing (a reward is still credited to the save store; a query answers "none"). Tests
// install a set of fakes with one call (Install) and remove them with one call (Install({}) or Use of the
// previous object).
//
// The current object belongs to the run: it is kept in the engine context (a restart or a test's
// context starts with none current), never in a process-wide pointer.
//
// Why one current object instead of a pointer handed to each unit: the units that call services are
// components made by the template loader deep inside panels, icons and cabinets (panel items, fly-in
// icons, boxes), which take no constructor arguments; each would reach through a singleton to find the
// pointer anyway. One access point, set by the scene builder only, keeps the wiring in one readable place.
#include <functional>
#include <string>

#include "engine/core/math.h"
#include "game/data/reward_kind.h"

namespace eng {
class GameObject;
}

class TopBarService {
public:
    virtual ~TopBarService() = default;
    virtual bool IsShown() = 0;                            // the top bar panel shows now
    virtual void AddGold(int num) = 0;                     // counts gold up on the bar (and stores it)
    virtual void AddPower(int num) = 0;                    // counts power up on the bar, then refreshes it
    virtual eng::GameObject* Widget(RewardKind kind) = 0;  // gold or power icon; nullptr for other kinds
    // Spends gold for a purchase: true with the bar's gold refreshed, or false with the shortage prompt.
    virtual bool SpendGold(int price) = 0;
    virtual void Refresh(RewardKind kind) = 0;  // while shown, the bar shows the stored gold or power
};

class PlayPanelService {
public:
    virtual ~PlayPanelService() = default;
    virtual void RefreshBooster(RewardKind kind) = 0;             // the booster's button shows its count
    virtual eng::GameObject* BoosterButton(RewardKind kind) = 0;  // the booster's button, or nullptr
    virtual void AddGoldAnim(eng::vec3 screenStart) = 0;          // one coin from a completed box
    virtual void IsGameWin() = 0;                                 // the win test after a box completes
    virtual void GameRelive() = 0;                                // a relive was granted
};

class PromptService {
public:
    virtual ~PromptService() = default;
    virtual void ShowPrompt(int message) = 0;  // message 0: not enough gold
};

class PanelService {
public:
    virtual ~PanelService() = default;
    virtual void OpenChest(int type) = 0;  // the chest panel for a chest type (0 level, 1 star), started
    virtual void ReopenPlay() = 0;         // the play panel closed and opened again on the current level
    virtual void CloseLoadingPanel() = 0;  // the loading panel closed if it is visible
};

class AdvertService {
public:
    virtual ~AdvertService() = default;
    // A rewarded advert for an award name; onReward runs when the player has earned it.
    virtual void RequestRewardedVideo(const std::string& awardName, std::function<void()> onReward) = 0;
    virtual void IsShowInterstitial(float weight) = 0;  // an interstitial weight report
    virtual float BottomReserve() = 0;                  // reference pixels kept free for a banner
};

class FlyInService {
public:
    virtual ~FlyInService() = default;
    // Reward icons fly from startPos to the reward's widget; the reward is credited when they are
    // about to land (GameServices::Credit). Without a level builder to fly them, credited at once.
    virtual void AddAwardAnim(RewardKind kind, int num, eng::vec3 startPos) = 0;
    // The visual power-spend icon under parent, from `from` to `to` (screen pixels).
    virtual void StartPowerFlyIn(eng::GameObject* parent, eng::vec3 from, eng::vec3 to) = 0;
    // The level builder's image for a reward kind; empty when it names none.
    virtual std::string RewardSprite(int kind) = 0;
};

class RandomService {
public:
    virtual ~RandomService() = default;
    virtual int Range(int min, int max) = 0;  // uniform integer in [min, max)
};
// The engine's shared generator (seeded by --seed) as the game's random service.
RandomService& EngineRandom();

// The logging stand-ins for services that are not installed, one per service (see above). The fly-in
// stand-in credits the reward at once through the current services; the random one draws from the
// engine's generator.
TopBarService& NoTopBar();
PlayPanelService& NoPlayPanel();
PromptService& NoPrompt();
PanelService& NoPanels();
AdvertService& NoAdverts();
FlyInService& NoFlyIns();
RandomService& NoRandom();
// The line a missing service leaves behind; also for a service whose object is gone at the call.
void LogMissingService(const char* service, const std::string& call);

// What is installed: the stand-in wherever nothing real is.
struct ServiceSet {
    TopBarService* topBar = &NoTopBar();
    PlayPanelService* play = &NoPlayPanel();
    PromptService* prompt = &NoPrompt();
    PanelService* panels = &NoPanels();
    AdvertService* adverts = &NoAdverts();
    FlyInService* flyIns = &NoFlyIns();
    RandomService* random = &NoRandom();
};

class GameServices {
public:
    GameServices() = default;
    explicit GameServices(const ServiceSet& set) { Install(set); }
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    // The object units call: the one made current by Use, or an empty one (every call logs as missing).
    static GameServices& Current();
    // Makes `services` current (nullptr: none); returns the one that was.
    static GameServices* Use(GameServices* services);

    // Replaces every service at once (a null member installs that service's stand-in); returns what was
    // installed.
    ServiceSet Install(const ServiceSet& set);
    const ServiceSet& Installed() const { return set_; }

    // ---- Rewards ----
    // Credits a reward: gold and power through the top bar while it shows (its numbers count up),
    // straight into the save store otherwise; stars to the save store; boosters to their counts, with
    // their play-panel button refreshed.
    void Credit(RewardKind kind, int num);
    // The reward fly-in, which credits on arrival (the stand-in logs and credits at once).
    void AddAwardAnim(RewardKind kind, int num, eng::vec3 startPos);
    // The widget a reward kind's icons fly to: the top bar's gold or power icon, a booster's button.
    eng::GameObject* RewardTarget(RewardKind kind);
    // The image of a reward kind: the level builder's, else the icon set's own booster images.
    std::string RewardSprite(int kind);
    void StartPowerFlyIn(eng::GameObject* parent, eng::vec3 from, eng::vec3 to);

    // ---- Top bar, play panel ----
    bool TopBarShown();
    // Spends gold for a purchase through the top bar (the relive and booster purchase panels): true and
    // the bar's gold follows, or false and the gold shortage prompt. The stand-in spends from the store.
    bool SpendGold(int price);
    // The bar, while it shows, reads the stored gold or power again (after a spend made elsewhere).
    void RefreshTopBar(RewardKind kind);
    void AddGoldAnim(eng::vec3 screenStart);
    void IsGameWin();
    void GameRelive();

    // ---- Prompt, panels ----
    void ShowPrompt(int message);
    void OpenChest(int type);
    void ReopenPlay();
    void CloseLoadingPanel();

    // ---- Adverts ----
    void RequestRewardedVideo(const std::string& awardName, std::function<void()> onReward);
    void IsShowInterstitial(float weight);
    float BottomReserve();

    // ---- Random draws ----
    // Uniform integer in [min, max) (min when max <= min).
    int RandomRange(int min, int max);

    // World position of an interface object (screen pixels); the origin for none.
    static eng::vec3 WorldPosition(const eng::GameObject* obj);

private:
    ServiceSet set_;
};
