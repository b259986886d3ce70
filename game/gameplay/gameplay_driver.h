#pragma once
// The puzzle's driver commands and state fields (`help` prints each command's line):
//   state        + "boxes" [{id, complete, slots: [model id or -1, ...]}], "boards" [{id, occupied, model}],
//                  "held" (model id of the model in the player's hand, or -1), "layout" {level, type}
//   tap-model BOX SLOT · tap-box BOX · tap-board BOARD   tap the screen projection of that target
//   where-model BOX SLOT · where-box BOX · where-board BOARD   print that point as {"x":…,"y":…}
//   build-level LEVEL   builds level LEVEL (as the player's level number) into the scene: on an open
//                       play screen as its level start (startOnPlayScreen), else the builder alone,
//                       created with its anchors from Prefabs/Game/Game when the scene has none
//   bot-play     plays the level on screen to the win with the solver's line (drags to turn, taps);
//                prints {"bot":{"level":N,"moves":M,"turns":T,"seconds":S,"won":true}} and fails the
//                line when a tap is refused or the level is not won at the end
#include <functional>

namespace eng {
class Driver;
}

// startOnPlayScreen(level): starts the level on the play screen when one is shown (true), so its
// label, tutorial and input mode follow the new level; the interface supplies it.
void RegisterGameplayDriverCommands(eng::Driver& driver, std::function<bool(int)> startOnPlayScreen = {});
