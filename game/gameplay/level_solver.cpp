/*
 * Finds a winning line for a deal, with as few moves as it can, and replays lines to check or
 * measure them. SolveDeal first builds quick lines with ChainLine and keeps the shortest that
 * LineWins confirms; Search then looks for a shorter one by iterative deepening, guided by the
 * lower bound of Heuristic. Search works on a single state that Apply and Undo change in place,
 * together with a hash key of that state, while Table replays moves on plain model ids for the
 * functions outside the search. Box and board numbers in the resulting moves are the indices of
 * the deal.
 */
#include "game/gameplay/level_solver.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

namespace {

constexpr int kMaxKinds = 63;  // goods kinds in one deal (6 bits a slot)
// A quarter of the largest int, so that adding a move count to it cannot overflow.
constexpr int kInf = INT_MAX / 4;

// Spreads small codes over 64 bits, because key_ adds up these values and raw codes would give
// many equal sums.
uint64_t Mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// A box's goods as compact kinds 1..K, sorted, free slots (0) last.
struct Box {
    std::array<uint8_t, 3> v{0, 0, 0};
    uint8_t n = 0;
    bool open = true;

    // Six bits a slot: kinds 1, 1, 3 give 1 + 64 + 12288 = 12353. As the kinds are sorted, two
    // boxes with the same goods have the same code whatever order they were filled in.
    uint32_t code() const { return v[0] | v[1] << 6 | v[2] << 12; }
    void add(uint8_t k) {
        int i = n++;
        v[i] = k;
        for (; i > 0 && v[i - 1] > v[i]; --i) std::swap(v[i - 1], v[i]);
    }
    // The kind must be in the box, since the scan has no other end. Closing the gap and zeroing
    // the last slot keeps the order that code() and largest_count() depend on.
    void remove(uint8_t k) {
        int i = 0;
        while (v[i] != k) ++i;
        for (; i + 1 < n; ++i) v[i] = v[i + 1];
        v[--n] = 0;
    }
    bool full_of_one() const { return n == 3 && v[0] == v[1] && v[1] == v[2]; }
    int largest_count() const {
        if (n == 0) return 0;
        if (n == 3 && v[0] == v[2]) return 3;
        for (int i = 0; i + 1 < n; ++i)
            if (v[i] == v[i + 1]) return 2;
        return 1;
    }
};

class Search {
public:
    // Model ids become compact kinds in order of first appearance, so ids 40, 7, 40 become 1, 2,
    // 1. A -1 and models beyond the third of a box are dropped. With more than 63 kinds a kind
    // would outgrow its 6 bits, so tooMany_ is set and Run returns at once.
    Search(const LevelDeal& deal, SolverOptions opt) : opt_(opt) {
        std::vector<int> kinds;
        for (const auto& b : deal.boxes) {
            Box box;
            for (int id : b) {
                if (id == -1 || box.n == 3) continue;
                auto it = std::find(kinds.begin(), kinds.end(), id);
                if (it == kinds.end()) {
                    if (static_cast<int>(kinds.size()) == kMaxKinds) {
                        tooMany_ = true;
                        continue;
                    }
                    kinds.push_back(id);
                    it = kinds.end() - 1;
                }
                box.add(static_cast<uint8_t>(it - kinds.begin() + 1));
            }
            boxes_.push_back(box);
        }
        kindID_ = kinds;
        copies_.assign(kinds.size() + 1, 0);
        for (auto& b : boxes_) {
            for (int i = 0; i < b.n; ++i) ++copies_[b.v[i]];
            if (b.full_of_one()) Lock(b);
        }
        // Boxes and kinds share the 256-entry scratch arrays of Heuristic, with one more node for
        // the unused kind 0.
        if (boxes_.size() + kinds.size() + 1 > 256) tooMany_ = true;
        boards_.assign(std::max(0, deal.boards), 0);
        // A sum does not depend on order, so states that differ only in which box holds what share
        // one key. Boards start free and add nothing.
        for (const auto& b : boxes_) key_ += Contribution(b);
    }

    int RootBound() const { return tooMany_ ? kInf : Heuristic(); }

    // IDA* for a line shorter than `limit` moves. Fills r with the line when one is found (then it has
    // the fewest moves); otherwise r.lowerBound is the bound proven.
    void Run(int limit, SolverResult& r) {
        if (tooMany_) return;
        const int root = Heuristic();
        int bound = root;
        r.lowerBound = root;
        budget_ = opt_.nodeBudget;
        // Each pass tries lines of up to `bound` moves, then goes on to the smallest estimate it
        // had to cut off, so a bound of 5 can jump to 7 when nothing was cut at 6. Once a pass
        // ends without a win, lines below the new bound are ruled out. Reaching `limit` means the
        // caller's line cannot be beaten.
        while (bound < limit && nodes_ < budget_) {
            const int next = Dfs(0, bound, root, -1, -1, 0);
            if (found_) break;
            if (nodes_ >= budget_) break;
            bound = next;
            r.lowerBound = std::min(bound, limit);
        }
        r.nodes = nodes_;
        if (found_) {
            r.solved = r.optimal = true;
            r.moves = r.lowerBound = static_cast<int>(line_.size());
            r.line = line_;
        }
    }

private:
    SolverOptions opt_;
    std::vector<Box> boxes_;
    std::vector<uint8_t> boards_;  // kind parked on each board, 0 = free
    std::vector<int> kindID_;      // compact kind - 1 -> model id
    std::vector<int> copies_;      // copies of each kind still in play
    uint64_t key_ = 0;
    std::unordered_map<uint64_t, int> learnt_;  // state -> lower bound on moves still needed
    std::vector<SolverMove> line_;
    long long nodes_ = 0;
    long long budget_ = 0;
    // Scratch of the heuristic: groups of boxes and kinds linked by shared goods.
    struct Group {
        int models = 0, byBox = 0, byKind = 0, bestWithoutOne = 0;
        bool full = true, blocked = false;  // blocked: a parked or doubled kind (no extra claimed)
    };
    // Mutable so that the const Heuristic can fill them without allocating at each state; one
    // Search must therefore not run in two threads at once.
    mutable std::array<int, 256> parent_;
    mutable std::array<Group, 256> groups_;
    mutable std::array<std::array<int, 2>, kMaxKinds + 1> top_;
    mutable std::array<int, kMaxKinds + 1> boxLoss_;
    bool found_ = false;
    bool tooMany_ = false;

    // A locked box adds 0 while an empty open box adds a hash, which keeps the two apart in the
    // key.
    static uint64_t Contribution(const Box& b) { return b.open ? Mix(b.code()) : 0; }
    // The offset lies above the 18 bits of a box code, so a parked kind is never hashed like a
    // box.
    static uint64_t BoardContribution(uint8_t k) { return k ? Mix(0x100000u + k) : 0; }

    // The box must hold three of one kind; those copies leave play.
    void Lock(Box& b) {
        b.open = false;
        copies_[b.v[0]] -= 3;
    }

    // See the header: the models that cannot stay, per group of boxes and kinds linked by shared goods,
    // plus one for a group whose boxes are all full, unless moving one of its kinds out of the group
    // loses nothing on the stay count.
    int Heuristic() const {
        const int nb = static_cast<int>(boxes_.size());
        const int nk = static_cast<int>(copies_.size());  // kinds 1..nk-1
        const int nodes = nb + nk;
        int* parent = parent_.data();
        // Union-find over boxes, at nodes 0 to nb - 1, and kinds, at nb + k; a box is joined to
        // each kind in it.
        for (int i = 0; i < nodes; ++i) parent[i] = i;
        auto find = [&](int x) {
            while (parent[x] != x) x = parent[x] = parent[parent[x]];
            return x;
        };
        auto& top = top_;  // two largest counts of a kind in a box
        for (int k = 0; k < nk; ++k) top[k] = {0, 0};
        bool freeSlot = false;
        int boardModels = 0;
        for (int b = 0; b < nb; ++b) {
            const Box& box = boxes_[b];
            if (!box.open || box.n == 0) {
                if (box.open) freeSlot = true;
                continue;
            }
            if (box.n < 3) freeSlot = true;
            for (int i = 0; i < box.n; ++i) {
                if (i > 0 && box.v[i] == box.v[i - 1]) continue;
                int c = 1;
                while (i + c < box.n && box.v[i + c] == box.v[i]) ++c;
                auto& t = top[box.v[i]];
                if (c > t[0])
                    t[1] = t[0], t[0] = c;
                else if (c > t[1])
                    t[1] = c;
                const int a = find(b), k = find(nb + box.v[i]);
                if (a != k) parent[a] = k;
            }
        }
        Group* g = groups_.data();
        for (int i = 0; i < nodes; ++i) g[i] = Group{};
        for (int b = 0; b < nb; ++b) {
            const Box& box = boxes_[b];
            if (!box.open || box.n == 0) continue;
            Group& q = g[find(b)];
            q.models += box.n;
            // A box can end with a single kind only, so at most its most frequent one stays.
            q.byBox += box.largest_count();
            if (box.n < 3) q.full = false;
        }
        for (uint8_t k : boards_)
            if (k) {
                ++boardModels;
                g[find(nb + k)].blocked = true;
            }
        for (int k = 1; k < nk; ++k) {
            if (copies_[k] == 0) continue;
            Group& q = g[find(nb + k)];
            // Up to 3 copies end in one box, so only the largest pile can stay; with more copies a
            // second pile may stay too.
            q.byKind += copies_[k] > 3 ? top[k][0] + top[k][1] : top[k][0];
            if (copies_[k] > 3) q.blocked = true;
        }
        // Stays when kind k leaves the group: its boxes fall back to their next largest count.
        auto& boxLoss = boxLoss_;
        for (int k = 0; k < nk; ++k) boxLoss[k] = 0;
        for (int b = 0; b < nb; ++b) {
            const Box& box = boxes_[b];
            if (!box.open || box.n == 0) continue;
            const int largest = box.largest_count();
            for (int i = 0; i < box.n; ++i) {
                if (i > 0 && box.v[i] == box.v[i - 1]) continue;
                int rest = 0;  // largest count among the other kinds of the box
                for (int j = 0; j < box.n; ++j) {
                    if (box.v[j] == box.v[i] || (j > 0 && box.v[j] == box.v[j - 1])) continue;
                    int c = 1;
                    while (j + c < box.n && box.v[j + c] == box.v[j]) ++c;
                    rest = std::max(rest, c);
                }
                // For a box 1, 1, 2, taking kind 1 away lowers the stay count from 2 to 1, a loss
                // of 1; taking kind 2 away costs nothing.
                boxLoss[box.v[i]] += largest - rest;
            }
        }
        for (int k = 1; k < nk; ++k) {
            if (copies_[k] == 0) continue;
            Group& q = g[find(nb + k)];
            const int without = std::min(q.byBox - boxLoss[k], q.byKind - top[k][0]);
            q.bestWithoutOne = std::max(q.bestWithoutOne, without);
        }
        int base = boardModels, extra = 0;
        for (int i = 0; i < nodes; ++i) {
            if (find(i) != i || g[i].models == 0) continue;
            const Group& q = g[i];
            // Both counts limit what may stay, so the smaller one holds. Full boxes 1, 1, 2 and 1,
            // 2, 2 have 6 models and can keep 4, so 2 must move. Without either kind only 2 could
            // stay, which is less than 4, so the group adds one more and the bound is 3: park the
            // lone 1, move the lone 2 to its pair, then bring the 1 to its pair.
            const int stay = std::min(q.byBox, q.byKind);
            base += q.models - stay;
            if (q.full && !q.blocked && q.bestWithoutOne < stay) ++extra;
        }
        // With no free slot in any box the next move parks a model that must move again.
        if (extra == 0 && base > 0 && !freeSlot) extra = 1;
        return base + extra;
    }

    bool Won() const {
        for (const Box& b : boxes_)
            if (b.open && b.n > 0) return false;
        for (uint8_t k : boards_)
            if (k) return false;
        return true;
    }

    // A move in compact form: source and destination (board numbers offset by the box count).
    struct Move {
        int from, to;
        uint8_t kind;
        int h;
    };

    // With 24 boxes, place 24 is board 0 and place 25 is board 1.
    int BoardIndex(int place) const { return place - static_cast<int>(boxes_.size()); }
    bool IsBoard(int place) const { return place >= static_cast<int>(boxes_.size()); }

    // Applies a move; returns whether the destination box locked.
    bool Apply(const Move& m) {
        if (IsBoard(m.from)) {
            uint8_t& slot = boards_[BoardIndex(m.from)];
            key_ -= BoardContribution(slot);
            slot = 0;
        } else {
            Box& b = boxes_[m.from];
            key_ -= Contribution(b);
            b.remove(m.kind);
            key_ += Contribution(b);
        }
        if (IsBoard(m.to)) {
            uint8_t& slot = boards_[BoardIndex(m.to)];
            slot = m.kind;
            key_ += BoardContribution(slot);
            return false;
        }
        Box& b = boxes_[m.to];
        key_ -= Contribution(b);
        b.add(m.kind);
        const bool locks = b.full_of_one();
        // Locking comes before the key is updated, so that the box then adds 0 and its copies are
        // out of play for Heuristic.
        if (locks) Lock(b);
        key_ += Contribution(b);
        return locks;
    }

    // Steps back in the opposite order, destination first, and needs the lock result that Apply
    // returned for the same move.
    void Undo(const Move& m, bool locked) {
        if (IsBoard(m.to)) {
            uint8_t& slot = boards_[BoardIndex(m.to)];
            key_ -= BoardContribution(slot);
            slot = 0;
        } else {
            Box& b = boxes_[m.to];
            // Subtracted while the box is still closed: a locked box had added 0, and reopening it
            // first would take off a hash that was never added.
            key_ -= Contribution(b);
            if (locked) {
                b.open = true;
                copies_[b.v[0]] += 3;
            }
            b.remove(m.kind);
            key_ += Contribution(b);
        }
        if (IsBoard(m.from)) {
            uint8_t& slot = boards_[BoardIndex(m.from)];
            slot = m.kind;
            key_ += BoardContribution(slot);
        } else {
            Box& b = boxes_[m.from];
            key_ -= Contribution(b);
            b.add(m.kind);
            key_ += Contribution(b);
        }
    }

    // Every distinct move: sources and destinations of equal contents are tried once, and of the free
    // boards only the first.
    std::vector<Move> Moves(int lastFrom, int lastTo, uint8_t lastKind) const {
        std::vector<Move> out;
        const int nb = static_cast<int>(boxes_.size());
        int freeBoard = -1;
        for (size_t i = 0; i < boards_.size(); ++i)
            if (!boards_[i]) {
                freeBoard = nb + static_cast<int>(i);
                break;
            }
        std::vector<uint32_t> sourceCodes;
        auto destinations = [&](int from, uint8_t kind) {
            std::vector<uint32_t> seen;
            for (int t = 0; t < nb; ++t) {
                const Box& d = boxes_[t];
                if (t == from || !d.open || d.n == 3) continue;
                if (std::find(seen.begin(), seen.end(), d.code()) != seen.end()) continue;
                // Marked as seen before the check for the way back, so a later box with the same
                // contents is left out too; moving there would only give the earlier state with
                // two boxes swapped.
                seen.push_back(d.code());
                if (from == lastTo && t == lastFrom && kind == lastKind) continue;  // straight back
                out.push_back({from, t, kind, 0});
            }
            // Only a model from a box goes to a board, since boards are interchangeable and a move
            // between them would gain nothing.
            if (!IsBoard(from) && freeBoard >= 0) out.push_back({from, freeBoard, kind, 0});
        };
        for (int s = 0; s < nb; ++s) {
            const Box& b = boxes_[s];
            if (!b.open || b.n == 0) continue;
            if (std::find(sourceCodes.begin(), sourceCodes.end(), b.code()) != sourceCodes.end()) continue;
            sourceCodes.push_back(b.code());
            for (int i = 0; i < b.n; ++i)
                if (i == 0 || b.v[i] != b.v[i - 1]) destinations(s, b.v[i]);
        }
        std::vector<uint8_t> parked;
        for (size_t i = 0; i < boards_.size(); ++i) {
            const uint8_t k = boards_[i];
            if (!k || std::find(parked.begin(), parked.end(), k) != parked.end()) continue;
            parked.push_back(k);
            destinations(nb + static_cast<int>(i), k);
        }
        return out;
    }

    // Returns the smallest f above the bound met below this state (kInf when none), or the bound when
    // a win was found.
    // h is this state's heuristic. Returns the smallest f above the bound met below
    // this state (kInf when none), or the bound when a win was found.
    int Dfs(int g, int bound, int h, int lastFrom, int lastTo, uint8_t lastKind) {
        if (Won()) {
            found_ = true;
            return bound;
        }
        // What an earlier visit recorded for this state can exceed the heuristic and cut the
        // branch here.
        if (auto it = learnt_.find(key_); it != learnt_.end()) h = std::max(h, it->second);
        if (g + h > bound) return g + h;
        if (++nodes_ >= budget_) return kInf;

        std::vector<Move> moves = Moves(lastFrom, lastTo, lastKind);
        nodes_ += static_cast<long long>(moves.size());  // the budget counts states looked at
        // Each move is tried and taken back to get its estimate, so that the most promising ones
        // are searched first and those over the bound are never entered.
        for (Move& m : moves) {
            const bool locked = Apply(m);
            m.h = Won() ? 0 : Heuristic();
            Undo(m, locked);
        }
        std::stable_sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) { return a.h < b.h; });

        int next = kInf;
        const uint64_t key = key_;
        for (const Move& m : moves) {
            if (g + 1 + m.h > bound) {
                next = std::min(next, g + 1 + m.h);
                continue;
            }
            const bool locked = Apply(m);
            line_.push_back(Record(m));
            const int r = Dfs(g + 1, bound, m.h, m.from, m.to, m.kind);
            // On a win the line and the state are left as they stand, since Run copies line_ and
            // searches no further.
            if (found_) return bound;
            line_.pop_back();
            Undo(m, locked);
            next = std::min(next, r);
            // Leaves before the table is written, because a state cut short by the budget has
            // proved nothing.
            if (nodes_ >= budget_) return kInf;
        }
        int& learnt = learnt_[key];
        // With g = 3 and a smallest cut estimate of 9, the state is recorded with a bound of 6
        // more moves; kInf is stored when no estimate was cut below it.
        learnt = next < kInf ? std::max(learnt, next - g) : kInf;
        return next;
    }

    SolverMove Record(const Move& m) const {
        SolverMove r;
        r.fromBoard = IsBoard(m.from);
        r.from = r.fromBoard ? BoardIndex(m.from) : m.from;
        r.toBoard = IsBoard(m.to);
        r.to = r.toBoard ? BoardIndex(m.to) : m.to;
        r.modelID = kindID_[m.kind - 1];
        return r;
    }
};

// A plain replay of the rules on model ids, for checking lines and counting goods.
struct Table {
    std::vector<std::vector<int>> boxes;
    std::vector<bool> locked;
    std::vector<int> boards;

    explicit Table(const LevelDeal& deal) : boards(std::max(0, deal.boards), -1) {
        for (const auto& b : deal.boxes) {
            std::vector<int> box;
            for (int id : b)
                if (id != -1 && box.size() < 3) box.push_back(id);
            boxes.push_back(box);
            locked.push_back(Full(box));
        }
    }
    static bool Full(const std::vector<int>& b) { return b.size() == 3 && b[0] == b[1] && b[1] == b[2]; }

    // Checks the whole move before changing anything, so a refused one returns false with the
    // table as it was. Moves from board to board, onto the same box or out of a locked box are
    // refused.
    bool Play(const SolverMove& m) {
        if (m.fromBoard) {
            if (m.from < 0 || m.from >= static_cast<int>(boards.size()) || boards[m.from] != m.modelID)
                return false;
        } else {
            if (m.from < 0 || m.from >= static_cast<int>(boxes.size()) || locked[m.from]) return false;
            if (std::find(boxes[m.from].begin(), boxes[m.from].end(), m.modelID) == boxes[m.from].end())
                return false;
        }
        if (m.toBoard) {
            if (m.fromBoard || m.to < 0 || m.to >= static_cast<int>(boards.size()) || boards[m.to] != -1)
                return false;
        } else {
            if (m.to < 0 || m.to >= static_cast<int>(boxes.size()) || locked[m.to] || boxes[m.to].size() == 3)
                return false;
            if (!m.fromBoard && m.to == m.from) return false;
        }
        if (m.fromBoard) {
            boards[m.from] = -1;
        } else {
            auto& b = boxes[m.from];
            b.erase(std::find(b.begin(), b.end(), m.modelID));
        }
        if (m.toBoard) {
            boards[m.to] = m.modelID;
        } else {
            boxes[m.to].push_back(m.modelID);
            locked[m.to] = Full(boxes[m.to]);
        }
        return true;
    }
    bool Won() const {
        for (size_t k = 0; k < boxes.size(); ++k)
            if (!locked[k] && !boxes[k].empty()) return false;
        return std::all_of(boards.begin(), boards.end(), [](int b) { return b == -1; });
    }
    int GoodsInPlay() const {
        std::vector<int> ids;
        for (size_t k = 0; k < boxes.size(); ++k)
            if (!locked[k]) ids.insert(ids.end(), boxes[k].begin(), boxes[k].end());
        for (int b : boards)
            if (b != -1) ids.push_back(b);
        std::sort(ids.begin(), ids.end());
        return static_cast<int>(std::unique(ids.begin(), ids.end()) - ids.begin());
    }
};

}  // namespace

namespace {

// A quick line by chasing chains: every kind gets home boxes (where most of its copies already lie);
// a misplaced model goes straight home whenever its home has a free slot, taken first from a board,
// then from a full home box (whose freed slot lets the chain go on); when no such move is left, a
// stranger in a full home box is parked on a board (or in a free slot of a box nobody owns).
// `variant` changes the tie-breaks of the home choice.
std::optional<std::vector<SolverMove>> ChainLine(const LevelDeal& deal, int variant) {
    Table t(deal);
    const int nb = static_cast<int>(t.boxes.size());
    std::map<int, int> copies;  // kind -> copies in play
    for (int b = 0; b < nb; ++b)
        if (!t.locked[b])
            for (int id : t.boxes[b]) ++copies[id];
    for (int id : t.boards)
        if (id != -1) ++copies[id];
    struct Candidate {
        int count, kind, box, others;
    };
    std::vector<Candidate> cands;
    for (int b = 0; b < nb; ++b) {
        if (t.locked[b]) continue;
        std::map<int, int> in;
        for (int id : t.boxes[b]) ++in[id];
        for (auto [id, c] : in) cands.push_back({c, id, b, static_cast<int>(t.boxes[b].size()) - c});
    }
    // The largest piles choose first. At equal size, variant 0 keeps box order, 1 prefers boxes
    // with fewer other goods and 2 takes the highest box number.
    std::stable_sort(cands.begin(), cands.end(), [variant](const Candidate& x, const Candidate& y) {
        if (x.count != y.count) return x.count > y.count;
        if (variant == 1 && x.others != y.others) return x.others < y.others;
        if (variant == 2) return x.box > y.box;
        return false;
    });
    std::vector<int> owner(nb, -1);
    std::map<int, int> homesLeft;  // kind -> home boxes still to choose
    // One home for every three copies, rounded up: 3 copies give 1 home, 4 give 2.
    for (auto [id, c] : copies) homesLeft[id] = (c + 2) / 3;
    for (const Candidate& c : cands)
        if (owner[c.box] == -1 && homesLeft[c.kind] > 0) owner[c.box] = c.kind, --homesLeft[c.kind];
    for (auto& [id, left] : homesLeft)
        for (; left > 0; --left) {
            // A kind still short of a home gets the emptiest open box nobody owns; if none is
            // left, this variant gives up.
            int pick = -1;
            for (int b = 0; b < nb; ++b)
                if (!t.locked[b] && owner[b] == -1 &&
                    (pick == -1 || t.boxes[b].size() < t.boxes[pick].size()))
                    pick = b;
            if (pick == -1) return std::nullopt;
            owner[pick] = id;
        }

    std::vector<SolverMove> line;
    // Stops a line that moves models in circles. With 24 boxes and 2 boards the limit is 750
    // moves.
    const size_t limit = 10 * (static_cast<size_t>(nb) * 3 + t.boards.size()) + 10;
    auto misplaced = [&](int b, int id) { return owner[b] != id; };
    while (!t.Won()) {
        if (line.size() > limit) return std::nullopt;
        // Straight home.
        std::optional<SolverMove> best;
        int bestScore = INT_MAX;
        for (int h = 0; h < nb; ++h) {
            if (t.locked[h] || owner[h] == -1 || t.boxes[h].size() == 3) continue;
            const int kind = owner[h];
            for (size_t i = 0; i < t.boards.size(); ++i)
                if (t.boards[i] == kind && bestScore > 0)
                    best = SolverMove{true, static_cast<int>(i), false, h, kind}, bestScore = 0;
            for (int b = 0; b < nb; ++b) {
                if (b == h || t.locked[b] || !misplaced(b, kind)) continue;
                if (std::find(t.boxes[b].begin(), t.boxes[b].end(), kind) == t.boxes[b].end()) continue;
                const bool full = t.boxes[b].size() == 3;
                // Lower wins, and 0 is the board case above. A full box without an owner scores 2,
                // and a box that already has room scores 3, as taking from it unblocks nothing.
                const int score = owner[b] != -1 && full ? 1 : full ? 2 : 3;
                if (score < bestScore) best = SolverMove{false, b, false, h, kind}, bestScore = score;
            }
        }
        if (best) {
            t.Play(*best);
            line.push_back(*best);
            continue;
        }
        // Park a stranger of a full home box.
        int board = -1;
        for (size_t i = 0; i < t.boards.size(); ++i)
            if (t.boards[i] == -1) board = static_cast<int>(i);
        int spare = -1;  // a free slot in a box nobody owns
        for (int b = 0; b < nb && board == -1 && spare == -1; ++b)
            if (!t.locked[b] && owner[b] == -1 && t.boxes[b].size() < 3) spare = b;
        if (board == -1 && spare == -1) return std::nullopt;
        std::optional<SolverMove> park;
        for (int h = 0; h < nb && !park; ++h) {
            if (t.locked[h] || owner[h] == -1 || t.boxes[h].size() < 3) continue;
            for (int id : t.boxes[h])
                if (misplaced(h, id) && h != spare) {
                    park = board != -1 ? SolverMove{false, h, true, board, id}
                                       : SolverMove{false, h, false, spare, id};
                    break;
                }
        }
        if (!park) return std::nullopt;
        t.Play(*park);
        line.push_back(*park);
    }
    return line;
}

}  // namespace

SolverResult SolveDeal(const LevelDeal& deal, SolverOptions options) {
    std::optional<std::vector<SolverMove>> chain;
    for (int variant = 0; variant < 3; ++variant) {
        auto l = ChainLine(deal, variant);
        // Only a line that wins when replayed from the start is kept; at equal length the earlier
        // variant stays.
        if (l && LineWins(deal, *l) && (!chain || l->size() < chain->size())) chain = std::move(l);
    }
    int boxesInPlay = 0;
    for (const auto& b : deal.boxes) boxesInPlay += b.empty() ? 0 : 1;
    // Above searchBoxes a known line is accepted without searching; without a chain the budget
    // stays, as the search is then the only way to a line.
    if (chain && boxesInPlay > options.searchBoxes) options.nodeBudget = 0;
    Search search(deal, options);
    const int root = search.RootBound();
    // No line can be shorter than the root bound, so a chain of 12 moves against a bound of 12 is
    // returned without a search.
    if (chain && static_cast<int>(chain->size()) <= root) {
        SolverResult r;
        r.solved = r.optimal = true;
        r.moves = r.lowerBound = static_cast<int>(chain->size());
        r.line = std::move(*chain);
        return r;
    }
    SolverResult r;
    // The chain's length is the limit, so that only a strictly shorter line is looked for.
    search.Run(chain ? static_cast<int>(chain->size()) : 1 << 20, r);
    if (r.solved) return r;
    if (chain) {
        r.solved = true;
        r.moves = static_cast<int>(chain->size());
        // The search may have ruled out every shorter line without finding one: with a chain of 20
        // moves and a proven bound of 20, the chain has the fewest moves.
        r.optimal = r.lowerBound >= r.moves;
        r.lowerBound = std::min(r.lowerBound, r.moves);
        r.line = std::move(*chain);
    }
    r.exhausted = !r.optimal;
    return r;
}

TurnCount CountTurns(const std::vector<SolverMove>& line, const std::vector<double>& boxYaw) {
    TurnCount t;
    double heading = 0;
    auto tap = [&](int box) {
        if (box < 0 || box >= static_cast<int>(boxYaw.size())) return;
        double rel = std::fmod(boxYaw[box] + heading, 360.0);
        if (rel > 180) rel -= 360;
        if (rel <= -180) rel += 360;
        if (std::fabs(rel) <= kFacingDegrees) return;
        // The cabinet turns by exactly what brings the box to the front, and later boxes are
        // measured from there. Boxes at 90 and then 180, if 90 is beyond kFacingDegrees, make 2
        // turns and 180 degrees in total.
        heading -= rel;
        ++t.turns;
        t.degrees += std::fabs(rel);
    };
    for (const SolverMove& m : line) {
        if (!m.fromBoard) tap(m.from);
        if (!m.toBoard) tap(m.to);
    }
    return t;
}

std::vector<int> GoodsInPlayPerMove(const LevelDeal& deal, const std::vector<SolverMove>& line) {
    Table table(deal);
    std::vector<int> out;
    for (const SolverMove& m : line) {
        // Counted before the move is played, as that is what the player chooses from; an illegal
        // move ends the list after its own count.
        out.push_back(table.GoodsInPlay());
        if (!table.Play(m)) break;
    }
    return out;
}

bool LineWins(const LevelDeal& deal, const std::vector<SolverMove>& line) {
    Table table(deal);
    for (const SolverMove& m : line)
        if (!table.Play(m)) return false;
    return table.Won();
}
