#pragma once
// Every driver command and state field of the game, added to the app's driver in one call. The app's
// own are here (`help` prints each command's line):
//   screenshot FILE   PNG of the frame (headless runs draw off-screen)
//   events · sounds · haptics   what was reported, played or felt since the last call, a line each
//   state             + "frames_drawn", "services", "loaded", "stageCache"; "paused" in the browser
// and each area adds its own: gameplay (gameplay_driver.h), ui (ui_driver.h), monetisation
// (ads_driver.h).
namespace cs {

class GameApp;

void RegisterAppDriverCommands(GameApp& app);

}  // namespace cs
