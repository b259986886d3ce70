#pragma once
// ScreenLinks: what the main screen and the small panels (loading, pause, settings, prompt, guide card)
// ask of units that live elsewhere: the game state holder, the play panel's restart, the top bar's power
// icon, the power-spend fly-in and the chest panel. The scene fills them once at start-up; an
// empty link does nothing, so each panel runs (and is tested) on its own.
#include <functional>

#include "engine/core/math.h"

namespace eng {
class GameObject;
}

// GameManager.gameState values.
enum class ScreenGameState : int { Init = 0, Playing = 1, Result = 2, Pause = 3 };

struct ScreenLinks {
    static std::function<void(ScreenGameState)> setGameState;  // GameManager::instance->gameState = s
    static std::function<void()> restartLevel;                    // UI_Play::instance->OnGame_Restart()
    static std::function<eng::GameObject*()> topPowerObj;         // UI_Top::instance->m_Power_Obj
    // Creates the power-spend fly-in (TM_Game's power-spend template) under parent and starts it,
    // visual only, from `from` to `to` (world positions, screen pixels).
    static std::function<void(eng::GameObject* parent, eng::vec3 from, eng::vec3 to)> startPowerFlyIn;
    // Opens the chest panel for a chest type (0 level chest, 1 star chest) and starts it with that type.
    static std::function<void(int type)> openChest;

    static void SetGameState(ScreenGameState s) {
        if (setGameState) setGameState(s);
    }
    // Reports an interstitial weight to the advertising controller, when there is one.
    static void IsShowInterstitial(float weight);
};
