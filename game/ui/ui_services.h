#pragma once
// The interface's side of the game's services: the top bar (UI_Top), the play panel (UI_Play), the
// message prompt (UI_Prompt) and the panel links (the chest panel, reopening the play panel), each over
// the panel's instance as it is at the call. A call that would count up gold or power, fly a coin or
// end a level logs the missing-service line when its panel is not there; a button refresh before the
// play panel exists has nothing to refresh and is quiet.
//
// GameServiceSet is the whole set the game runs with: these, the level builder's fly-ins (gameplay), the
// advertising controller (monetisation) and the engine's random generator. The scene builder installs it;
// tests that want the game's own behaviour install it too, with fakes in the members they watch.
#include "game/services/game_services.h"

TopBarService& TopBarLink();
PlayPanelService& PlayPanelLink();
PromptService& PromptLink();
PanelService& PanelLinks();

ServiceSet GameServiceSet();
