// Level solver benchmark: every level of the shipped table dealt and solved N times (default 200, the
// count the validator and `cabinet-sort levels` use), the way MeasureLevel deals them.
//
//   bench_levels [--deals N] [--level L] [--assets-dir DIR] [--verbose]
//
// Prints per level the wall time, the slowest deal and the states expanded, then the whole table's
// time and deals per second. Run it from a release build; nothing is asserted.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/core/random.h"
#include "game/data/game_tools.h"
#include "game/data/ui_config.h"
#include "game/gameplay/level_difficulty.h"

// Deals each selected level repeatedly, times the solver on every deal and prints one row per
// level, then totals. Options are parsed first because they settle the asset root, and the three
// config tables are read from it before the loop starts. Within a level the cabinet gives the box
// count, the generator is reseeded, and each deal goes straight to the solver. Bad arguments
// return 2; an unreadable table, a missing cabinet or failed box yaws end the run with 1, so the
// totals line appears only when every selected level was measured.
int main(int argc, char** argv) {
    int deals = difficulty::kDeals, only = 0;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--deals" && i + 1 < argc)
            deals = std::atoi(argv[++i]);
        else if (a == "--level" && i + 1 < argc)
            only = std::atoi(argv[++i]);
        else if (a == "--assets-dir" && i + 1 < argc)
            eng::Resources::set_root(argv[++i]);
        else if (a == "--verbose")
            verbose = true;
        else {
            // An option given last without its value also lands here, since its i + 1 < argc test
            // fails.
            std::fprintf(stderr,
                         "usage: bench_levels [--deals N] [--level L] [--assets-dir DIR] [--verbose]\n");
            return 2;
        }
    }
    // The variable is only a fallback: a root already set by --assets-dir wins.
    if (const char* env = std::getenv("CS_ASSETS_DIR"); env && *env && eng::Resources::root().empty())
        eng::Resources::set_root(env);
    auto levels = GameTools::readJson<LevelConfig>("Config/LevelConfig");
    auto cabinets = GameTools::readJson<CabinetConfig>("Config/CabinetConfig");
    auto models = GameTools::readJson<ModelConfig>("Config/ModelConfig");
    if (!levels || !cabinets || !models) {
        std::fprintf(stderr, "bench_levels: cannot read the tables under %s\n",
                     eng::Resources::root().c_str());
        return 1;
    }
    using clock = std::chrono::steady_clock;
    double total = 0;
    long long solved = 0, unsolved = 0;
    long long allProven = 0;
    std::printf("level boxes  deals  ms total  ms slowest  nodes max  unsolved  proven  mean gap\n");
    for (const LevelData& l : levels.value->levels) {
        if (only && l.level != only) continue;
        const CabinetData* cab = nullptr;
        // If an id occurs twice, the first cabinet keeps the match.
        for (const auto& c : cabinets.value->cabinets)
            if (c.id == l.cabinetID && !cab) cab = &c;
        std::string error;
        auto yaws = cab ? difficulty::CabinetBoxYaws(eng::Resources::root(), *cab, &error) : std::nullopt;
        if (!yaws) {
            std::fprintf(stderr, "level %d: %s\n", l.level, cab ? error.c_str() : "no cabinet");
            return 1;
        }
        // The seed depends on the level number alone, so level 30 starts from 1000033 whether it
        // runs by itself with --level or after other levels.
        eng::random().seed(1000003u + static_cast<uint64_t>(l.level));
        TypeModelDict dict;
        UI_Config::OnInit_ModelConfig(dict, *models.value);
        double levelMs = 0, slowest = 0;
        long long maxNodes = 0;
        int lost = 0, proven = 0;
        double gap = 0;
        for (int d = 0; d < deals; ++d) {
            const LevelDeal deal = difficulty::DealLevel(l, static_cast<int>(yaws->size()), dict);
            // The clock starts after the deal is built, so the times and the final deals per
            // second cover solving only.
            const auto t0 = clock::now();
            const SolverResult r = SolveDeal(deal);
            const double ms = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
            levelMs += ms;
            slowest = std::max(slowest, ms);
            maxNodes = std::max(maxNodes, r.nodes);
            if (r.solved)
                ++solved;
            else
                ++unsolved, ++lost;
            if (r.optimal) ++proven;
            // Unsolved deals count here too. A result of 14 moves against a lower bound of 12 adds
            // 2, and the row shows the sum divided by deals.
            gap += r.moves - r.lowerBound;
            if (verbose)
                std::printf("  deal %d: %s %d moves, %lld nodes, %.2f ms\n", d,
                            r.solved ? "solved" : "UNSOLVED", r.moves, r.nodes, ms);
        }
        total += levelMs;
        std::printf("%5d %5zu %6d %9.1f %11.2f %10lld %9d %7d %9.2f\n", l.level, yaws->size(), deals, levelMs,
                    slowest, maxNodes, lost, proven, gap / deals);
        allProven += proven;
        std::fflush(stdout);
    }
    // When --level matches no level the total time is 0; the 1e-9 floor then makes the rate 0
    // instead of dividing zero by zero.
    std::printf(
        "all levels: %lld deals in %.2f s (%.0f deals/s), %lld unsolved, %lld with the fewest moves proven\n",
        solved + unsolved, total / 1000, (solved + unsolved) / std::max(total / 1000, 1e-9), unsolved,
        allProven);
    return 0;
}
