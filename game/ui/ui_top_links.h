#pragma once
// TopLinks: what the top bar, the add-power panel and the win screen ask of units that live elsewhere
// (the advertising controller, the level builder's reward fly-ins and booster images, the message prompt).
// An empty link uses the real unit when it exists and a plain fallback otherwise (noted on each), so the
// panels run in the game without wiring and tests can put a recorder in any link.
#include <functional>
#include <string>

#include "engine/core/math.h"

namespace eng {
class GameObject;
}

struct TopLinks {
    // Rewarded advert request (award name, reward callback). Empty: the advertising controller's request
    // when it exists; without one no advert is ever available and the callback never runs.
    static std::function<void(const std::string& awardName, std::function<void()> onReward)>
        requestRewardedVideo;
    // Interstitial weight report. Empty: the advertising controller's pacing, or dropped without one.
    static std::function<void(float weight)> isShowInterstitial;
    // Reward fly-in of a kind (0 gold, 1 power, 2 to 4 boosters) from a screen point; it credits the reward
    // itself 0.7 s later. Empty: the level builder's OnAddAwardAnim, or without one the reward is credited
    // at once (CreditAward).
    static std::function<void(int type, int num, eng::vec3 startPos)> addAwardAnim;
    // Creates the visual power-spend fly-in under parent and starts it from `from` to `to`. Empty: the
    // level builder's power-spend template, or no icon without one.
    static std::function<void(eng::GameObject* parent, eng::vec3 from, eng::vec3 to)> startPowerFlyIn;
    // Sprite name of a booster kind (2 hint, 3 refresh, 4 freeze). Empty: the level builder's
    // m_Prop_Sprites; the icon set's own booster sprites when neither names one.
    static std::function<std::string(int kind)> propSprite;
    // Shows a message (0: not enough gold). Empty: the message prompt panel, UI_Prompt.Init(message).
    static std::function<void(int message)> showPrompt;

    static void RequestRewardedVideo(const std::string& awardName, std::function<void()> onReward);
    static void IsShowInterstitial(float weight);
    static void AddAwardAnim(int type, int num, eng::vec3 startPos);
    static void StartPowerFlyIn(eng::GameObject* parent, eng::vec3 from, eng::vec3 to);
    static std::string PropSprite(int kind);
    static void ShowPrompt(int message);
    // World position of an interface object (screen pixels); the origin for none.
    static eng::vec3 WorldPosition(const eng::GameObject* obj);
    // Credits a reward the way the fly-in does on arrival: gold through UI_Top.OnAddGold and power through
    // UI_Top.OnAddPower then UI_Top.Init when the top bar is shown (so its numbers update), straight into
    // the save store otherwise; boosters to their counts, with their play-panel button refreshed.
    static void CreditAward(int type, int num);
};
