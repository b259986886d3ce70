// cabinet-sort: the game, its headless automation mode and the data validator.
#include <signal.h>

#include <iostream>

#include "engine/assets/resources.h"
#include "game/app/game_app.h"
#include "game/app/options.h"
#include "game/data/data_validator.h"
#ifdef __EMSCRIPTEN__
#include "engine/core/app.h"
#include "engine/platform/browser.h"
#endif

int main(int argc, char** argv) {
    // A file-size limit makes a growing save file fail as a write error the store reports and retries,
    // instead of killing the game.
    signal(SIGXFSZ, SIG_IGN);
    std::string error;
    auto options = cs::parse_options(argc, argv, &error);
    if (!options) {
        if (!error.empty()) std::cerr << "cabinet-sort: " << error << "\n";
        std::cerr << cs::usage();
        return error.empty() ? 0 : 2;
    }
    if (!options->assets_dir.empty()) eng::Resources::set_root(options->assets_dir);
    // Every template the tables name exists now, so a missing one is an error.
    if (options->command == "validate")
        return ValidateData(std::cout, eng::Resources::root(), ValidateOptions{.missingTemplateIsError = true});
#ifdef __EMSCRIPTEN__
    // No threads in the browser: the store commits at the end of each frame and every commit is copied
    // to IndexedDB (at once when the page is being hidden). The game outlives main, which the page's
    // frame loop leaves early.
    options->prefs_writer_thread = false;
    options->prefs_on_commit = [] { eng::browser::persist_storage(eng::app().paused()); };
    eng::browser::install_services();
    static cs::GameApp browser_game(*options);
    return browser_game.run();
#endif
    cs::GameApp game(*options);
    return game.run();
}
