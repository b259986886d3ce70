// The level builder: level choice past the table, cabinet and box numbering, camera, the three fill
// rules with their exchanges, the board row, leftover boards and the win test.
#include <algorithm>
#include <map>
#include <set>

#include "tests/game/gameplay/gameplay_fixture.h"

using ::testing::ElementsAre;

namespace {

// The seeded pair-swap on a plain array: box k seeded with three copies of seeds[k] (-1 past the list).
std::vector<int> SeedAndSwap(int boxes, const std::vector<int>& seeds) {
    // Slots lie box after box, three to a box, so box k owns arr[3k] to arr[3k+2]. All cells start
    // at -1, so a box past the end of the seeds is empty until a swap hands it something.
    std::vector<int> list(boxes), arr(3 * boxes, -1);
    for (int k = 0; k < boxes; ++k) {
        list[k] = k;
        if (k < static_cast<int>(seeds.size())) arr[3 * k] = arr[3 * k + 1] = arr[3 * k + 2] = seeds[k];
    }
    // Slots 2 and 1 each get an exchange pass of their own. No pass runs for slot 0, so each box
    // keeps its seed there, which the tests below rely on.
    TM_Game::SwapBetweenBoxes(arr, list, 2);
    TM_Game::SwapBetweenBoxes(arr, list, 1);
    return arr;
}

// Reads every third entry from the given slot: slot 1 of two boxes is indexes 1 and 4. The
// multiset ignores order but keeps duplicates, so a lost or doubled id shows up in a comparison.
std::multiset<int> Column(const std::vector<int>& arr, int slot) {
    std::multiset<int> c;
    for (size_t i = slot; i < arr.size(); i += 3) c.insert(arr[i]);
    return c;
}

}  // namespace

// Gives every box an id of its own, 100 + k, so an id found in a box tells which box it was seeded
// in. Any copy still at home in slot 1 or 2 is then a failed exchange.
TEST(SwapBetweenBoxes, KeepsSlotZeroAndEverySlotsIdsAndLeavesNoBoxOfOneKind) {
    for (int boxes = 2; boxes <= 9; ++boxes)
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(testing::Message() << boxes << " boxes, seed " << seed);
            // Seeding the shared generator makes a failing run repeatable from the seed named in
            // the trace.
            eng::random().seed(seed);
            std::vector<int> seeds;
            for (int k = 0; k < boxes; ++k) seeds.push_back(100 + k);
            const std::vector<int> arr = SeedAndSwap(boxes, seeds);
            for (int k = 0; k < boxes; ++k) {
                EXPECT_EQ(arr[3 * k], seeds[k]);
                // Odd counts too: the unpaired box trades with the last paired one for each slot.
                EXPECT_NE(arr[3 * k + 2], seeds[k]);
                EXPECT_NE(arr[3 * k + 1], seeds[k]);
            }
            // A swap may carry an id to another box but not to another slot, so each of the three
            // columns must still hold every seed exactly once.
            for (int s = 0; s < 3; ++s)
                EXPECT_EQ(Column(arr, s), std::multiset<int>(seeds.begin(), seeds.end()));
        }
}

// A lone box has no partner to trade with, so its three copies stay together. With no boxes the
// swaps get empty lists and must leave them empty.
TEST(SwapBetweenBoxes, LoneBoxKeepsItsSeed) {
    EXPECT_THAT(SeedAndSwap(1, {4}), ElementsAre(4, 4, 4));
    EXPECT_TRUE(SeedAndSwap(0, {}).empty());
}

// The shuffle works in place and also hands back the list: the first checks read the result, the
// last one reads the argument itself.
TEST(OnRandomList, ShortListsStayAndLongOnesKeepTheirEntries) {
    std::vector<int> none, one{3};
    EXPECT_TRUE(TM_Game::OnRandomList(none).empty());
    EXPECT_THAT(TM_Game::OnRandomList(one), ElementsAre(3));
    std::vector<int> list{1, 2, 3, 4, 5, 6, 7};
    TM_Game::OnRandomList(list);
    // Only the contents are compared, not the order, because a shuffle may by chance leave entries
    // where they were.
    EXPECT_EQ(std::multiset<int>(list.begin(), list.end()), (std::multiset<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(ChooseLevelNumber, PastTheTableNeverRepeatsAndStaysInThreeToNMinusOne) {
    eng::ContextScope context;  // a run of its own: no random level picked yet
    eng::random().seed(3);
    EXPECT_EQ(TM_Game::ChooseLevelNumber(12, 36), 12);
    EXPECT_EQ(StaticData::lastRandomLevel, -1) << "levels inside the table draw nothing";
    // No pick can be -1, so the first pass cannot fail the repeat check.
    int previous = -1;
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
        const int level = TM_Game::ChooseLevelNumber(37 + i % 5, 36);
        EXPECT_GE(level, 3);
        EXPECT_LE(level, 35);
        EXPECT_NE(level, previous);
        EXPECT_EQ(StaticData::lastRandomLevel, level);
        previous = level;
        seen.insert(level);
    }
    // Levels 3 to 35 are 33 numbers, and 400 draws from the fixed seed must reach each of them.
    EXPECT_EQ(seen.size(), 33u);
    // Small tables: too few layouts in [3, n) to avoid a repeat; the pick still ends.
    const std::pair<int, int> small[] = {{5, 4}, {9, 3}, {3, 2}, {2, 1}};
    // With n = 4 the range holds only level 3, so 3 is expected. With n of 3, 2 or 1 the range is
    // empty and n itself comes back.
    for (auto [r, n] : small) {
        // On the second pass the only possible answer is already the last one picked, so a redraw
        // loop without an end would hang here.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(TM_Game::ChooseLevelNumber(r, n), n >= 4 ? 3 : n) << "r " << r << " n " << n;
    }
}

// The view grows only when height is more than twice the width: 2400 by 1080 turns 50 into about
// 55.6, while 1920 by 1080 leaves it at 50.
TEST(ViewForScreen, TallScreensWidenInProportion) {
    EXPECT_FLOAT_EQ(TM_Game::ViewForScreen(50, 1080, 2400), 50.0f * 2400 * 0.5f / 1080);
    EXPECT_FLOAT_EQ(TM_Game::ViewForScreen(50, 1080, 1920), 50);
    EXPECT_FLOAT_EQ(TM_Game::ViewForScreen(50, 1000, 2000), 50) << "exactly 2:1 is not taller";
}

// Builds whole levels from small made-up level tables and reads back the boxes, boards and
// recorded calls.
class LevelBuild : public GameplayTest {
protected:
    // Replaces the level table with one level built from the given fields (others from level 2).
    void OneLevel(int type, int cabinet, const std::string& ids, int boards = 2, int level = 2) {
        // Copied once, on the first call, because the lines below overwrite the table it comes
        // from. Later calls still start from the same fields.
        static const LevelData shipped = *UI_Config::GetLevelData(2);
        LevelData d = shipped;
        d.level = level, d.type = type, d.cabinetID = cabinet, d.modelIDs = ids, d.boardNum = boards;
        // Level 1 gives a table of one entry. Any other level gives two copies, the first
        // renumbered 1 and the last given the asked number, so level 2 yields entries 1 and 2.
        UI_Config::levelConfig.levels = {d};
        if (level != 1) UI_Config::levelConfig.levels.insert(UI_Config::levelConfig.levels.begin(), d);
        UI_Config::levelConfig.levels.front().level = 1;
        UI_Config::levelConfig.levels.back().level = level;
    }
    std::vector<TM_Box*> Boxes() {
        std::vector<TM_Box*> out;
        for (int k = 0; k < static_cast<int>(game->boxList.size()); ++k) out.push_back(game->BoxAt(k));
        return out;
    }
    // Empty slots are left out, so the size is the number of models in the boxes. Models parked on
    // boards are not counted.
    std::multiset<int> AllModels() {
        std::multiset<int> ids;
        for (TM_Box* b : Boxes())
            for (int id : Slots(*b))
                if (id != -1) ids.insert(id);
        return ids;
    }
    // Models always occupy a box's lowest slots.
    void ExpectPacked() {
        // Compares neighbouring slots: 5, -1, -1 passes, while -1, -1, 5 fails at the last slot
        // because the one below it is empty.
        for (TM_Box* b : Boxes()) {
            const std::vector<int> s = Slots(*b);
            for (int i = 1; i < 3; ++i)
                if (s[i] != -1) {
                    EXPECT_NE(s[i - 1], -1) << "box " << b->boxID;
                }
        }
    }
};

TEST_F(LevelBuild, CabinetLayersStackFromTheTopAndNumberTheirBoxes) {
    OneLevel(0, 4, "1/2/3");  // three layers of four
    game->OnCreateLevel(2);
    ASSERT_EQ(game->boxList.size(), 12u);
    // The integer division k / 4 gives the layer, so boxes 0 to 3 sit at y 1.5, boxes 4 to 7 at 0
    // and boxes 8 to 11 at -1.5.
    for (int k = 0; k < 12; ++k) {
        TM_Box* box = game->BoxAt(k);
        EXPECT_EQ(box->boxID, k);
        const float layerY = box->transform().parent()->local_position().y;
        EXPECT_FLOAT_EQ(layerY, 1.5f * (k / 4 == 0 ? 1 : k / 4 == 1 ? 0 : -1)) << k;
    }
    EXPECT_EQ(game->levelTime, game->levelData->levelTime);
    EXPECT_FLOAT_EQ(game->boxSpacing_Y, 1.5f);
}

TEST_F(LevelBuild, CameraTakesTheCabinetsViewWidenedOnTallScreens) {
    eng::screen() = eng::Screen{1080, 2400};
    // The odd x of 0.5 must survive the build, while both nines must be replaced by the cabinet's
    // values.
    camera->transform().set_position({0.5f, 9, 9});
    OneLevel(0, 2, "1/2");
    game->OnCreateLevel(2);
    const CabinetData* c = UI_Config::GetCabinetData(2);
    EXPECT_FLOAT_EQ(camera->field_of_view, static_cast<float>(c->cameraSize) * 2400 * 0.5f / 1080);
    EXPECT_FLOAT_EQ(game->viewSpacingAt1080, camera->field_of_view);
    EXPECT_EQ(camera->transform().position(),
              eng::vec3(0.5f, static_cast<float>(c->cameraY), static_cast<float>(c->cameraDistance)));
}

// Boxes 4 and 5 get no seed, so 12 models share 18 slots. The swaps may move models into those two
// boxes, but the first four keep their own id in slot 0.
TEST_F(LevelBuild, SeededFillWithFewerIdsThanBoxes) {
    OneLevel(0, 2, "1/2/3/4");  // six boxes
    game->OnCreateLevel(2);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 6u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Slots(*boxes[k])[0], k + 1);
    EXPECT_EQ(AllModels(), (std::multiset<int>{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}));
    EXPECT_EQ(game->modelIDList, (std::vector<int>{1, 2, 3, 4}));
    ExpectPacked();
    EXPECT_FALSE(game->isFirst);
}

// Three boxes take only 5, 6 and 7; ids 8 and 9 never appear. The swaps must also break up every
// seeded triple, or a box would start complete.
TEST_F(LevelBuild, SeededFillIgnoresIdsBeyondTheBoxes) {
    OneLevel(0, 1, "5/6/7/8/9");  // three boxes: an odd count
    game->OnCreateLevel(2);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(AllModels(), (std::multiset<int>{5, 5, 5, 6, 6, 6, 7, 7, 7}));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(Slots(*boxes[k])[0], 5 + k);
        EXPECT_FALSE(boxes[k]->isComplete);
    }
    EXPECT_TRUE(calls.empty()) << "no box completes at build time";
}

// All boxes are seeded with the same id, so swapping changes nothing and each box still holds
// three of a kind.
TEST_F(LevelBuild, RepeatedIdCanCompleteABoxAtBuildTimeWithItsEffects) {
    OneLevel(0, 1, "5/5/5");
    game->OnCreateLevel(2);
    for (TM_Box* b : Boxes()) EXPECT_TRUE(b->isComplete);
    // Three boxes of three models give nine gold calls, one per model, and one win call per box.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "gold"), 9);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "win"), 3);
    EXPECT_EQ(TakeSounds(), (std::vector<std::string>{"success", "success", "success"}));
}

// The list is read three entries to a box. The last box gets -1/6/1, where the empty entry is
// skipped, so 6 lands in slot 0 and 1 in slot 1.
TEST_F(LevelBuild, ExplicitFillOnlyOnLevelOneAndSlidesPastEmptyEntries) {
    OneLevel(1, 1, "1/1/6/-1/-1/-1/-1/6/1", 2, 1);
    game->OnCreateLevel(1);
    const auto boxes = Boxes();
    EXPECT_THAT(Slots(*boxes[0]), ElementsAre(1, 1, 6));
    EXPECT_THAT(Slots(*boxes[1]), ElementsAre(-1, -1, -1));
    EXPECT_THAT(Slots(*boxes[2]), ElementsAre(6, 1, -1));
    EXPECT_TRUE(TakeSounds().empty()) << "no put-down sound while building";

    OneLevel(1, 1, "1/1/6/-1/-1/-1/-1/6/1", 2, 2);  // type 1 elsewhere creates nothing
    game->OnCreateLevel(2);
    EXPECT_TRUE(AllModels().empty());
}

// The list ends inside the first box, and its last entry is not a number. That slot and both other
// boxes stay empty.
TEST_F(LevelBuild, ExplicitListShorterThanTheCabinetLeavesTheRestEmpty) {
    OneLevel(1, 1, "2/2/x", 2, 1);
    game->OnCreateLevel(1);
    EXPECT_THAT(Slots(*Boxes()[0]), ElementsAre(2, 2, -1));
    EXPECT_EQ(AllModels().size(), 2u);
}

// Six boxes need six different ids, more than either usable type has, so the fill must run through
// one type and go on to the other.
TEST_F(LevelBuild, RandomFillSkipsTypeZeroAndUsesUpOneTypeBeforeTheNext) {
    // Five models of type 1, four of type 2, two of type 0, on six boxes.
    auto& models = UI_Config::modelConfig.model;
    for (size_t i = 0; i < models.size(); ++i)
        models[i].type = i < 5 ? "1" : i < 9 ? "2" : i < 11 ? "0" : "7";
    models.resize(11);
    OneLevel(10, 2, "");
    game->OnCreateLevel(2);
    const std::multiset<int> all = AllModels();
    EXPECT_EQ(all.size(), 18u);
    for (int id : all) EXPECT_LE(id, 9) << "type 0 never appears";
    std::set<int> distinct(game->modelIDList.begin(), game->modelIDList.end());
    EXPECT_EQ(distinct.size(), 6u);
    // Starting with type 1 uses its five ids and one of type 2; starting with type 2 uses its four
    // and two of type 1. Any other count means the types were mixed.
    const int fromType1 =
        std::count_if(game->modelIDList.begin(), game->modelIDList.end(), [](int id) { return id <= 5; });
    EXPECT_TRUE(fromType1 == 5 || fromType1 == 2) << "one type is used up before the next starts";
    for (int k = 0; k < 6; ++k) EXPECT_EQ(Slots(*Boxes()[k])[0], game->modelIDList[k]);
}

// Four usable ids with three copies each make 12 models for the 18 slots of six boxes.
TEST_F(LevelBuild, RandomFillWithFewerIdsThanBoxesLeavesSurplusBoxesToTheSwaps) {
    auto& models = UI_Config::modelConfig.model;
    for (size_t i = 0; i < models.size(); ++i) models[i].type = i < 4 ? "3" : "0";
    OneLevel(10, 2, "");
    game->OnCreateLevel(2);
    EXPECT_EQ(game->modelIDList.size(), 4u);
    EXPECT_EQ(AllModels().size(), 12u);
    ExpectPacked();
}

// The first build makes four boards and the second needs three, so the fourth is left over with a
// model still parked on it.
TEST_F(LevelBuild, BoardsAreCentredAndLeftoversAreEmptied) {
    OneLevel(0, 1, "1/2/3", 4);
    game->OnCreateLevel(2);
    ASSERT_EQ(game->Boards().size(), 4u);
    TM_Board* last = game->Boards()[3];
    TM_Model* parked = MakeModel(9);
    ASSERT_TRUE(last->AddModelToBoard(parked));

    OneLevel(0, 1, "1/2/3", 3);
    game->OnCreateLevel(2);
    const auto boards = game->Boards();
    ASSERT_EQ(boards.size(), 3u);
    const float w = game->boardWidth;
    const float xs[] = {-w, 0, w};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(boards[i]->BoardID, i);
        EXPECT_NEAR(boards[i]->transform().local_position().x, xs[i], 1e-5);
    }
    EXPECT_FALSE(last->game_object()->active_self());
    EXPECT_FALSE(last->isComplete) << "a board the level does not use cannot block its win";
    EXPECT_TRUE(parked->is_destroyed());
}

// The boxes start as two 1s, nothing, and a single 1. Moving that single model by way of a board
// into the first box passes through each state that must block the win.
TEST_F(LevelBuild, WinTestNeedsFreeBoardsAndOnlyCompleteOrEmptyBoxes) {
    OneLevel(1, 1, "1/1/-1/-1/-1/-1/1/-1/-1", 2, 1);
    game->OnCreateLevel(1);
    EXPECT_FALSE(game->IsAllComplete());
    TM_Box* b0 = game->BoxAt(0);
    TM_Box* b2 = game->BoxAt(2);
    TM_Model* m = b2->RemoveModelFromBox(b2->ModelAt(0));
    ASSERT_TRUE(game->Boards()[1]->AddModelToBoard(m));
    EXPECT_FALSE(game->IsAllComplete()) << "a parked model blocks the win";
    game->Boards()[1]->RemoveModelFromBoard(m);
    // Cleared so that only the calls made by completing the box are compared below.
    calls.clear();
    ASSERT_TRUE(b0->AddModelToBox(m));
    EXPECT_TRUE(game->IsAllComplete());
    EXPECT_THAT(calls, ElementsAre("gold", "gold", "gold", "win"));
}

// A normal level is built first, so the null pointers at the end show that the failed build
// cleared the old level's data.
TEST_F(LevelBuild, MissingLevelBuildsNothing) {
    OneLevel(0, 1, "1/2/3");
    game->OnCreateLevel(2);
    ASSERT_FALSE(game->boxList.empty());
    UI_Config::levelConfig.levels.clear();
    game->OnCreateLevel(1);
    EXPECT_EQ(game->levelData, nullptr);
    EXPECT_EQ(game->cabinetData, nullptr);
}
