// cabinet-sort: the game, its headless automation mode and the data validator.
#include <signal.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/assets/resources.h"
#include "engine/core/parse.h"
#include "engine/core/stop_signal.h"
#include "game/app/game_app.h"
#include "game/app/options.h"
#include "game/data/data_validator.h"
#ifdef __EMSCRIPTEN__
#include "engine/core/app.h"
#include "engine/platform/browser.h"
#endif

#include "game/gameplay/level_difficulty.h"

namespace {

// cabinet-sort levels [--csv] [--deals N] [--search N] [--assets-dir DIR]: the difficulty curve of the
// level table (--search: states the solver may look at per deal to prove the fewest moves; 0 = chain
// lines only, the validator's quick upper estimate).
int RunLevels(int argc, char** argv) {
    bool csv = false;
    int deals = difficulty::kDeals;
    SolverOptions solver;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--csv") {
            csv = true;
        } else if (a == "--deals" && i + 1 < argc) {
            const std::optional<int> n = eng::parse_int(argv[++i]);
            if (!n || *n < 1 || *n > 100000) {
                std::cerr << "cabinet-sort levels: --deals needs a count from 1 to 100000\n";
                return 2;
            }
            deals = *n;
        } else if (a == "--search" && i + 1 < argc) {
            const std::optional<int64_t> n = eng::parse_int64(argv[++i]);
            if (!n || *n < 0) {
                std::cerr << "cabinet-sort levels: --search needs a count of states (0 or more)\n";
                return 2;
            }
            solver.nodeBudget = *n;
        } else if (a == "--assets-dir" && i + 1 < argc) {
            eng::Resources::set_root(argv[++i]);
        } else {
            std::cerr << "cabinet-sort levels: unknown option '" << a << "'\n"
                      << "usage: cabinet-sort levels [--csv] [--deals N] [--search N] [--assets-dir DIR]\n";
            return 2;
        }
    }
    std::string error;
    auto curve = difficulty::MeasureTable(deals, solver, &error);
    if (!curve) {
        std::cerr << "cabinet-sort levels: " << error << "\n";
        return 1;
    }
    std::cout << (csv ? difficulty::FormatCurveCsv(*curve) : difficulty::FormatCurve(*curve));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A file-size limit makes a growing save file fail as a write error the store reports and retries,
    // instead of killing the game.
    signal(SIGXFSZ, SIG_IGN);
#ifndef __EMSCRIPTEN__
    eng::install_stop_signals();
#endif
    if (argc >= 2 && std::string(argv[1]) == "levels") return RunLevels(argc, argv);
    std::string error;
    auto options = cs::parse_options(argc, argv, &error);
    if (!options) {
        if (!error.empty()) std::cerr << "cabinet-sort: " << error << "\n";
        std::cerr << cs::usage();
        return error.empty() ? 0 : 2;
    }
    if (!options->assets_dir.empty()) eng::Resources::set_root(options->assets_dir);
    // Every template the tables name exists now, so a missing one is an error; the difficulty curve is
    // checked too.
    if (options->command == "validate")
        return ValidateData(std::cout, eng::Resources::root(),
                            ValidateOptions{.missingTemplateIsError = true,
                                            .checkDifficulty = difficulty::MeasureForValidator});
#ifdef __EMSCRIPTEN__
    // No threads in the browser: the store commits at the end of each frame and every commit is copied
    // to IndexedDB (at once when the page is being hidden). The game outlives main, which the page's
    // frame loop leaves early.
    options->prefs_writer_thread = false;
    options->prefs_on_commit = [] { eng::browser::persist_storage(eng::app().paused()); };
    options->storage_failing = [] { return eng::browser::persist_failing(); };
    eng::browser::install_services();
    static cs::GameApp browser_game(*options);
    return browser_game.run();
#endif
    cs::GameApp game(*options);
    return game.run();
}
