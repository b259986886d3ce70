// The level solver and the difficulty measure: fewest moves against an exhaustive search on small deals,
// lines that really win, turns, and deals that match what the level builder puts in the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>

#include "game/gameplay/level_difficulty.h"
#include "game/gameplay/level_solver.h"
#include "gameplay_fixture.h"

namespace {

// Shortest win by breadth-first search over every legal move (boxes sorted for the key): the reference.
int BreadthFirst(const LevelDeal& deal) {
    using State = std::pair<std::vector<std::vector<int>>, std::vector<int>>;  // open boxes, boards
    // A box of three equal models is stored as empty, both at the start and after a move. A win is
    // then simply every box empty and every board free.
    auto locked = [](const std::vector<int>& b) { return b.size() == 3 && b[0] == b[1] && b[1] == b[2]; };
    // The order of models in a box, of boxes and of boards changes nothing about which moves are
    // possible, so states that differ only in order share one key. This keeps the search small
    // enough to finish.
    auto key = [&](State s) {
        for (auto& b : s.first) std::sort(b.begin(), b.end());
        std::sort(s.first.begin(), s.first.end());
        std::sort(s.second.begin(), s.second.end());
        return s;
    };
    State start;
    for (const auto& b : deal.boxes) start.first.push_back(locked(b) ? std::vector<int>{} : b);
    start.second.assign(deal.boards, -1);
    // The map holds the distance of each state and also marks it as seen. The queue keeps states
    // unsorted, so the key is worked out again when one is taken out.
    std::map<State, int> dist{{key(start), 0}};
    std::deque<State> queue{start};
    while (!queue.empty()) {
        State s = queue.front();
        queue.pop_front();
        const int d = dist[key(s)];
        bool won = std::all_of(s.second.begin(), s.second.end(), [](int b) { return b == -1; });
        for (const auto& b : s.first) won = won && b.empty();
        // States leave the queue in order of distance, so the first winning one has the fewest
        // moves.
        if (won) return d;
        // Boxes and boards share one numbering, boxes first. With two boxes and one board, places
        // 0 and 1 are boxes and 2 is the board.
        const int nb = static_cast<int>(s.first.size()), places = nb + static_cast<int>(s.second.size());
        for (int from = 0; from < places; ++from)
            for (int i = 0; i < (from < nb ? static_cast<int>(s.first[from].size()) : 1); ++i) {
                if (from >= nb && s.second[from - nb] == -1) continue;
                for (int to = 0; to < places; ++to) {
                    // A move needs a different place with room: a box with fewer than three models
                    // or a board holding -1.
                    if (to == from || (to < nb && s.first[to].size() == 3) ||
                        (to >= nb && s.second[to - nb] != -1))
                        continue;
                    // Each move works on its own copy, so the next choice of model or target
                    // starts again from the same state.
                    State n = s;
                    int id;
                    if (from < nb) {
                        id = n.first[from][i];
                        n.first[from].erase(n.first[from].begin() + i);
                    } else {
                        id = n.second[from - nb];
                        n.second[from - nb] = -1;
                    }
                    if (to < nb) {
                        n.first[to].push_back(id);
                        if (locked(n.first[to])) n.first[to].clear();
                    } else {
                        n.second[to - nb] = id;
                    }
                    // The insert fails when the state was already reached in as many moves or
                    // fewer, and then it is not queued again. This also ends the search when moves
                    // can be undone.
                    if (dist.emplace(key(n), d + 1).second) queue.push_back(n);
                }
            }
    }
    // Every state that can be reached was tried without a win, so the deal cannot be solved.
    return -1;
}

struct Case {
    const char* name;
    LevelDeal deal;
    int moves;  // -1: no win
};

}  // namespace

TEST(LevelSolver, SmallDealsHaveTheirFewestMoves) {
    // The move counts can be followed by hand. In the second deal, 2 goes to the board, 1 into the
    // first box and 2 back into the second: three moves. In the last one, six models sit in the
    // wrong box and no box has room, so one has to be parked and moved twice, which makes seven.
    const Case cases[] = {
        {"already won", {{{3, 3, 3}, {}}, 0}, 0},
        {"a swap needs a board", {{{1, 1, 2}, {2, 2, 1}}, 1}, 3},
        {"a swap without any free place", {{{1, 1, 2}, {2, 2, 1}}, 0}, -1},
        {"the tutorial layout", {{{1, 1, 6}, {}, {6, 6, 1}}, 2}, 3},
        {"spread pairs gather in free slots", {{{1, 2}, {1, 2}, {1, 2}}, 0}, 4},
        {"a parked model comes back", {{{1, 2, 3}, {2, 3, 1}, {3, 1, 2}}, 1}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SolverResult r = SolveDeal(c.deal);
        // The reference search is checked against the written count first, so a mistake in either
        // one stops the test before the solver is judged by it.
        ASSERT_EQ(BreadthFirst(c.deal), c.moves);
        EXPECT_EQ(r.solved, c.moves >= 0);
        if (!r.solved) continue;
        EXPECT_EQ(r.moves, c.moves);
        EXPECT_TRUE(r.optimal);
        EXPECT_TRUE(LineWins(c.deal, r.line));
    }
}

// Dealt the way the builder deals (seeded pair swaps), small enough for the exhaustive reference: the
// solver's line wins, is never shorter than the truth, and has the fewest moves whenever it says so.
TEST(LevelSolver, MatchesExhaustiveSearchOnDealtLayouts) {
    int proven = 0, total = 0;
    for (int boxes : {3, 4})
        for (int listed : {boxes - 1, boxes})
            for (uint64_t seed = 1; seed <= 12; ++seed) {
                SCOPED_TRACE(testing::Message() << boxes << " boxes, " << listed << " seeded, seed " << seed);
                eng::random().seed(seed);
                std::vector<int> ids;
                for (int k = 0; k < listed; ++k) ids.push_back(k + 1);
                const std::vector<int> seedArray = TM_Game::SeedArray(ids, boxes);
                LevelDeal deal;
                // With one id fewer than boxes, three slots stay free and no board is given. With
                // a full list each box is full, so the deal gets one board for even seeds and two
                // for odd ones.
                deal.boards = listed == boxes ? 1 + static_cast<int>(seed % 2) : 0;
                for (int k = 0; k < boxes; ++k) {
                    deal.boxes.emplace_back();
                    for (int s = 0; s < 3; ++s)
                        if (seedArray[3 * k + s] != -1) deal.boxes.back().push_back(seedArray[3 * k + s]);
                }
                const int truth = BreadthFirst(deal);
                const SolverResult r = SolveDeal(deal);
                ASSERT_EQ(r.solved, truth >= 0);
                if (!r.solved) continue;
                EXPECT_TRUE(LineWins(deal, r.line));
                // A winning line can never beat the true minimum and a lower bound can never
                // exceed it, so these two checks hold even where the solver does not claim the
                // fewest moves.
                EXPECT_GE(r.moves, truth);
                EXPECT_LE(r.lowerBound, truth);
                if (r.optimal) {
                    EXPECT_EQ(r.moves, truth);
                }
                proven += r.optimal;
                ++total;
            }
    // The division is on whole numbers: if all 48 deals can be won, 48 * 9 / 10 gives 43 and at
    // least 44 must be proven. Deals without a win are not counted.
    EXPECT_GT(proven, total * 9 / 10) << "small deals are nearly all proven";
}

TEST(LevelSolver, LinesThatBreakTheRulesDoNotWin) {
    const LevelDeal deal{{{1, 1, 2}, {2, 2, 1}}, 1};
    // Each move gives its source, its target and the model id, with true marking a board. The
    // first takes model 2 from box 0 to board 0, the second moves 1 from box 1 to box 0, and the
    // third returns 2 to box 1.
    const SolverMove park{false, 0, true, 0, 2}, in{false, 1, false, 0, 1}, back{true, 0, false, 1, 2};
    EXPECT_TRUE(LineWins(deal, {park, in, back}));
    EXPECT_FALSE(LineWins(deal, {park, in})) << "a board still holds a model";
    // Without the parking move, box 0 still holds three models and cannot take a fourth.
    EXPECT_FALSE(LineWins(deal, {in})) << "box 0 is full";
    EXPECT_FALSE(LineWins(deal, {SolverMove{false, 0, true, 0, 1}, in, back})) << "a model box 0 lacks";
    // The first three moves already win, but an illegal move after that still makes the whole line
    // fail.
    EXPECT_FALSE(LineWins(deal, {park, in, back, SolverMove{false, 0, true, 0, 1}})) << "box 0 is locked";
}

TEST(LevelSolver, TurnsBringEachTappedBoxToTheFront) {
    // Each entry is the heading of one box in degrees, and box 0 faces the front at the start.
    // Boards need no turn. The fourth case goes from 0 to 240 by the shorter way round, so it
    // counts 120 degrees.
    const std::vector<double> yaw{0, 120, 240};
    struct {
        const char* name;
        std::vector<SolverMove> line;
        int turns;
        double degrees;
    } cases[] = {
        {"front box to a board and back", {{false, 0, true, 0, 1}, {true, 0, false, 0, 1}}, 0, 0},
        {"front box to the next one", {{false, 0, false, 1, 1}}, 1, 120},
        {"then on to the third", {{false, 0, false, 1, 1}, {false, 1, false, 2, 1}}, 2, 240},
        {"a board to the third box", {{true, 0, false, 2, 1}}, 1, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TurnCount t = CountTurns(c.line, yaw);
        EXPECT_EQ(t.turns, c.turns);
        EXPECT_DOUBLE_EQ(t.degrees, c.degrees);
    }
    // Six boxes a layer: the neighbour 60 degrees away is out of view (beyond 40), once turned to it
    // the first is still 60 away.
    const std::vector<double> six{0, 60, 120, 180, 240, 300};
    // Box 0 is in front for the first tap. The turns are then to box 1, back to box 0 and again to
    // box 1, three in all.
    EXPECT_EQ(CountTurns({{false, 0, false, 1, 1}, {false, 0, false, 1, 1}}, six).turns, 3);
}

TEST(LevelDifficulty, PercentilesByNearestRank) {
    EXPECT_EQ(difficulty::Percentile({}, 0.5), 0);
    EXPECT_EQ(difficulty::Percentile({5}, 0.95), 5);
    // The input need not be sorted. Half of four values is rank 2, and the second smallest of 1,
    // 2, 3, 4 is 2. No averaging takes place, so the result is one of the given values.
    EXPECT_EQ(difficulty::Percentile({4, 1, 3, 2}, 0.5), 2);
    std::vector<double> hundred;
    for (int i = 100; i >= 1; --i) hundred.push_back(i);
    EXPECT_EQ(difficulty::Percentile(hundred, 0.95), 95);
}

using LevelDeals = GameplayTest;

// The solver must see what the player sees: every shipped level dealt by DealLevel equals the boxes the
// level builder fills from the same random draws.
TEST_F(LevelDeals, DealLevelMatchesTheBuiltLevel) {
    TypeModelDict dict;
    UI_Config::OnInit_ModelConfig(dict, UI_Config::modelConfig);
    game->typeModelDict.clear();
    for (const LevelData& l : UI_Config::levelConfig.levels) {
        SCOPED_TRACE(testing::Message() << "level " << l.level);
        // The same seed is set before the build and again before the deal, so both start from the
        // same random numbers. If one of them draws more often or in another order, the boxes come
        // out different.
        eng::random().seed(100 + l.level);
        game->OnCreateLevel(l.level);
        ASSERT_NE(game->levelData, nullptr);
        eng::random().seed(100 + l.level);
        const LevelDeal deal = difficulty::DealLevel(l, static_cast<int>(game->boxList.size()), dict);
        EXPECT_EQ(deal.boards, l.boardNum);
        ASSERT_EQ(deal.boxes.size(), game->boxList.size());
        for (int k = 0; k < static_cast<int>(deal.boxes.size()); ++k) {
            // Ids are collected from slot 0 upwards and empty slots are skipped. The comparison
            // therefore covers the order inside each box, not just which models it holds.
            std::vector<int> built;
            for (int s = 0; s < 3; ++s)
                if (TM_Model* m = game->BoxAt(k)->ModelAt(s)) built.push_back(m->modelID);
            EXPECT_EQ(deal.boxes[k], built) << "box " << k;
        }
        Frames(1);
    }
}

TEST(LevelDifficulty, CabinetHeadingsComeFromTheLayerTemplate) {
    const char* env = std::getenv("CS_ASSETS_DIR");
    // An empty variable counts as unset, so the source assets are used then as well.
    const fs::path root = env && *env ? fs::path(env) : fs::path(CS_SOURCE_ASSETS_DIR);
    CabinetData cab;
    cab.prefabPath = "Prefabs/Cabinet/Cabinet_3";
    // The template gives the headings of one layer, and two layers repeat the same three in box
    // order.
    cab.layerNum = 2;
    std::string error;
    auto yaw = difficulty::CabinetBoxYaws(root, cab, &error);
    ASSERT_TRUE(yaw) << error;
    EXPECT_EQ(*yaw, (std::vector<double>{0, 120, 240, 0, 120, 240}));
    // A missing template must give no result, and the error has to name the file looked for, which
    // is the prefab path with .json added.
    cab.prefabPath = "Prefabs/Cabinet/Nowhere";
    EXPECT_FALSE(difficulty::CabinetBoxYaws(root, cab, &error));
    EXPECT_NE(error.find("Prefabs/Cabinet/Nowhere.json"), std::string::npos);
}
