#include "game/ui/ui_main_links.h"

std::function<void(ScreenGameState)> ScreenLinks::setGameState;
std::function<void(float)> ScreenLinks::isShowInterstitial;
std::function<void()> ScreenLinks::restartLevel;
std::function<eng::GameObject*()> ScreenLinks::topPowerObj;
std::function<void(eng::GameObject*, eng::vec3, eng::vec3)> ScreenLinks::startPowerFlyIn;
std::function<void(int)> ScreenLinks::openChest;
