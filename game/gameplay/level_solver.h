#pragma once
// The level solver: the fewest moves that win a dealt layout, and the cabinet turns those moves need.
//
// A layout is what the level builder leaves after its fill: the goods of every box (in slot order) and
// a number of free boards. A move lifts any model out of an incomplete box, or off a board, and drops it
// into the first free slot of another incomplete box or onto a free board; a box that fills with three
// equal goods locks for good. The level is won when every model rests in a locked box and every board
// is free.
//
// Search, in two steps. First a quick line by chasing chains (every kind gets a home box; a model goes
// home as soon as its home has room, else a stranger of a full home box is parked on a board). When
// that line is as short as the lower bound below, it has the fewest moves. Otherwise IDA* looks for a
// shorter line within a small budget of states, with a table of states already searched that keeps the
// best bound learnt for each (a state reached again by another move order is cut at once). States are
// keyed by an order-free hash of the open boxes and the boards, because boxes are alike for the move
// count; the line keeps the real box numbers. Moves between boxes of equal contents, and onto the
// second of two free boards, are the same move and are tried once. A deal whose search runs out of
// budget keeps the chain line, reported as not proven, with the bound reached (SolverResult).
//
// Lower bound: every model that does not end where it lies moves at least once. Boxes and kinds fall
// into groups linked by shared goods; in a group at most one kind finishes in each box and each kind
// (three copies) in one box, so the models that may stay are at most the smaller of the sum over its
// boxes of their largest count of one kind and the sum over its kinds of their largest count in one
// box. A group whose boxes are all full needs one move more (its first model lifted cannot go straight
// home), unless sending one of its kinds to a box outside loses nothing on that stay count. With no
// free slot in any box the next move parks a model that must move again: at least one more.
//
// Turns: a box can be tapped when it faces the camera (within kFacingDegrees of the front); a board
// always can. Before a tap on a box out of view the player turns the cabinet to bring it to the front.
#include <cstdint>
#include <vector>

struct LevelDeal {
    std::vector<std::vector<int>> boxes;  // model ids per box, lowest slots first (at most 3)
    int boards = 0;                       // free boards
};

// One move: from a box or a board to a box or a board (board numbers count from 0).
struct SolverMove {
    bool fromBoard = false;
    int from = 0;
    bool toBoard = false;
    int to = 0;
    int modelID = 0;
};

struct SolverResult {
    bool solved = false;     // a winning line was found (false: none exists, or both budgets ran out)
    bool optimal = false;    // the line has the fewest moves
    bool exhausted = false;  // the budget ran out before the fewest moves were proven
    int moves = 0;           // moves of the line (when solved)
    int lowerBound = 0;      // no line is shorter (equals moves when optimal)
    std::vector<SolverMove> line;
    long long nodes = 0;  // states looked at
};

// A deal whose fewest moves are not proven within the budget keeps the chain line. Deals of more boxes
// than searchBoxes keep it at once: their search seldom proves anything within the budget and would
// take most of the time of a whole table.
struct SolverOptions {
    long long nodeBudget = 3000;  // states looked at (each expansion looks at all its moves)
    int searchBoxes = 19;
};

SolverResult SolveDeal(const LevelDeal& deal, SolverOptions options = {});

// Cabinet turns a line needs: boxYaw[k] is box k's heading on the cabinet in degrees (0 = facing the
// camera when the cabinet is unturned); the cabinet starts unturned.
struct TurnCount {
    int turns = 0;       // turn gestures
    double degrees = 0;  // total angle turned
};
constexpr double kFacingDegrees = 40;
TurnCount CountTurns(const std::vector<SolverMove>& line, const std::vector<double>& boxYaw);

// Distinct goods still to sort (in open boxes and on boards) before each move of the line.
std::vector<int> GoodsInPlayPerMove(const LevelDeal& deal, const std::vector<SolverMove>& line);

// Whether the line wins the deal by the rules above (for tests and the validator's own check).
bool LineWins(const LevelDeal& deal, const std::vector<SolverMove>& line);
