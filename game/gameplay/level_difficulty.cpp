/*
 * Estimates how long a player needs for a level and compares that with the level's timer.
 * MeasureLevel draws many deals with DealLevel, has MeasureDeal solve and price them, and
 * condenses the solved ones into a LevelCurve of medians and 95th percentiles. Box headings come
 * from CabinetBoxYaws and must be in the same box order as the deals, since turns are counted by
 * box number. MeasureForValidator runs this for one level and MeasureTable for the whole level
 * table, whose curves the Format functions print. The game's shared random generator is reseeded
 * for a measure and restored afterwards.
 */
#include "game/gameplay/level_difficulty.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/random.h"
#include "game/data/game_tools.h"
#include "game/data/ui_config.h"
#include "game/gameplay/tm_game.h"

namespace difficulty {

namespace fs = std::filesystem;
using nlohmann::json;

// `error` is written on each failing path, so it must not be null. The layer template is read as
// plain JSON, without building objects.
std::optional<std::vector<double>> CabinetBoxYaws(const fs::path& assetsRoot, const CabinetData& cabinet,
                                                  std::string* error) {
    const std::string file = cabinet.prefabPath + ".json";
    std::ifstream in(assetsRoot / file, std::ios::binary);
    if (!in) {
        *error = file + ": not found";
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    json tpl;
    DataError err;
    if (!GameTools::parse(ss.str(), file, tpl, err)) {
        *error = file + ":" + std::to_string(err.line) + ": " + err.message;
        return std::nullopt;
    }
    // Points into `tpl`, which must outlive it; if several components match, the last one is used.
    const json* names = nullptr;
    if (tpl.contains("components") && tpl["components"].is_array())
        for (const auto& c : tpl["components"])
            if (c.is_object() && c.value("type", "") == "TM_BoxManager" && c.contains("m_Box_Obj_Tra"))
                names = &c["m_Box_Obj_Tra"];
    if (!names || !names->is_array()) {
        *error = file + ": no TM_BoxManager with m_Box_Obj_Tra";
        return std::nullopt;
    }
    // A box is named by its path below the layer root; its heading adds up the turns along the path.
    auto yaw_of = [&](const std::string& path) -> std::optional<double> {
        // Each path part steps down one child level; a missing part fails the lookup, while a
        // child without a valid rotation adds nothing. For "a/b" with y turns of 90 and 30 the
        // result is 120. The sum is not wrapped here; CountTurns does that later.
        const json* node = &tpl;
        double yaw = 0;
        std::stringstream parts(path);
        std::string part;
        while (std::getline(parts, part, '/')) {
            const json* next = nullptr;
            if (node->contains("children") && (*node)["children"].is_array())
                for (const auto& ch : (*node)["children"])
                    if (ch.is_object() && ch.value("name", "") == part) next = &ch;
            if (!next) return std::nullopt;
            node = next;
            if (node->contains("rotation") && (*node)["rotation"].is_array() &&
                (*node)["rotation"].size() == 3 && (*node)["rotation"][1].is_number())
                yaw += (*node)["rotation"][1].get<double>();
        }
        return yaw;
    };
    std::vector<double> layer;
    for (const auto& n : *names) {
        auto y = n.is_string() ? yaw_of(n.get<std::string>()) : std::nullopt;
        if (!y) {
            *error = file + ": box " + n.dump() + " is not a child of the layer";
            return std::nullopt;
        }
        layer.push_back(*y);
    }
    std::vector<double> all;
    // Each layer repeats the headings of the one template, so with 8 boxes a layer, box 10 has the
    // heading of box 2.
    for (int i = 0; i < cabinet.layerNum; ++i) all.insert(all.end(), layer.begin(), layer.end());
    return all;
}

LevelDeal DealLevel(const LevelData& level, int boxes, TypeModelDict& dict) {
    LevelDeal deal;
    deal.boards = level.boardNum;
    deal.boxes.assign(std::max(0, boxes), {});
    // Stays empty for a level that matches no branch below, which leaves all boxes of the deal
    // empty.
    std::vector<int> seed;
    if (level.type == 1 && level.level == 1) {
        seed = TM_Game::ParseModelIDs(level);
    } else if (level.type == 0) {
        std::vector<int> ids = TM_Game::ParseModelIDs(level);
        if (static_cast<int>(ids.size()) > boxes) ids.resize(boxes);
        seed = TM_Game::SeedArray(ids, boxes);
    } else if (level.type == 10) {
        seed = TM_Game::SeedArray(TM_Game::RandomModelIDs(dict, boxes), boxes);
    }
    // The builder adds each model to its box's first free slot, so a box's goods sit in its lowest slots.
    for (int k = 0; k < boxes; ++k)
        for (int s = 0; s < 3; ++s) {
            // Box k owns entries 3k to 3k+2, with -1 for a free slot: entries 5, -1, 7 give the
            // box {5, 7}. A seed array that is too short leaves the remaining slots empty.
            const size_t e = static_cast<size_t>(3 * k + s);
            if (e < seed.size() && seed[e] != -1) deal.boxes[k].push_back(seed[e]);
        }
    return deal;
}

// One move among 3 goods costs 1.0 + 0.3 + 0.5 * log2(4) = 2.3 seconds. With 3.0 for the survey
// and 0.8 for one turn of 90 degrees, the total is 6.1.
double PlayerSeconds(const std::vector<int>& goodsPerMove, const TurnCount& turns) {
    double t = kSurveySeconds;
    for (int g : goodsPerMove) t += kMoveSeconds + kThinkSeconds + kThinkPerDoubling * std::log2(1.0 + g);
    t += turns.turns * kTurnSeconds + kTurnSecondsPer90 * turns.degrees / 90.0;
    return t;
}

DealMeasure MeasureDeal(const LevelDeal& deal, const std::vector<double>& boxYaw, SolverOptions solver) {
    DealMeasure m;
    m.solution = SolveDeal(deal, solver);
    // An unsolved deal returns with zero seconds, so callers must check `solution.solved` before
    // using the time.
    if (!m.solution.solved) return m;
    m.turns = CountTurns(m.solution.line, boxYaw);
    m.seconds = PlayerSeconds(GoodsInPlayPerMove(deal, m.solution.line), m.turns);
    return m;
}

// Takes a copy so that sorting leaves the caller's list as it is. For 5 values and p 0.5 the rank
// is ceil(2.5) = 3, the third smallest; for 200 values and 0.95 it is the 190th. The clamp turns
// rank 0, from p = 0, into the first value.
double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

LevelCurve MeasureLevel(const LevelData& level, const CabinetData& cabinet, const std::vector<double>& boxYaw,
                        const ModelConfig& models, int deals, uint64_t seed, SolverOptions solver) {
    LevelCurve c;
    c.level = level.level;
    c.cabinetID = cabinet.id;
    c.boxes = static_cast<int>(boxYaw.size());
    c.boards = level.boardNum;
    c.levelTime = level.levelTime;

    // The generator is shared with the game, so its state is saved before the seeding and put back
    // once the deals are done. The level number in the seed gives each level its own sequence.
    const eng::Random saved = eng::random();
    eng::random().seed(seed * 1000003u + static_cast<uint64_t>(level.level));
    TypeModelDict dict;
    UI_Config::OnInit_ModelConfig(dict, models);

    std::vector<double> moves, turns, seconds, pressure;
    for (int d = 0; d < deals; ++d) {
        const LevelDeal deal = DealLevel(level, c.boxes, dict);
        std::set<int> kinds;
        int seeded = 0;
        for (const auto& b : deal.boxes) kinds.insert(b.begin(), b.end());
        // Random deals can differ in their number of kinds; the largest number is reported, while
        // `shape` below describes the first deal only.
        c.goods = std::max(c.goods, static_cast<int>(kinds.size()));
        if (d == 0) {
            // Seeded boxes: those whose slot 0 the builder seeds (the others start from swaps only).
            const int listed = level.type == 0    ? static_cast<int>(TM_Game::ParseModelIDs(level).size())
                               : level.type == 10 ? static_cast<int>(kinds.size())
                                                  : c.boxes;
            seeded = std::min(listed, c.boxes);
            c.shape = {
                cabinet.prefabPath, cabinet.layerNum,       c.boxes, seeded, static_cast<int>(kinds.size()),
                level.boardNum,     level.type == 1 ? 1 : 0};
        }
        const DealMeasure m = MeasureDeal(deal, boxYaw, solver);
        c.proven += m.solution.optimal ? 1 : 0;
        if (!m.solution.solved) {
            // Unsolved deals are counted but kept out of the percentiles, which would otherwise
            // take in their zero seconds.
            ++c.unsolved;
            continue;
        }
        moves.push_back(m.solution.moves);
        turns.push_back(m.turns.turns);
        seconds.push_back(m.seconds);
        // A level without a timer gets a huge pressure, which avoids a division by zero and lands
        // above the validator's bound.
        pressure.push_back(level.levelTime > 0 ? m.seconds / level.levelTime : 1e9);
    }
    eng::random() = saved;

    c.movesMedian = static_cast<int>(Percentile(moves, 0.5));
    c.movesP95 = static_cast<int>(Percentile(moves, 0.95));
    c.turnsMedian = static_cast<int>(Percentile(turns, 0.5));
    c.secondsMedian = Percentile(seconds, 0.5);
    c.pressureMedian = Percentile(pressure, 0.5);
    c.pressureP95 = Percentile(pressure, 0.95);
    return c;
}

std::optional<LevelDifficulty> MeasureForValidator(const fs::path& assetsRoot, const LevelData& level,
                                                   const CabinetData& cabinet, const ModelConfig& models,
                                                   std::string* error) {
    auto yaws = CabinetBoxYaws(assetsRoot, cabinet, error);
    if (!yaws) return std::nullopt;
    // A node budget of 0 keeps the search from expanding any state, and the fixed seed 1 makes
    // repeated runs draw the same deals.
    const LevelCurve c =
        MeasureLevel(level, cabinet, *yaws, models, kDeals, 1, SolverOptions{.nodeBudget = 0});
    return LevelDifficulty{.deals = kDeals,
                           .unsolved = c.unsolved,
                           .pressureP95 = c.pressureP95,
                           .maxPressureP95 = kMaxPressureP95,
                           .shape = c.shape};
}

std::optional<std::vector<LevelCurve>> MeasureTable(int deals, SolverOptions solver, std::string* error) {
    auto levels = GameTools::readJson<LevelConfig>("Config/LevelConfig");
    auto cabinets = GameTools::readJson<CabinetConfig>("Config/CabinetConfig");
    auto models = GameTools::readJson<ModelConfig>("Config/ModelConfig");
    // The errors are checked before the values are dereferenced further down; the first table with
    // a message is the one reported.
    for (const DataError* e : {&levels.error, &cabinets.error, &models.error})
        if (!e->message.empty()) {
            *error = e->text();
            return std::nullopt;
        }
    std::vector<LevelCurve> curve;
    for (const LevelData& l : levels.value->levels) {
        const CabinetData* cab = nullptr;
        for (const auto& c : cabinets.value->cabinets)
            if (c.id == l.cabinetID && !cab) cab = &c;
        if (!cab) {
            *error = "level " + std::to_string(l.level) + ": cabinet " + std::to_string(l.cabinetID) +
                     " is not in Config/CabinetConfig";
            return std::nullopt;
        }
        auto yaws = CabinetBoxYaws(eng::Resources::root(), *cab, error);
        if (!yaws) return std::nullopt;
        curve.push_back(MeasureLevel(l, *cab, *yaws, *models.value, deals, 1, solver));
    }
    return curve;
}

namespace {

std::string Fixed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Text wider than the column is kept whole and pushes the rest of the row to the right.
std::string Pad(const std::string& s, size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// Median as '#', up to the 95th percentile as '+', the validator's bound as '|', 40 columns for 0..1.
std::string Bar(double median, double p95) {
    constexpr int kWidth = 40;
    // The bound 0.9 sits in column 36. A median of 0.5 and a 95th percentile of 0.7 draw 20 '#',
    // then 8 '+', then blanks up to the '|'. Bars stop at 45 columns, and one longer than 36 hides
    // the '|'.
    const int bound = static_cast<int>(std::lround(kMaxPressureP95 * kWidth));
    const int a = std::clamp(static_cast<int>(std::lround(median * kWidth)), 0, kWidth + 5);
    const int b = std::clamp(static_cast<int>(std::lround(p95 * kWidth)), a, kWidth + 5);
    std::string s;
    for (int i = 0; i < std::max(b, bound + 1); ++i) s += i < a ? '#' : i < b ? '+' : i == bound ? '|' : ' ';
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

std::string FormatCurve(const std::vector<LevelCurve>& curve) {
    std::ostringstream out;
    out << "level cabinet boxes boards goods timer  moves p50/p95  turns  seconds  pressure p50/p95  "
           "0 . . . . . . . . 0.5 . . . . . . . . . 1\n";
    for (const auto& c : curve) {
        out << Pad(std::to_string(c.level), 5) << Pad(std::to_string(c.cabinetID), 8)
            << Pad(std::to_string(c.boxes), 6) << Pad(std::to_string(c.boards), 7)
            << Pad(std::to_string(c.goods), 6) << Pad(std::to_string(c.levelTime), 6)
            << Pad(std::to_string(c.movesMedian) + "/" + std::to_string(c.movesP95), 16)
            << Pad(std::to_string(c.turnsMedian), 7) << Pad(Fixed(c.secondsMedian, 0), 9)
            << Pad(Fixed(c.pressureMedian, 2) + "/" + Fixed(c.pressureP95, 2), 19) << "  "
            << Bar(c.pressureMedian, c.pressureP95);
        if (c.unsolved) out << "  (" << c.unsolved << " deals unsolved)";
        out << "\n";
    }
    // Here `all` adds up the unsolved deals and only decides whether the closing note mentions
    // them.
    long long proven = 0, all = 0;
    for (const auto& c : curve) proven += c.proven, all += c.unsolved;
    out << "fewest moves proven on " << proven << " deals; pressure p50/p95 = estimated player time / timer, "
        << "'#' median, '+' to the 95th percentile, '|' the validator's bound " << Fixed(kMaxPressureP95, 2)
        << (all ? "; some deals unsolved" : "") << "\n";
    return out.str();
}

std::string FormatCurveCsv(const std::vector<LevelCurve>& curve) {
    std::ostringstream out;
    // The column names must stay in the order of the values written below.
    out << "level,cabinet,boxes,boards,goods,levelTime,movesMedian,movesP95,turnsMedian,secondsMedian,"
           "pressureMedian,pressureP95,unsolved,proven\n";
    for (const auto& c : curve)
        out << c.level << ',' << c.cabinetID << ',' << c.boxes << ',' << c.boards << ',' << c.goods << ','
            << c.levelTime << ',' << c.movesMedian << ',' << c.movesP95 << ',' << c.turnsMedian << ','
            << Fixed(c.secondsMedian, 1) << ',' << Fixed(c.pressureMedian, 3) << ','
            << Fixed(c.pressureP95, 3) << ',' << c.unsolved << ',' << c.proven << "\n";
    return out.str();
}

}  // namespace difficulty
