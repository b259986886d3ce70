// Boxes and boards: slot bookkeeping, refusals, completion and its effects, the wave, lifting, parking,
// shadows, top-slot colours, checked slot access and the closeness measure.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/check.h"
#include "engine/core/log.h"
#include "engine/fx/particles.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/gameplay/booster_effects.h"
#include "tests/game/gameplay/gameplay_fixture.h"

using eng::HapticPattern;
using ::testing::ElementsAre;

// A drop goes to the lowest free slot and a removal shifts nothing. Taking the model from slot 1
// leaves 1, -1, 3, so the next model lands in slot 1 between the two that stayed.
TEST_F(GameplayTest, HoleLeftByARemovalIsFilledBeforeLaterSlots) {
    TM_Box* box = MakeBox();
    ASSERT_TRUE(box->AddModelToBox(MakeModel(1)));
    ASSERT_TRUE(box->AddModelToBox(MakeModel(2)));
    ASSERT_TRUE(box->AddModelToBox(MakeModel(3)));
    TM_Model* middle = box->ModelAt(1);
    EXPECT_EQ(box->RemoveModelFromBox(middle), middle);
    EXPECT_THAT(Slots(*box), ElementsAre(1, -1, 3));
    ASSERT_TRUE(box->AddModelToBox(MakeModel(4)));
    EXPECT_THAT(Slots(*box), ElementsAre(1, 4, 3));
}

// A refusal must be invisible to the caller: the held model keeps its state, position and parent,
// and no sound, haptic or play-panel call comes out. Both reasons for refusing are covered, no
// free slot and a finished match.
TEST_F(GameplayTest, RefusedDropsChangeNothing) {
    // A full box of mixed ids stays open and refuses; a complete box refuses too.
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "complete box" : "full mixed box");
        TM_Box* box = MakeBox();
        // The third id alone decides the case: 5, 5, 6 fills the box but leaves it open, while 5,
        // 5, 5 completes it.
        for (int id : {5, 5, complete ? 5 : 6}) ASSERT_TRUE(box->AddModelToBox(MakeModel(id)));
        EXPECT_EQ(box->isComplete, complete);
        // The three fills leave their own sounds, haptics and calls behind. They are dropped here
        // so that the empty checks below see only the refused drop.
        TakeSounds(), TakeHaptics(), calls.clear();
        TM_Model* held = MakeModel(7);
        held->modelState = ModelState::Selected;
        const eng::vec3 where = held->transform().position();
        EXPECT_FALSE(box->AddModelToBox(held));
        EXPECT_EQ(held->modelState, ModelState::Selected);
        EXPECT_EQ(held->transform().position(), where);
        EXPECT_EQ(held->transform().parent(), nullptr);
        EXPECT_TRUE(TakeSounds().empty());
        EXPECT_TRUE(TakeHaptics().empty());
        EXPECT_TRUE(calls.empty());
    }
}

TEST_F(GameplayTest, ThreeEqualIdsCompleteTheBoxWithEveryEffect) {
    // While the builder fills, only the put-down sound is left out; a completion looks the same.
    for (bool building : {false, true}) {
        SCOPED_TRACE(building ? "while building" : "in play");
        game->isFirst = building;
        // The box stands off the camera's axis, so a gold fly-in starting at the centre of the
        // screen instead of at the box would fail the position check.
        TM_Box* box = MakeBox({1, 0.5f, 0});
        // The records outlive a pass of the loop. Without this, the second pass would still hold
        // the three golds and the win of the first.
        calls.clear(), goldStarts.clear(), TakeSounds(), TakeHaptics();
        ASSERT_TRUE(box->AddModelToBox(MakeModel(9)));
        ASSERT_TRUE(box->AddModelToBox(MakeModel(9)));
        const std::vector<std::string> putDowns =
            building ? std::vector<std::string>{} : std::vector<std::string>{"putdown", "putdown"};
        EXPECT_EQ(TakeSounds(), putDowns);
        EXPECT_THAT(TakeHaptics(), ElementsAre(HapticPattern::LightImpact, HapticPattern::LightImpact));
        EXPECT_TRUE(calls.empty());

        // The third equal id completes the box inside this very call, with no frame run in
        // between. The success sound takes the place of the put-down sound, there is still just
        // one haptic, and one gold is asked for per model before the single win.
        ASSERT_TRUE(box->AddModelToBox(MakeModel(9)));
        EXPECT_TRUE(box->isComplete);
        for (int s = 0; s < 3; ++s) EXPECT_EQ(box->ModelAt(s)->modelState, ModelState::Complete);
        EXPECT_THAT(TakeSounds(), ElementsAre("success"));
        EXPECT_THAT(TakeHaptics(), ElementsAre(HapticPattern::LightImpact));
        EXPECT_THAT(calls, ElementsAre("gold", "gold", "gold", "win"));
        // Each gold starts at the box's own position projected to the screen, not at its model's
        // slot, so the three starts coincide. Their depth is flattened to 0.
        const eng::vec3 expected = camera->world_to_screen(box->transform().position());
        for (const eng::vec3& p : goldStarts) {
            EXPECT_NEAR(p.x, expected.x, 1e-3);
            EXPECT_NEAR(p.y, expected.y, 1e-3);
            EXPECT_EQ(p.z, 0);
        }
        EXPECT_EQ(box->MostSimpleModelInBox(), 3);
    }
}

TEST_F(GameplayTest, ACompleteBoxStaysMarkedDoneAndSparksOnceUntilItIsReset) {
    eng::GameObject* canvas = eng::GameObject::create("Canvas");
    canvas->add_component<eng::Canvas>();
    eng::GameObject* fx = eng::GameObject::create("Fx", canvas);
    fx->add_component<eng::RectTransform>()->set_anchors(eng::vec2(0), eng::vec2(1));
    auto* layer = fx->add_component<eng::ParticleLayer>();
    layer->channel = "play";
    Frames(1);
    // Looks for the mark among the box's direct children only and reads its own active flag. A
    // template without the mark adds a failure, so the false returned then cannot pass for a
    // hidden mark.
    auto done = [](TM_Box* box) {
        for (int i = 0; i < box->transform().child_count(); ++i)
            if (eng::GameObject* c = box->transform().child(i)->game_object(); c->name() == "Done")
                return c->active_self();
        ADD_FAILURE() << "the box template has no Done mark";
        return false;
    };
    // A box that is full but mixed must show neither the mark nor any sparks, which proves that
    // both come from completion and not from the last slot being filled.
    TM_Box* mixed = MakeBox();
    for (int id : {4, 4, 5}) ASSERT_TRUE(mixed->AddModelToBox(MakeModel(id)));
    EXPECT_FALSE(done(mixed));
    EXPECT_EQ(layer->pool().size(), 0);

    TM_Box* box = MakeBox({1, 0.5f, 0});
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(box->AddModelToBox(MakeModel(9)));
    EXPECT_TRUE(done(box));
    // Counted before any frame runs, so the sparks have to be emitted by the completing drop
    // itself.
    const int sparks = layer->pool().size();
    EXPECT_GT(sparks, 0);
    Run(3);
    EXPECT_TRUE(done(box)) << "still marked after the sparks and the wave";
    EXPECT_EQ(layer->pool().size(), 0);
    box->Init(0);  // the next level
    EXPECT_FALSE(done(box));
}

TEST_F(GameplayTest, WaveRunsOnSlotsZeroTwoOneAndReturns) {
    TM_Box* box = MakeBox();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(box->AddModelToBox(MakeModel(12)));
    // The depth at which each model rests is its slot's z plus the model's own z offset. The wave
    // is detected as a departure from this value.
    std::vector<float> rest;
    for (int s = 0; s < 3; ++s) rest.push_back(box->SlotLocalPosition(s).z + box->ModelAt(s)->offset.z);
    // Lists the slots whose model is more than 0.001 off its resting depth. The list is in slot
    // order, not in the order they left, so slot 2 joining slot 0 reads as 0, 2 and slot 1 joining
    // last reads as 0, 1, 2.
    auto moved = [&] {
        std::vector<int> m;
        for (int s = 0; s < 3; ++s)
            if (std::abs(box->ModelAt(s)->transform().local_position().z - rest[s]) > 1e-3f) m.push_back(s);
        return m;
    };
    // Slide in (moveAnimTime), then slot 0 leaves first, slot 2 a waitTime later, slot 1 after that.
    std::vector<std::vector<int>> seen;
    for (int f = 0; f < 60; ++f) {
        Frames(1);
        // Only changes are stored, so a state that lasts many frames takes one entry and the
        // checks below don't depend on exact timings.
        if (auto m = moved(); seen.empty() || seen.back() != m) seen.push_back(m);
    }
    // Guards the indexing below. Entry 0 is whatever the first frame shows before the wave, so the
    // checks start at entry 1.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_THAT(seen[1], ElementsAre(0));
    EXPECT_THAT(seen[2], ElementsAre(0, 2));
    EXPECT_THAT(seen[3], ElementsAre(0, 1, 2));
    EXPECT_TRUE(moved().empty()) << "every model is back at its resting depth";
}

TEST_F(GameplayTest, LiftingTakesTheModelOutAndRemovingAStrangerDoesNothing) {
    TM_Box* box = MakeBox();
    ASSERT_TRUE(box->AddModelToBox(MakeModel(3)));
    ASSERT_TRUE(box->AddModelToBox(MakeModel(4)));
    Run(0.5);
    TakeSounds(), TakeHaptics();

    TM_Model* stranger = MakeModel(8);
    // The argument comes back even when the box doesn't hold it, so the return value alone can't
    // tell a caller that something was removed. The untouched slots and the silence show it.
    EXPECT_EQ(box->RemoveModelFromBox(stranger), stranger);
    EXPECT_THAT(Slots(*box), ElementsAre(3, 4, -1));
    EXPECT_TRUE(TakeSounds().empty());

    TM_Model* m = box->ModelAt(1);
    EXPECT_EQ(box->RemoveModelFromBox(m), m);
    EXPECT_THAT(Slots(*box), ElementsAre(3, -1, -1));
    EXPECT_EQ(m->modelState, ModelState::Selected);
    EXPECT_THAT(TakeSounds(), ElementsAre("pickup"));
    EXPECT_THAT(TakeHaptics(), ElementsAre(HapticPattern::LightImpact));
    Run(0.5);
    // The lift is measured from the model's resting place: it ends at startPos.z plus
    // removeAnimZBox.
    EXPECT_NEAR(m->transform().local_position().z, m->startPos.z + StaticData::removeAnimZBox, 1e-4);
    auto* part = m->SkinModelObjs[0]->get_component<eng::MeshRenderer>();
    EXPECT_EQ(part->material.get_float("_Outline"), game->outlineWidth);
    // Held, it spins; put back, it turns back to its resting rotation.
    const eng::quat before = m->transform().local_rotation();
    Frames(3);
    // The dot product of two equal unit quaternions is 1, so a value away from 1 after three
    // frames means the model has turned.
    EXPECT_GT(std::abs(glm::dot(before, m->transform().local_rotation()) - 1), 1e-6f);
    ASSERT_TRUE(box->AddModelToBox(m));
    // The outline goes at once with the drop; no frame has run since the model was added.
    EXPECT_EQ(part->material.get_float("_Outline"), 0);
    Run(0.5);
    // A quaternion and its negative are the same rotation, so the absolute value is compared with
    // 1.
    EXPECT_NEAR(std::abs(glm::dot(m->transform().local_rotation(), eng::euler_to_quat(m->rotate))), 1, 1e-4);
}

TEST_F(GameplayTest, BoardParksOneModelWithoutShadowAndFreesWhenTaken) {
    TM_Board* board = MakeBoard();
    TM_Box* box = MakeBox();
    TM_Model* m = MakeModel(21);
    // The model passes through a box first, so it reaches the board in the Selected state with the
    // pickup already played, as a lifted one would.
    ASSERT_TRUE(box->AddModelToBox(m));
    ASSERT_TRUE(box->RemoveModelFromBox(m));
    TakeSounds(), TakeHaptics();

    ASSERT_TRUE(board->AddModelToBoard(m));
    // On a board this flag means that its one place is taken. It goes back to false when the model
    // leaves, and the model refused meanwhile is then accepted.
    EXPECT_TRUE(board->isComplete);
    EXPECT_EQ(m->modelState, ModelState::OnBoard);
    EXPECT_EQ(m->parent_Tra.get(), board->game_object());
    EXPECT_TRUE(TakeSounds().empty()) << "parking is silent";
    EXPECT_THAT(TakeHaptics(), ElementsAre(HapticPattern::LightImpact));
    // Parked, it is lit as in a box: no shadow cast and none received.
    for (auto& r : m->meshs) EXPECT_FALSE(r->cast_shadows || r->receive_shadows);

    TM_Model* other = MakeModel(22);
    EXPECT_FALSE(board->AddModelToBoard(other));
    EXPECT_EQ(board->ModelAt(0), m);

    EXPECT_EQ(board->RemoveModelFromBoard(m), m);
    EXPECT_FALSE(board->isComplete);
    EXPECT_EQ(m->modelState, ModelState::Selected);
    EXPECT_THAT(TakeSounds(), ElementsAre("pickup"));
    Run(0.5);
    // Taken from a board, the model ends at a fixed local position, unlike the lift from a box,
    // which adds a height to startPos.
    EXPECT_EQ(m->transform().local_position(), StaticData::removeAnimBoard);
    EXPECT_TRUE(board->AddModelToBoard(other));

    ASSERT_TRUE(box->AddModelToBox(m));
    // Dropping into a box turns both shadow flags on again for each mesh, undoing what parking
    // did.
    for (auto& r : m->meshs) EXPECT_TRUE(r->cast_shadows && r->receive_shadows);
}

// A slot outside a box or a board is a caller's mistake: it is logged as a failed check and reads as a
// free slot, and a write to it changes nothing.
TEST_F(GameplayTest, SlotsOutsideABoxOrBoardAreLoggedAndReadAsFree) {
    TM_Box* box = MakeBox();
    TM_Board* board = MakeBoard();
    // Ids 1, 2 and 3 fill the box without completing it, so it stays an ordinary full box for the
    // slot checks.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(box->AddModelToBox(MakeModel(i + 1)));
    ASSERT_TRUE(board->AddModelToBoard(MakeModel(7)));
    std::vector<std::string> lines;
    // The sink captures the local vector by reference, so the old one must be put back before this
    // test can return. That is why the swap ends ahead of the first ASSERT below.
    const eng::LogSink old = eng::set_log_sink([&](eng::LogLevel level, std::string_view text) {
        if (level == eng::LogLevel::Error) lines.emplace_back(text);
    });
    const int before = eng::check_failures();
    EXPECT_EQ(box->ModelAt(3), nullptr);
    EXPECT_EQ(box->ModelAt(-1), nullptr);
    EXPECT_EQ(box->SlotLocalPosition(3), eng::vec3(0));
    EXPECT_EQ(board->ModelAt(1), nullptr);
    box->boxModels.set(3, MakeModel(9));
    eng::set_log_sink(old);

    // The counter keeps running, so only the difference counts: two box reads, one slot position,
    // one board read and one write make 5.
    EXPECT_EQ(eng::check_failures() - before, 5);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].find("contains(slot)"), std::string::npos) << lines[0];
    EXPECT_EQ(box->ModelNumberInBox(), 3);
    EXPECT_NE(box->ModelAt(2), nullptr);
    EXPECT_NE(board->ModelAt(0), nullptr);
}

// The result is the largest number of equal ids in the box, wherever they sit: 5, -1, 5 gives 2.
// Free slots don't count as equal to each other, and an empty box gives 1, not 0.
TEST_F(GameplayTest, MostSimpleModelInBox) {
    struct Case {
        std::vector<int> slots;  // -1 = empty
        int expected;
    };
    const Case cases[] = {
        {{5, 5, -1}, 2}, {{5, 6, -1}, 1}, {{-1, -1, -1}, 1}, {{-1, 5, 5}, 2},
        {{5, -1, 5}, 2}, {{5, 6, 7}, 1},  {{5, 6, 5}, 2},
    };
    for (const Case& c : cases) {
        // Slots are written directly because AddModelToBox fills the lowest free slot and could
        // not produce rows with a gap, such as -1, 5, 5.
        TM_Box* box = MakeBox();
        for (int s = 0; s < 3; ++s)
            if (c.slots[s] != -1) box->boxModels.set(s, MakeModel(c.slots[s]));
        EXPECT_EQ(box->MostSimpleModelInBox(), c.expected)
            << c.slots[0] << "/" << c.slots[1] << "/" << c.slots[2];
    }
    TM_Box* complete = MakeBox();
    for (int i = 0; i < 3; ++i) complete->AddModelToBox(MakeModel(2));
    EXPECT_EQ(complete->MostSimpleModelInBox(), 3);
}

TEST_F(GameplayTest, TopSlotModeGreysEverythingBelowAFilledLastSlot) {
    game_test::SetForRun(StaticData::isOpen, true);
    TM_Box* box = MakeBox();
    // Two models leave the last slot free, so slot 0 still shows its own colour when it is sampled
    // below.
    for (int id : {1, 2}) ASSERT_TRUE(box->AddModelToBox(MakeModel(id)));
    auto colour = [&](int s) {
        return box->ModelAt(s)->SkinModelObjs[0]->get_component<eng::MeshRenderer>()->material.color();
    };
    const eng::vec4 own0 = colour(0);
    ASSERT_TRUE(box->AddModelToBox(MakeModel(3)));
    EXPECT_NE(colour(0), own0);
    // Times 0.0f gives the all-zero vector, so this asks that the greyed slot 1 keeps some colour.
    EXPECT_NE(colour(1), colour(1) * 0.0f);
    // Whichever model is tapped, the top one comes out; the rest light up again.
    TM_Model* top = box->ModelAt(2);
    // In this mode the returned model may differ from the one passed in: slot 0 is asked for and
    // slot 2 comes out. Callers must go on with the returned pointer.
    EXPECT_EQ(box->RemoveModelFromBox(box->ModelAt(0)), top);
    EXPECT_EQ(colour(0), own0);
}

TEST_F(GameplayTest, ModelInitMakesScaleUniformAndShakesReturnToSize) {
    TM_Box* box = MakeBox();
    eng::GameObject* o = UI_Config::LoadObj("Prefabs/Models/Apple");
    o->transform().set_local_scale({2, 3, 4});
    auto* m = o->get_component<TM_Model>();
    m->scale = 0.5f;
    m->Init(1, box->SlotLocalPosition(1), box->ModelHolder());
    // The expected size is 2 * 0.5 = 1 on each axis; the uneven 3 and 4 must not survive Init.
    EXPECT_EQ(o->transform().local_scale(), eng::vec3(1));
    EXPECT_EQ(m->startPos, box->SlotLocalPosition(1) + m->offset);
    // The holder is passed as the parent, yet parent_Tra refers to the box itself.
    EXPECT_EQ(m->parent_Tra.get(), box->game_object());
    m->OnShake();
    Frames(4);
    // Four frames in, the model is off its true size. A second shake that took the current scale
    // as its base would end at the wrong size.
    m->OnShake();  // a second shake while the first runs
    Run(1.0);
    EXPECT_EQ(o->transform().local_scale(), m->startScale);
}

// A refused drop shakes the target's models and a hint shakes the models it shows; a pick, drop, park or
// refresh that comes at any moment of that shake must still leave the model at its own size.
TEST_F(GameplayTest, AShakeCutShortByAnyMoveStillEndsAtFullSize) {
    struct Case {
        const char* name;
        // Puts the model where the shake starts; returns the move that interrupts it.
        std::function<std::function<void()>(TM_Model*)> setUp;
    };
    const Case cases[] = {
        {"picked from its box",
         [&](TM_Model* m) {
             TM_Box* box = MakeBox();
             EXPECT_TRUE(box->AddModelToBox(m));
             return std::function<void()>([box, m] { box->RemoveModelFromBox(m); });
         }},
        {"held, then dropped into a box",
         [&](TM_Model* m) {
             // No box lifted this model, so its held state is set by hand before the drop.
             m->modelState = ModelState::Selected;
             TM_Box* box = MakeBox({3, 0, 0});
             return std::function<void()>([box, m] { EXPECT_TRUE(box->AddModelToBox(m)); });
         }},
        {"held, then parked",
         [&](TM_Model* m) {
             m->modelState = ModelState::Selected;
             TM_Board* board = MakeBoard();
             return std::function<void()>([board, m] { EXPECT_TRUE(board->AddModelToBoard(m)); });
         }},
        {"picked from a board",
         [&](TM_Model* m) {
             TM_Board* board = MakeBoard();
             EXPECT_TRUE(board->AddModelToBoard(m));
             return std::function<void()>([board, m] { board->RemoveModelFromBoard(m); });
         }},
        {"moved by a refresh",
         [&](TM_Model* m) {
             TM_Box* a = MakeBox();
             TM_Box* b = MakeBox({3, 0, 0});
             EXPECT_TRUE(a->AddModelToBox(m));
             // With the model under test as id 1, the boxes hold 1, 2, 3 and 4, 5, 6. All six ids
             // differ, so no way of dealing them out again can complete a box.
             for (int id : {2, 3}) EXPECT_TRUE(a->AddModelToBox(MakeModel(id)));
             for (int id : {4, 5, 6}) EXPECT_TRUE(b->AddModelToBox(MakeModel(id)));
             game->boxList = {a->game_object(), b->game_object()};
             return std::function<void()>([this] { EXPECT_TRUE(boosters::Refresh(*game, eng::random())); });
         }},
    };
    for (const Case& c : cases) {
        // Every frame of the shake, up to and including its restoring step.
        for (int frame = 0; frame <= 18; ++frame) {
            SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(frame) + " frames");
            TM_Model* m = MakeModel(1);
            const std::function<void()> interrupt = c.setUp(m);
            Run(0.5);  // at rest where it was put
            m->OnShake();
            Frames(frame);
            interrupt();
            Run(1.0);
            const eng::vec3 s = m->transform().local_scale();
            EXPECT_NEAR(s.x, m->startScale.x, 1e-4);
            EXPECT_NEAR(s.y, m->startScale.y, 1e-4);
            EXPECT_NEAR(s.z, m->startScale.z, 1e-4);
            // Each of the 19 frames in each case starts from an empty scene and a new game. The
            // pointer is cleared with the scene and set again from the new instance, since the
            // refresh case reads it through the fixture. The camera and sound object made in SetUp
            // are not rebuilt here.
            eng::scene().clear();
            game = nullptr;
            ASSERT_NE(eng::Templates::instantiate("Prefabs/Game/Game"), nullptr);
            game = TM_Game::instance;
            game->isFirst = false;
        }
    }
}

// A model taken while it still slides into its slot lifts straight up from that slot.
TEST_F(GameplayTest, AModelPickedWhileSlidingInLiftsFromItsSlot) {
    TM_Box* box = MakeBox();
    TM_Model* m = MakeModel(1);
    // Starting well away from the slot in x and y makes a lift begun from the middle of the slide
    // show up as a sideways error.
    m->transform().set_position({4, 3, 0});
    ASSERT_TRUE(box->AddModelToBox(m));
    // Three frames are 0.05 seconds, which leaves the slide under way when the model is taken.
    Frames(3);
    ASSERT_EQ(box->RemoveModelFromBox(m), m);
    Run(1.0);
    // The target comes from the slot and the offset, not from where the model was when it was
    // picked.
    const eng::vec3 rest = box->SlotLocalPosition(0) + m->offset;
    const eng::vec3 p = m->transform().local_position();
    EXPECT_NEAR(p.x, rest.x, 1e-4);
    EXPECT_NEAR(p.y, rest.y, 1e-4);
    EXPECT_NEAR(p.z, m->startPos.z + StaticData::removeAnimZBox, 1e-4);
}
