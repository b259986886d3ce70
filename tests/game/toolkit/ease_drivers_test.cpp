// Ease drivers stepped frame by frame: end poses both ways, one run at a time, there and back, loops,
// listeners, and elements switched off or destroyed mid-run.
#include <functional>
#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/toolkit/easy_animation.h"
#include "toolkit_fixture.h"

namespace {

using Curve = EaseActionMethod;

TEST(EaseAction, CurveValuesAtTheirEdges) {
    struct Case {
        Curve curve;
        float x, want;
    } cases[] = {
        {Curve::Spring, 0, 0},
        {Curve::Spring, 1, 1},
        {Curve::Linear, -0.5f, 0},
        {Curve::Linear, 1.5f, 1},
        {Curve::Linear, 0.25f, 0.25f},
        {Curve::OutBounce, 1, 1},
        {Curve::InQuad, 0.5f, 0.25f},
        {Curve::OutCubic, 0.5f, 0.875f},
        {static_cast<Curve>(99), 0.3f, 0.3f},  // outside the enumeration: x unchanged
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EaseAction::GetEaseAction(c.curve, c.x), c.want, 1e-5f)
            << EaseActionMethodName(c.curve) << " at " << c.x;
}

TEST(EaseAction, InOutBackDipsBelowZeroAndOvershootsOne) {
    EXPECT_LT(EaseAction::GetEaseAction(Curve::InOutBack, 0.1f), 0);
    EXPECT_GT(EaseAction::GetEaseAction(Curve::InOutBack, 0.9f), 1);
    // An x past 1 goes through the curve as it is, unlike Linear, which would return 1 here.
    EXPECT_GT(EaseAction::GetEaseAction(Curve::OutBack, 1.2f), 1) << "Back is not clamped";
}

TEST(EaseAction, EveryCurveNameRoundTrips) {
    // The loop counts from value 0 up to InOutElastic, so a curve with a higher value would not be
    // covered until this bound moves.
    for (int i = 0; i <= static_cast<int>(Curve::InOutElastic); ++i) {
        const auto c = static_cast<Curve>(i);
        EXPECT_EQ(EaseActionMethodFromName(EaseActionMethodName(c)), c) << i;
    }
    EXPECT_FALSE(EaseActionMethodFromName("Wobble").has_value());
}

TEST(EaseAinmationDrive, ProgressClampsTimeAndSpansStartToOver) {
    // A run of 2 s from 0.5 to 1: at 1 s the linear progress is 0.5, giving 0.5 + 0.5 x 0.5 =
    // 0.75. Times of -1 and 5 are held to the two ends.
    const EaseAinmationDrive d(2, 0.5f, 1, Curve::Linear);
    EXPECT_EQ(d.startVector, eng::vec3(0.5f));
    EXPECT_EQ(d.overVector, eng::vec3(1));
    EXPECT_NEAR(d.getProgress(-1), 0.5f, 1e-6f);
    EXPECT_NEAR(d.getProgress(1), 0.75f, 1e-6f);
    EXPECT_NEAR(d.getProgress(5), 1, 1e-6f);
    // A run of zero length counts as finished at once and gives the over value.
    EXPECT_NEAR(EaseAinmationDrive(0, 0, 1, Curve::Linear).getProgress(0), 1, 1e-6f) << "no division by 0";
}

class EaseDriverTest : public ToolkitTest {
protected:
    // Plays until the run ends (or a frame limit); returns the frames it took.
    static int run(EasyAnimationTemplateMethod* a, bool reverse, int limit = 200) {
        // The direction is set before Play() because a run keeps the one it started with. If a run
        // is already going, Play() is ignored and the loop below just plays that run out.
        a->isReverse = reverse;
        a->Play();
        // The limit keeps a run that never ends from hanging the test; the checks after it then
        // fail instead.
        int n = 0;
        while (a->isPlaying && n < limit) frames(1), ++n;
        return n;
    }
};

// What a driver poses, read back as one number for the table below.
struct DriverCase {
    const char* name;
    // Sets up the still inactive element, adds the driver and returns it. Whatever the driver
    // captures must be in place by the time this returns.
    std::function<EasyAnimationTemplateMethod*(eng::GameObject*)> add;
    std::function<float(eng::GameObject*)> read;
    // The values read after a run with isReverse false and after one with isReverse true.
    float forwardEnd, reverseEnd;
};

TEST_F(EaseDriverTest, EachDriverEndsOnItsPoseBothWays) {
    const DriverCase cases[] = {
        {"Enlarge from an authored scale of 2",
         [](eng::GameObject* o) {
             // The authored scale is the end pose of the opening, so it has to be set before the
             // element is switched on and the driver captures it.
             o->transform().set_local_scale(eng::vec3(2));
             return o->add_component<EasyAnimation_Enlarge>();
         },
         [](eng::GameObject* o) { return o->transform().local_scale().y; }, 2, 0},
        {"Fade of an image 0.2 to 0.9",
         [](eng::GameObject* o) {
             o->add_component<eng::Image>();
             auto* f = o->add_component<EasyAnimation_Fade>();
             f->startAlpha = 0.2f, f->endAlpha = 0.9f;
             return f;
         },
         [](eng::GameObject* o) { return o->get_component<eng::Image>()->color.w; }, 0.9f, 0.2f},
        {"Fade of a text",
         [](eng::GameObject* o) {
             o->add_component<eng::Text>();
             return o->add_component<EasyAnimation_Fade>();
         },
         [](eng::GameObject* o) { return o->get_component<eng::Text>()->color.w; }, 1, 0},
        {"Fade prefers the canvas group over the image",
         [](eng::GameObject* o) {
             o->add_component<eng::Image>();
             o->add_component<eng::CanvasGroup>();
             return o->add_component<EasyAnimation_Fade>();
         },
         [](eng::GameObject* o) {
             // Checked on each read, so a driver that faded both widgets would fail even with the
             // right group alpha.
             EXPECT_EQ(o->get_component<eng::Image>()->color.w, 1) << "the image is left alone";
             return o->get_component<eng::CanvasGroup>()->alpha;
         },
         1, 0},
        {"Rotate by 90 degrees on z",
         [](eng::GameObject* o) {
             // The increment is added to the authored angle: 30 + 90 = 120 forward, and the
             // reversed run returns to 30.
             o->transform().set_local_euler_angles({0, 0, 30});
             auto* r = o->add_component<EasyAnimation_Rotate>();
             r->incrementRotate = {0, 0, 90};
             return r;
         },
         [](eng::GameObject* o) { return o->transform().local_euler_angles().z; }, 120, 30},
    };
    for (const DriverCase& c : cases) {
        SCOPED_TRACE(c.name);
        eng::GameObject* o = element({100, 100});
        EasyAnimationTemplateMethod* a = c.add(o);
        // The element stays off until the driver is configured, as the first enable is when the
        // starting pose is captured.
        o->set_active(true);
        run(a, false);
        EXPECT_NEAR(c.read(o), c.forwardEnd, 1e-3f);
        run(a, true);
        EXPECT_NEAR(c.read(o), c.reverseEnd, 1e-3f);
        // The third run shows that the captures survive a reversed one. A driver that captured its
        // pose again here would take the closed one, such as scale 0, as its end and never open.
        run(a, false);
        EXPECT_NEAR(c.read(o), c.forwardEnd, 1e-3f) << "a second opening starts from the captures again";
        eng::GameObject::destroy(o);
        frames(1);
    }
}

TEST_F(EaseDriverTest, MoveSlidesInFromEachSideOntoItsLaidOutPlace) {
    struct Case {
        Animation_MoveType type;
        // For the 400 x 200 element the starts are x = -280 and 520 for left and right, and y =
        // -100 and -500 for top and bottom. The z of 5 must stay as it is.
        eng::vec3 start;  // one rectangle width or height beside (120, -300)
    } cases[] = {
        {Animation_MoveType::MoveLeftIn, {120 - 400, -300, 5}},
        {Animation_MoveType::MoveRightIn, {120 + 400, -300, 5}},
        {Animation_MoveType::MoveTopIn, {120, -300 + 200, 5}},
        {Animation_MoveType::MoveBottomIn, {120, -300 - 200, 5}},
    };
    const eng::vec3 place{120, -300, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        eng::GameObject* o = element({400, 200}, place);
        auto* m = o->add_component<EasyAnimation_Move>();
        m->moveType = c.type;
        // Only a linear curve is half way along the path at half the time, which the midpoint
        // check below relies on.
        m->easetype = Curve::Linear;
        o->set_active(true);
        m->Play();  // before the component's first frame, as a panel opening does
        // Play() itself puts the element at its start, so it is not seen at its laid-out place for
        // a frame before sliding in.
        EXPECT_EQ(o->transform().local_position(), c.start);
        // With 15 frames as half the run, one frame moves the element about 400 / 30 = 13 units
        // sideways, so the tolerance of 8 is less than one frame of travel.
        frames(15);
        const eng::vec3 mid = o->transform().local_position();
        EXPECT_NEAR(glm::distance(mid, (c.start + place) * 0.5f), 0, 8) << "half way after half the time";
        while (m->isPlaying) frames(1);
        // Compared exactly: the last step must set the place itself and not a value that is merely
        // close to it.
        EXPECT_EQ(o->transform().local_position(), place);
        run(m, true);
        EXPECT_EQ(o->transform().local_position(), c.start) << "a reversed run slides back out";
        eng::GameObject::destroy(o);
        frames(1);
    }
}

TEST_F(EaseDriverTest, OneRunAtATimeAndListenersOncePerRun) {
    eng::GameObject* o = element({100, 100});
    auto* a = o->add_component<EasyAnimation_Enlarge>();
    o->set_active(true);
    std::string log;
    a->addListener([&] { log += "start "; }, PlayActionType::On_Start);
    // The id is kept because removeListener() needs it, together with the same action type, to
    // find the listener again.
    const auto endId = a->addListener([&] { log += "end "; }, PlayActionType::On_End);
    a->isReverse = false;
    a->Play();
    frames(10);
    // A close during the opening: ignored, and the opening keeps its direction to the end.
    a->isReverse = true;
    a->Play();
    // The run() call also asks for a reversed Play(), which is ignored too, so the frames counted
    // are those left of the opening. A scale of 1 afterwards proves that the direction did not
    // flip.
    const int left = run(a, true);
    EXPECT_GT(left, 0);
    EXPECT_EQ(o->transform().local_scale(), eng::vec3(1)) << "the opening finished";
    EXPECT_EQ(log, "start end ");
    a->removeListener(endId, PlayActionType::On_End);
    // With nothing running, the reversed run is accepted this time and ends at scale 0. The log
    // gains a start but no end, as that listener is gone.
    run(a, true);
    EXPECT_EQ(log, "start end start ");
    EXPECT_EQ(o->transform().local_scale(), eng::vec3(0));
}

TEST_F(EaseDriverTest, PlayOnAnInactiveElementDoesNothing) {
    eng::GameObject* parent = eng::GameObject::create("Parent");
    eng::GameObject* o = element({100, 100});
    o->transform().set_parent(&parent->transform(), false);
    auto* a = o->add_component<EasyAnimation_Enlarge>();
    int calls = 0;
    a->addListener([&] { ++calls; }, PlayActionType::On_Start);
    a->Play();  // the element itself is off
    // Switching the element on must not make up for the earlier ignored Play().
    o->set_active(true);
    parent->set_active(false);
    a->Play();  // its parent is off
    // Enough frames for a delayed start to show up, though neither call may leave a run behind.
    frames(40);
    EXPECT_FALSE(a->isPlaying);
    EXPECT_EQ(calls, 0);
}

TEST_F(EaseDriverTest, ThereAndBackTurnsJustShortOfTheEndAndEndsInTheStartPose) {
    eng::GameObject* o = element({100, 100});
    auto* a = o->add_component<EasyAnimation_Enlarge>();
    a->isBack = true;
    a->easetype = Curve::Linear;
    o->set_active(true);
    a->Play();
    // Stays at -1 if the run never turns, so the check on it below would fail.
    float turnedAt = -1, peak = 0;
    for (int i = 0; i < 200 && a->isPlaying; ++i) {
        // The turn shows as playSpeed going from positive to negative within one frame, so the
        // sign is read before the frame and compared after it.
        const float before = a->playSpeed;
        frames(1);
        peak = std::max(peak, o->transform().local_scale().x);
        if (before > 0 && a->playSpeed < 0) turnedAt = a->animationNowTime;
    }
    EXPECT_FALSE(a->isPlaying);
    EXPECT_NEAR(turnedAt, 0.49f, 1e-5f);
    EXPECT_GT(peak, 0.95f) << "it got to the far end before turning";
    // The way back ends at the start pose and at time 0, not at the full scale a one-way run would
    // leave.
    EXPECT_EQ(o->transform().local_scale(), eng::vec3(0)) << "ends where it started";
    EXPECT_EQ(a->animationNowTime, 0);
}

TEST_F(EaseDriverTest, LoopNeverEndsByItselfAndStopEndsItOnce) {
    eng::GameObject* o = element({100, 100});
    auto* a = o->add_component<EasyAnimation_Rotate>();
    a->isLoop = true;
    a->incrementRotate = {0, 0, 45};
    int ends = 0;
    a->addListener([&] { ++ends; }, PlayActionType::On_End);
    o->set_active(true);
    a->Play();
    // Far longer than a single run, so a loop that ended after one or more rounds would be caught.
    frames(200);
    EXPECT_TRUE(a->isPlaying);
    EXPECT_EQ(ends, 0);
    a->Stop();
    // The second call finds nothing running and must not report the end again.
    a->Stop();
    EXPECT_FALSE(a->isPlaying);
    EXPECT_EQ(ends, 1);
    // Stop() sets the end pose, 0 + 45 degrees, so the angle does not depend on where in the loop
    // it came.
    EXPECT_NEAR(o->transform().local_euler_angles().z, 45, 1e-3f);
}

TEST_F(EaseDriverTest, FadeWithoutAWidgetEndsTheFrameAfterItStarts) {
    eng::GameObject* o = element({100, 100});
    auto* f = o->add_component<EasyAnimation_Fade>();
    int ends = 0;
    f->addListener([&] { ++ends; }, PlayActionType::On_End);
    o->set_active(true);
    // There is no image, text or canvas group to fade. The run still starts and reports its end on
    // the next frame, so whoever waits for On_End is not left hanging.
    f->Play();
    EXPECT_TRUE(f->isPlaying);
    frames(1);
    EXPECT_FALSE(f->isPlaying);
    EXPECT_EQ(ends, 1);
}

TEST_F(EaseDriverTest, AutoPlayRestartsFromTheCapturedPoseOnEveryEnable) {
    eng::GameObject* o = element({100, 100});
    o->transform().set_local_scale(eng::vec3(3));
    auto* a = o->add_component<EasyAnimation_Enlarge>();
    a->isAutoPlay = true;
    o->set_active(true);
    // Switching the element on starts the run by itself; the test never calls Play().
    EXPECT_TRUE(a->isPlaying);
    frames(10);
    o->set_active(false);  // mid-run: ends in the end pose
    EXPECT_FALSE(a->isPlaying);
    // Without the jump to the end pose the element would keep the partial scale it had after 10
    // frames.
    EXPECT_EQ(o->transform().local_scale(), eng::vec3(3));
    o->set_active(true);
    EXPECT_TRUE(a->isPlaying);
    EXPECT_EQ(a->rectSize, eng::vec3(3)) << "captured once, at the first enable";
}

TEST_F(EaseDriverTest, WaitsWhileTheTimeScaleIsZero) {
    eng::GameObject* o = element({100, 100});
    auto* a = o->add_component<EasyAnimation_Enlarge>();
    o->set_active(true);
    // Play() still sets the start pose, scale 0, but the run's time stands still, so 60 frames
    // neither move nor end it.
    eng::time().time_scale = 0;
    a->Play();
    frames(60);
    EXPECT_TRUE(a->isPlaying);
    EXPECT_EQ(o->transform().local_scale(), eng::vec3(0));
    eng::time().time_scale = 1;
    // The run is still going, so the Play() inside run() is ignored and the waiting run finishes
    // from where it stood.
    run(a, false);
    EXPECT_EQ(o->transform().local_scale(), eng::vec3(1));
}

TEST_F(EaseDriverTest, DisabledOrDestroyedMidRunEndsOnceAndIsNeverTouchedAgain) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "hidden");
        eng::GameObject* o = element({100, 100});
        auto* a = o->add_component<EasyAnimation_Move>();
        // The element is laid out at the origin, so it slides in from one width to the left, x =
        // -100, and its end pose is 0.
        a->moveType = Animation_MoveType::MoveLeftIn;
        int ends = 0;
        a->addListener([&] { ++ends; }, PlayActionType::On_End);
        o->set_active(true);
        a->Play();
        frames(5);
        if (destroy)
            eng::GameObject::destroy(o);
        else
            o->set_active(false);
        frames(60);  // ASan reports any use of the freed element
        // Both ways of cutting a run short must fire On_End exactly once, and the 60 frames after
        // it would show a second call.
        EXPECT_EQ(ends, 1);
        // After a destroy, both the element and its driver are gone, so they may only be read in
        // the hidden case.
        if (!destroy) {
            EXPECT_FALSE(a->isPlaying);
            EXPECT_EQ(o->transform().local_position(), eng::vec3(0)) << "the end pose of the slide";
            eng::GameObject::destroy(o);
            frames(1);
        }
    }
}

}  // namespace
