#pragma once
// ScreenLinks: what the main screen and the small panels ask of units that live elsewhere and may be
// absent: the advertising controller's interstitial weights, the top bar's power icon, the power-spend
// fly-in and the chest panel. Each does nothing when its unit is not there, so the panels also run on
// their own (tests, tools).
#include <functional>

#include "engine/core/math.h"

namespace eng {
class GameObject;
}

struct ScreenLinks {
    // Opens the chest panel for a chest type (0 level chest, 1 star chest) and starts it with that type.
    // Filled by the chest panel's unit; empty: the chest buttons only refresh their display.
    static std::function<void(int type)> openChest;

    // Reports an interstitial weight to the advertising controller.
    static void IsShowInterstitial(float weight);
    // The top bar's power icon (UI_Top's m_Power_Obj), or nullptr.
    static eng::GameObject* TopPowerObj();
    // Creates the power-spend fly-in under parent and starts it, visual only, from the top bar's power
    // icon (or `to` when there is none) to `to` (world position, screen pixels).
    static void StartPowerFlyIn(eng::GameObject* parent, eng::vec3 to);
};
