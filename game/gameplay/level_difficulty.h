#pragma once
// How hard a level is: its deals solved, and the time a careful player would need against its timer.
//
// A level is dealt the way the level builder deals it (TM_Game's seed array and random ids, with the
// game's generator seeded per level so a measure repeats), many times; each deal is solved for its
// fewest moves and the cabinet turns they need (level_solver.h), and priced in seconds:
//
//   time = kSurveySeconds
//        + for each move:  kMoveSeconds + kThinkSeconds + kThinkPerDoubling * log2(1 + goods in view)
//        + for each turn:  kTurnSeconds + kTurnSecondsPer90 * degrees / 90
//
// "Goods in view" are the distinct goods still to sort (in open boxes and on boards) when the move is
// made: choosing among more kinds takes longer, by a fixed amount each time their number doubles, and
// the choice gets quicker as boxes lock. A move is two taps and the slide of the model. A turn is a
// drag that brings the next box to the front. The time pressure of a deal is time / levelTime; a level
// reports the median and the 95th percentile over its deals.
//
// The validator measures with chain lines only (no search budget): their moves are never fewer than the
// fewest, so its pressure is an upper estimate of what `cabinet-sort levels` prints.
//
// The player modelled never errs, so a pressure near 1 leaves no room for a single slip: the validator
// fails a level whose 95th percentile exceeds kMaxPressureP95 (MeasureForValidator is its measure).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/data/config_records.h"
#include "game/data/data_validator.h"
#include "game/gameplay/level_solver.h"

namespace difficulty {

constexpr double kSurveySeconds = 3.0;     // first look at the cabinet
constexpr double kMoveSeconds = 1.0;       // lift, drop and the slide between
constexpr double kThinkSeconds = 0.3;      // choosing a move among a single kind of goods
constexpr double kThinkPerDoubling = 0.5;  // more for every doubling of the kinds in view
constexpr double kTurnSeconds = 0.5;       // a drag of the cabinet
constexpr double kTurnSecondsPer90 = 0.3;  // more per quarter turn
constexpr int kDeals = 200;                // deals measured per level
constexpr double kMaxPressureP95 = 0.8;    // validator bound

// The headings of a cabinet's boxes, in box order over all layers (0 = facing the camera unturned),
// read from its layer template under the assets folder. nullopt with *error set when it cannot be read.
std::optional<std::vector<double>> CabinetBoxYaws(const std::filesystem::path& assetsRoot,
                                                  const CabinetData& cabinet, std::string* error);

// One deal of a level on a cabinet of `boxes` boxes, as the level builder fills it (random draws from
// eng::random()); `dict` is the model-type table the random fill uses and reshuffles.
LevelDeal DealLevel(const LevelData& level, int boxes, TypeModelDict& dict);

struct DealMeasure {
    SolverResult solution;
    TurnCount turns;
    double seconds = 0;
};
DealMeasure MeasureDeal(const LevelDeal& deal, const std::vector<double>& boxYaw, SolverOptions solver = {});
double PlayerSeconds(const std::vector<int>& goodsPerMove, const TurnCount& turns);

struct LevelCurve {
    int level = 0;
    int cabinetID = 0;
    int boxes = 0;
    int boards = 0;
    int goods = 0;  // distinct goods dealt
    int levelTime = 0;
    int movesMedian = 0, movesP95 = 0;
    int turnsMedian = 0;
    double secondsMedian = 0;
    double pressureMedian = 0, pressureP95 = 0;
    int unsolved = 0;  // deals without a line found (none exists or the budget ran out)
    int proven = 0;    // deals whose line has the fewest moves proven
    PuzzleShape shape;
};

// Measures one level over `deals` deals; the game's generator is seeded from `seed` and the level number
// and put back as it was afterwards.
LevelCurve MeasureLevel(const LevelData& level, const CabinetData& cabinet, const std::vector<double>& boxYaw,
                        const ModelConfig& models, int deals = kDeals, uint64_t seed = 1,
                        SolverOptions solver = {});

// The validator's difficulty measure (a LevelDifficultyCheck): kDeals deals of the level with chain lines
// only, against kMaxPressureP95.
std::optional<LevelDifficulty> MeasureForValidator(const std::filesystem::path& assetsRoot,
                                                   const LevelData& level, const CabinetData& cabinet,
                                                   const ModelConfig& models, std::string* error);

// Every level of the shipped tables (Config/ under the assets folder, read through the resource loader).
// nullopt with *error naming the file, record or template at fault.
std::optional<std::vector<LevelCurve>> MeasureTable(int deals, SolverOptions solver, std::string* error);

// Percentile by nearest rank (p in 0..1) of unsorted values.
double Percentile(std::vector<double> values, double p);

// The table as text (one line a level with a small plot of the pressure) or as CSV.
std::string FormatCurve(const std::vector<LevelCurve>& curve);
std::string FormatCurveCsv(const std::vector<LevelCurve>& curve);

}  // namespace difficulty
