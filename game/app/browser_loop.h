#pragma once
// The browser's frame loop and its driver entry (browser_loop_web.cpp, browser build only).
//
// The page calls one frame per animation frame. `window.cabinetSort.run(line)` (set up by the page)
// runs one driver line between frames through cs_web_run and resolves with what the line printed; a
// failing line rejects with "line N: message", N counting the lines run since the page loaded.
namespace cs {

class GameApp;

// Hands the loop to the browser; never returns.
int RunInBrowser(GameApp& app);

}  // namespace cs
