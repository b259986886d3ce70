// The panel animation component stepped frame by frame: slides with their settle, zooms, the fade from
// 255, pulses and swings with their counters, the turn-in, loops and motions that never finish.
#include <functional>

#include "engine/ui/image.h"
#include "game/toolkit/ui_animation.h"
#include "toolkit_fixture.h"

namespace {

// Steps the UIAnimation component one frame at a time and checks its poses, finishing frame and
// counters for each kind of motion. A test builds an inactive element, shown() configures and
// activates it, and frames_until_done() or plain frame steps then drive it. Activation applies the
// start pose and, with autoPlay, starts the motion, which is why fields are set beforehand. Motion
// speeds are in units per frame at the fixture's 60 frames per second, so expected frame counts
// follow from distance divided by speed.
class UIAnimationTest : public ToolkitTest {
protected:
    // An element carrying a UIAnimation configured by `set` before it first wakes, then shown.
    UIAnimation* shown(eng::GameObject* o, const std::function<void(UIAnimation&)>& set) {
        // The element is still inactive here, so adding the component does not wake it before its
        // fields are set.
        auto* a = o->add_component<UIAnimation>();
        set(*a);
        o->set_active(true);
        return a;
    }
    // Steps first and checks afterwards, so the smallest result is 1, even for a motion that was
    // already done. A motion that outlasts the limit gives -1, which the callers' comparisons
    // reject.
    static int frames_until_done(UIAnimation* a, int limit = 1000) {
        for (int n = 1; n <= limit; ++n) {
            frames(1);
            if (a->GetAnimIsDone()) return n;
        }
        return -1;
    }
    static eng::vec2 anchored(eng::GameObject* o) {
        return o->get_component<eng::RectTransform>()->anchored_position();
    }
};

TEST_F(UIAnimationTest, MoveLeftInArrivesOnTheEighthFrameAndIsDoneOnTheTenth) {
    eng::GameObject* o = element({400, 100});
    UIAnimation* a = shown(o, [](UIAnimation& u) {
        u.animtype = AnimationType::MoveLeftIn;
        u.movespeed = 50;
        u.autoPlay = true;
    });
    // The start lies one element width to the left: 0 - 400. At 50 a frame, seven frames reach -50
    // and the eighth reaches 0; two more frames settle before the motion counts as done.
    EXPECT_EQ(anchored(o).x, -400);
    frames(7);
    EXPECT_EQ(anchored(o).x, -50);
    frames(1);
    EXPECT_EQ(anchored(o).x, 0);
    EXPECT_FALSE(a->GetAnimIsDone()) << "settling on its place";
    frames(1);
    EXPECT_FALSE(a->GetAnimIsDone());
    frames(1);
    EXPECT_TRUE(a->GetAnimIsDone());
    EXPECT_FALSE(a->isstart);
    EXPECT_EQ(anchored(o).x, 0);
}

TEST_F(UIAnimationTest, SlidesFromEachSideEndOnTheAuthoredPlace) {
    struct Case {
        AnimationType type;
        eng::vec2 start;  // from (30, 60), size 400 × 200
        eng::vec2 end;
    } cases[] = {
        {AnimationType::MoveLeftIn, {-370, 60}, {30, 60}},
        {AnimationType::MoveRightIn, {430, 60}, {30, 60}},
        {AnimationType::MoveTopIn, {30, 260}, {30, 60}},
        {AnimationType::MoveBottomIn, {30, -140}, {30, 60}},
        {AnimationType::MoveX, {-370, 60}, {400, 60}},  // on until x reaches its own width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AnimationTypeName(c.type));
        eng::GameObject* o = element({400, 200}, {30, 60, 0});
        UIAnimation* a = shown(o, [&](UIAnimation& u) {
            u.animtype = c.type;
            u.movespeed = 30;
            // The gain is per second: 600 / 60 = 10 more units a frame. Steps of 30, 40, 50 and so
            // on add up to 330 after six and 420 after seven, never exactly 400, so the exact end
            // positions also prove that the last step is cut to fit.
            u.addspeed = 600;  // accelerates: 30 units a frame, +10 every frame
            u.autoPlay = true;
        });
        EXPECT_EQ(anchored(o), c.start);
        EXPECT_GT(frames_until_done(a), 0);
        EXPECT_EQ(anchored(o), c.end);
        // Shown again: from the authored layout, with the configured speed.
        o->set_active(false);
        // The run has raised the speed, and the element may rest away from its authored place, as
        // MoveX does at 400. Showing it again must restore both, or a second play would start
        // wrong and run too fast.
        o->set_active(true);
        EXPECT_EQ(anchored(o), c.start);
        EXPECT_EQ(a->movespeed, 30);
        eng::GameObject::destroy(o);
        // Destroyed objects are freed at the end of a frame, so one is run before the next case
        // builds its element.
        frames(1);
    }
}

TEST_F(UIAnimationTest, ZoomsEndOnScaleOneAndZero) {
    for (AnimationType t : {AnimationType::ZoomIn, AnimationType::ZoomOut}) {
        SCOPED_TRACE(AnimationTypeName(t));
        eng::GameObject* o = element({100, 100});
        o->transform().set_local_scale(eng::vec3(2));  // authored scale 2
        UIAnimation* a = shown(o, [&](UIAnimation& u) {
            u.animtype = t;
            // Chosen not to divide the distances evenly: six steps give 0.9 and a seventh would
            // give 1.05, so ending on exactly 1 or 0 needs clamping.
            u.scalespeed = 0.15f;
            u.autoPlay = true;
        });
        // ZoomIn starts at 0 and ends at 1, not at the authored 2; ZoomOut starts from the
        // authored scale.
        EXPECT_EQ(o->transform().local_scale(), eng::vec3(t == AnimationType::ZoomIn ? 0 : 2));
        EXPECT_GT(frames_until_done(a), 0);
        EXPECT_EQ(o->transform().local_scale(), eng::vec3(t == AnimationType::ZoomIn ? 1 : 0));
        eng::GameObject::destroy(o);
        frames(1);
    }
}

TEST_F(UIAnimationTest, AlphaStaysOpaqueFor254FramesAndIsClearOnThe255th) {
    eng::GameObject* o = element({100, 100});
    auto* img = o->add_component<eng::Image>();
    UIAnimation* a = shown(o, [](UIAnimation& u) {
        u.animtype = AnimationType::Alpha;
        u.alphspeed = 1;
        u.autoPlay = true;
    });
    // The count starts at 255 and drops by 1 a frame, so 254 frames leave 1, which still shows as
    // fully opaque. The next frame reaches 0 and clears the image in one step.
    frames(254);
    EXPECT_EQ(img->color.w, 1);
    EXPECT_FALSE(a->GetAnimIsDone());
    frames(1);
    EXPECT_EQ(img->color.w, 0);
    EXPECT_TRUE(a->GetAnimIsDone());
}

TEST_F(UIAnimationTest, AlphaWithoutAWidgetIsDoneAtOnce) {
    UIAnimation* a = shown(element({100, 100}), [](UIAnimation& u) {
        u.animtype = AnimationType::Alpha;
        u.alphspeed = 1;
        u.autoPlay = true;
    });
    // There is no image to fade, so the motion ends on the first frame instead of counting down
    // 255 of them.
    frames(1);
    EXPECT_TRUE(a->GetAnimIsDone());
}

TEST_F(UIAnimationTest, BounceAndSwingCountTheirCyclesAndOnlyShowingResetsThem) {
    struct Case {
        AnimationType type;
        std::function<void(UIAnimation&)> set;
        // The two motions keep separate counters, so each case brings its own way to read one.
        std::function<int(const UIAnimation&)> count;
        eng::vec3 endScale, endEuler;
    } cases[] = {
        {AnimationType::Bounce,
         [](UIAnimation& u) { u.bouncesize = 1.5f, u.bouncecount = 2, u.bouncespeed = 0.1f; },
         [](const UIAnimation& u) { return u.bounceiter; }, eng::vec3(1), eng::vec3(0)},
        {AnimationType::RotatePPZ,
         [](UIAnimation& u) { u.rotateangle = 30, u.rotatecount = 3, u.rotatespeed = 5; },
         [](const UIAnimation& u) { return u.rotateppziter; }, eng::vec3(1), eng::vec3(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AnimationTypeName(c.type));
        eng::GameObject* o = element({100, 100});
        UIAnimation* a = shown(o, [&](UIAnimation& u) {
            u.animtype = c.type;
            u.autoPlay = true;
            c.set(u);
        });
        const int n = frames_until_done(a);
        EXPECT_GT(n, 5);
        EXPECT_EQ(c.count(*a), c.type == AnimationType::Bounce ? 2 : 3);
        EXPECT_EQ(o->transform().local_scale(), c.endScale);
        // Compared with a tolerance, because the angles are read back as floats after a series of
        // turns.
        EXPECT_NEAR(glm::length(o->transform().local_euler_angles() - c.endEuler), 0, 1e-3f);
        // StartPlay keeps the counters, so the play is over after one frame.
        a->StartPlay();
        EXPECT_EQ(frames_until_done(a), 1);
        // Showing again resets them: a full play.
        o->set_active(false);
        o->set_active(true);
        // The replay may take one frame less than the first run; a counter left at its limit would
        // end it after a single frame, as above.
        EXPECT_GE(frames_until_done(a), n - 1);
        eng::GameObject::destroy(o);
        frames(1);
    }
}

TEST_F(UIAnimationTest, RotateInTurnsThePanelDownFrom180AndHidesTheSwing) {
    eng::GameObject* o = element({100, 100});
    eng::GameObject* panel = eng::GameObject::create("Panel", o);
    eng::GameObject* swing = eng::GameObject::create("Swing", o);
    swing->set_active(false);
    UIAnimation* a = shown(o, [&](UIAnimation& u) {
        u.animtype = AnimationType::RotateIn;
        u.panel = panel;
        u.swing = swing;
        u.rotatespeed = 20;
        u.autoPlay = true;
    });
    // The swing was switched off before the start, so being active here shows that the start pose
    // turned it on.
    EXPECT_TRUE(swing->active_self());
    EXPECT_NEAR(panel->transform().local_euler_angles().z, 180, 1e-3f);
    frames(1);
    EXPECT_NEAR(panel->transform().local_euler_angles().z, 160, 1e-3f);
    // 180 degrees at 20 a frame take 9 frames, and one has already been stepped.
    EXPECT_EQ(frames_until_done(a), 8);
    EXPECT_NEAR(panel->transform().local_euler_angles().z, 0, 1e-3f);
    EXPECT_FALSE(swing->active_self());
}

TEST_F(UIAnimationTest, MotionlessTypesNeverFinishAndLoopsReplayWithoutAutoPlay) {
    UIAnimation* none = shown(element({100, 100}), [](UIAnimation& u) {
        u.animtype = AnimationType::None;
        u.autoPlay = true;
    });
    eng::GameObject* o = element({100, 100});
    UIAnimation* loop = shown(o, [](UIAnimation& u) {
        u.animtype = AnimationType::ZoomIn;
        u.scalespeed = 0.25f;
        // autoPlay is left off on purpose: looping alone has to start the motion.
        u.isloop = true;
    });
    frames(1);  // not started: the loop starts it from the start pose
    EXPECT_TRUE(loop->isstart);
    int restarts = 0;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        // Scale 0 occurs on the start pose, so each such frame marks a new round. Growing by 0.25
        // takes four frames, and five restarts in 60 frames leave ample room for the frames
        // between rounds.
        if (o->transform().local_scale().x == 0) ++restarts;
    }
    EXPECT_GE(restarts, 5);
    EXPECT_FALSE(none->GetAnimIsDone());
    EXPECT_TRUE(none->isstart);
}

TEST_F(UIAnimationTest, SetAnimDataSwitchesTheMotionAndAppliesItsStartPose) {
    eng::GameObject* o = element({200, 100});
    UIAnimation* a = shown(o, [](UIAnimation& u) {
        u.animtype = AnimationType::None;
        u.scalespeed = 0.5f;
        u.autoPlay = true;
    });
    // The component is already running with a motion that never finishes, so the switch must work
    // in mid-play. The start pose is checked before any frame runs; then two steps of 0.5 reach 1.
    a->SetAnimData(AnimationType::ZoomIn);
    EXPECT_EQ(o->transform().local_scale(), eng::vec3(0));
    EXPECT_EQ(frames_until_done(a), 2);
    EXPECT_EQ(o->transform().local_scale(), eng::vec3(1));
}

}  // namespace

namespace {

TEST_F(UIAnimationTest, SwingPassesThroughZeroWithoutJumps) {
    eng::GameObject* o = element({100, 100});
    UIAnimation* a = shown(o, [](UIAnimation& u) {
        u.animtype = AnimationType::RotatePPZ;
        u.rotateangle = 20, u.rotatecount = 2, u.rotatespeed = 4;
        u.autoPlay = true;
    });
    // Maps the angle from 0..360 to -180..180, so 356 reads as -4. Without it, crossing zero would
    // look like a jump of nearly a full turn.
    auto signed_z = [&] {
        const float z = o->transform().local_euler_angles().z;
        return z > 180 ? z - 360 : z;
    };
    float last = signed_z(), lowest = 0, highest = 0;
    while (!a->GetAnimIsDone()) {
        frames(1);
        const float z = signed_z();
        // The finishing frame is exempt from the step limit, since ending the motion may put the
        // element straight back at rest.
        if (!a->GetAnimIsDone()) {
            EXPECT_LE(std::abs(z - last), 4.01f) << "at " << last;
        }
        lowest = std::min(lowest, z), highest = std::max(highest, z);
        last = z;
    }
    // Both extremes must be met, so a swing that turns back early or goes to one side alone fails
    // even if its steps are smooth.
    EXPECT_NEAR(lowest, -20, 1e-3f);
    EXPECT_NEAR(highest, 20, 1e-3f);
}

}  // namespace
