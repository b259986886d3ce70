#pragma once
// What the top bar and the win screen add to the automation driver:
//   RegisterScreensDriver(d)   state + "power", "gold", "stars", "powerCountdown" (the recovery countdown
//                              "mm:ss", null at full power), "infinitePowerSeconds", "awardIcons" (reward
//                              icons in flight by template name)
namespace eng {
class Driver;
}

void RegisterScreensDriver(eng::Driver& driver);
