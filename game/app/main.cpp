// cabinet-sort: the game, its headless automation mode and the data validator.
#include <signal.h>

#include <iostream>

#include "engine/assets/resources.h"
#include "game/app/game_app.h"
#include "game/app/options.h"
#include "game/data/data_validator.h"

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
    cs::GameApp game(*options);
    return game.run();
}
