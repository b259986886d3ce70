#pragma once
// What the play controller adds to the automation driver (components: RegisterPlayComponents in
// game_manager.h):
//   RegisterPlayDriver(d)      state + "gameState", "mouseState", "timer" (seconds left), "levelGold",
//                              "panels" (active panels in draw order), "curUIID";
//                              command `open UIID` opens a panel by its identifier name ("open UI_Play")
namespace eng {
class Driver;
}

void RegisterPlayDriver(eng::Driver& driver);
