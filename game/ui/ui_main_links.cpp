#include "game/ui/ui_main_links.h"

#include "game/monetisation/game_advert.h"

std::function<void(ScreenGameState)> ScreenLinks::setGameState;
std::function<void()> ScreenLinks::restartLevel;
std::function<eng::GameObject*()> ScreenLinks::topPowerObj;
std::function<void(eng::GameObject*, eng::vec3, eng::vec3)> ScreenLinks::startPowerFlyIn;
std::function<void(int)> ScreenLinks::openChest;

void ScreenLinks::IsShowInterstitial(float weight) {
    if (GameAdvert::instance) GameAdvert::instance->IsShowInterstitial(weight);
}
