#pragma once
// FakeServices: the game's services for one test. Constructing it makes a services object current
// (one call) and destroying it puts back the one that was (one call). Each service a test records
// (Record) goes to the recorders below; every other call goes to `real`: the game's own set
// (GameServiceSet()) for tests of the interface, nothing for tests below it, where such a call logs
// the missing service as the game would.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "game/services/game_services.h"

namespace game_test {

class FakeServices final : public PlayPanelService,
                           public PromptService,
                           public PanelService,
                           public AdvertService,
                           public FlyInService,
                           public RandomService {
public:
    enum What : unsigned {
        kPrompts = 1u << 0,  // ShowPrompt
        kWeights = 1u << 1,  // IsShowInterstitial
        kAdverts = 1u << 2,  // RequestRewardedVideo (paid by PayAdvert)
        kAwards = 1u << 3,   // AddAwardAnim: recorded and credited at once (no icon art to fly)
        kPlay = 1u << 4,     // the play panel's gold coins, win tests and relives
        kPanels = 1u << 5,   // OpenChest, ReopenPlay, CloseLoadingPanel
        kBanner = 1u << 6,   // BottomReserve answers `bottomReserve`
        kRandom = 1u << 7,   // RandomRange answers `draw`
    };

    std::vector<int> prompts;                 // messages shown
    std::vector<float> weights;               // interstitial weights reported
    std::vector<std::string> adverts;         // rewarded requests by award name
    std::function<void()> pendingReward;      // the last request's reward
    std::vector<std::pair<int, int>> awards;  // reward fly-ins started (kind, amount)
    std::vector<eng::vec3> goldStarts;        // one per gold coin asked of the play panel
    std::vector<std::string> playCalls;       // "gold", "win", "relive" in the order they came
    std::vector<int> chests;                  // chest panels opened, by type
    int playReopens = 0;                      // play panel reopened
    int loadingCloses = 0;                    // loading panel closed
    float bottomReserve = 0;                  // the banner reserve under kBanner
    bool holdWinTests = false;                // win tests are dropped (a fill that must not end a level)
    std::function<int(int, int)> draw;        // the random draws under kRandom

    explicit FakeServices(const ServiceSet& real = {}) : real_(real) {
        Record(0);
        previous_ = GameServices::Use(&services_);
    }
    ~FakeServices() override { GameServices::Use(previous_); }
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    // Sends the services in `what` (What bits) to the recorders from now on; Pass sends them back.
    void Pass(unsigned what) {
        recording_ &= ~what;
        Record(0);
    }
    void Record(unsigned what) {
        recording_ |= what;
        ServiceSet set = real_;
        if (recording_ & (kPrompts)) set.prompt = this;
        if (recording_ & (kWeights | kAdverts | kBanner)) set.adverts = this;
        if (recording_ & kAwards) set.flyIns = this;
        if ((recording_ & kPlay) || real_.play) set.play = this;  // holdWinTests holds the real one's too
        if (recording_ & kPanels) set.panels = this;
        if (recording_ & kRandom) set.random = this;
        services_.Install(set);
    }
    GameServices& services() { return services_; }

    // ---- PlayPanelService ----
    void RefreshBooster(RewardKind kind) override {
        if (real_.play) real_.play->RefreshBooster(kind);
    }
    eng::GameObject* BoosterButton(RewardKind kind) override {
        return real_.play ? real_.play->BoosterButton(kind) : nullptr;
    }
    void AddGoldAnim(eng::vec3 screenStart) override {
        if (!(recording_ & kPlay)) return real_.play->AddGoldAnim(screenStart);
        goldStarts.push_back(screenStart);
        playCalls.push_back("gold");
    }
    void IsGameWin() override {
        if (holdWinTests) return;
        if (!(recording_ & kPlay)) return real_.play->IsGameWin();
        playCalls.push_back("win");
    }
    void GameRelive() override {
        if (!(recording_ & kPlay)) return real_.play->GameRelive();
        playCalls.push_back("relive");
    }

    // ---- PromptService ----
    void ShowPrompt(int message) override { prompts.push_back(message); }

    // ---- PanelService ----
    void OpenChest(int type) override { chests.push_back(type); }
    void ReopenPlay() override { ++playReopens; }
    void CloseLoadingPanel() override { ++loadingCloses; }

    // ---- AdvertService ----
    void RequestRewardedVideo(const std::string& awardName, std::function<void()> onReward) override {
        if (!(recording_ & kAdverts)) {
            if (real_.adverts) real_.adverts->RequestRewardedVideo(awardName, std::move(onReward));
            return;
        }
        adverts.push_back(awardName);
        pendingReward = std::move(onReward);
    }
    void IsShowInterstitial(float weight) override {
        if (recording_ & kWeights)
            weights.push_back(weight);
        else if (real_.adverts)
            real_.adverts->IsShowInterstitial(weight);
    }
    float BottomReserve() override {
        if (recording_ & kBanner) return bottomReserve;
        return real_.adverts ? real_.adverts->BottomReserve() : 0;
    }

    // ---- FlyInService ----
    void AddAwardAnim(RewardKind kind, int num, eng::vec3) override {
        awards.emplace_back(static_cast<int>(kind), num);
        services_.Credit(kind, num);
    }
    void StartPowerFlyIn(eng::GameObject* parent, eng::vec3 from, eng::vec3 to) override {
        if (real_.flyIns) real_.flyIns->StartPowerFlyIn(parent, from, to);
    }
    std::string RewardSprite(int kind) override {
        return real_.flyIns ? real_.flyIns->RewardSprite(kind) : "";
    }

    // ---- RandomService ----
    int Range(int min, int max) override { return draw(min, max); }

private:
    ServiceSet real_;
    GameServices services_;
    GameServices* previous_ = nullptr;
    unsigned recording_ = 0;
};

}  // namespace game_test
