#pragma once
// The interface's driver commands and state fields (`help` prints each command's line):
//   click PATH · where PATH · text PATH   the engine's interface commands (engine/driver/ui_commands.h)
//   open UIID    opens a panel by its identifier name ("open UI_Play")
//   urls         the web addresses opened since the last call, {"urls":[...]}
//   state        + "gameState", "mouseState", "timer" (seconds left), "levelGold", "cabinetYaw",
//                  "panels" (active panels in draw order), "curUIID" (the play panel and the panel
//                  manager); "power", "gold", "stars", "powerCountdown" (the recovery countdown "mm:ss",
//                  null at full power), "infinitePowerSeconds", "awardIcons" (reward icons in flight by
//                  template name) (the top bar and the win screen)
namespace eng {
class Driver;
}

void RegisterUiDriverCommands(eng::Driver& driver);
// The driver's build-level on an open play screen: the panel starts layout LEVEL as a level start does
// (label, counters, tutorial or free play by the level's type). False when no play screen is shown.
bool StartLevelOnPlayScreen(int level);
