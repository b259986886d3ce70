#pragma once
// Driver commands and state fields of the puzzle:
//   state        + "boxes" [{id, complete, slots: [model id or -1, ...]}], "boards" [{id, occupied, model}],
//                  "held" (model id of the model in the player's hand, or -1), "layout" {level, type}
//   tap-model BOX SLOT · tap-box BOX · tap-board N   tap the screen projection of that target
//   build-level N    builds level N (as the player's level number) into the scene, creating the level
//                    builder and its anchors from Prefabs/Game/Game when the scene has none
namespace eng {
class Driver;
}

void RegisterGameplayDriver(eng::Driver& driver);
