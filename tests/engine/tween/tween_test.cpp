// Eases, tweens, loops, sequences, kills and targets that die, stepped frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/context.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

using namespace eng;

namespace {

// Tests step the tween engine in frames of 1/60 s, so the times passed to run() fall on whole
// frames: 0.25 s is 15 frames and 0.1 s is 6. Values are then compared at known points, loosely in
// mid-flight and with exact equality at the end. Most timing goes through the app's frame loop,
// while a few tests call tween::update themselves to choose an uneven or very long step.
constexpr double kFrame = 1.0 / 60;

// Gives each test one object in a fresh context. The context is a member, so it is in place before
// SetUp creates the object, and the tests can count active tweens from zero.
class Tweens : public ::testing::Test {
protected:
    void SetUp() override {
        obj = GameObject::create("obj");
        tr = &obj->transform();
    }
    // Goes through the whole app frame rather than tween::update, so time scaling and the freeing
    // of destroyed objects take part as well.
    static void frames(int n) {
        for (int i = 0; i < n; ++i) app().frame(kFrame);
    }
    ContextScope context_;  // each test's own scene, app and tweens
    // Runs whole frames for `seconds` (the frame loop's own 1/60 s step).
    static void run(double seconds) { frames(static_cast<int>(std::lround(seconds / kFrame))); }

    // Neither pointer owns anything: the scene holds the object and the transform belongs to it.
    // After GameObject::destroy and the end of that frame, both dangle.
    GameObject* obj = nullptr;
    Transform* tr = nullptr;
    std::vector<std::string> calls;
    // Makes a callback that appends its label to calls. The closure keeps its own copy of the text
    // but points back at the fixture, so it must not run after the test has ended.
    auto record(std::string what) {
        return [this, what] { calls.push_back(what); };
    }
};

// Angular distance in degrees, ignoring whole turns.
float angle_gap(float a, float b) {
    // Takes the remainder first, then the shorter way round: 350 and 10 differ by 340, which gives
    // 20, and 360 against 0 gives 0.
    float d = std::fmod(std::fabs(a - b), 360.f);
    return std::min(d, 360.f - d);
}

// Compares with EXPECT_EQ on purpose, because a tween can only land exactly on its end value if
// the curve gives exactly 1 there. The loop relies on the enumerators running from 0 up to Count
// without gaps.
TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    for (int i = 0; i < static_cast<int>(Ease::Count); ++i) {
        const Ease e = static_cast<Ease>(i);
        EXPECT_EQ(ease(e, 0.f), 0.f) << ease_name(e);
        EXPECT_EQ(ease(e, 1.f), 1.f) << ease_name(e);
        EXPECT_EQ(find_ease(ease_name(e)), e) << "name round trip: " << ease_name(e);
    }
}

// Expected values come from the curve formulas worked by hand. InOutQuad at 0.25 is 2 * 0.25 *
// 0.25 = 0.125, and InExpo at 0.5 is 2 to the power -5 = 0.03125. The In and Out forms mirror each
// other, so InBounce at 0.5 is 1 - 0.765625 = 0.234375.
TEST(Ease, KnownValues) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::InOutQuint, 0.5f, 0.5f},
        {Ease::InSine, 0.5f, 1 - std::cos(kPi / 4)},
        {Ease::OutSine, 0.5f, std::sin(kPi / 4)},
        {Ease::InOutSine, 0.25f, 0.5f * (1 - std::cos(kPi / 4))},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InCirc, 0.6f, 0.2f},
        {Ease::OutCirc, 0.4f, 0.8f},
        {Ease::InOutCirc, 0.5f, 0.5f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InOutBounce, 0.5f, 0.5f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::OutElastic, 0.15f, 1 + std::pow(2.f, -1.5f)},  // the first crest
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ease(c.ease, c.t), c.expected, 1e-5f) << ease_name(c.ease) << " at " << c.t;

    // Back and elastic leave the range; InOutBack dips early and overshoots late.
    EXPECT_LT(ease(Ease::InOutBack, 0.1f), 0.f);
    EXPECT_GT(ease(Ease::InOutBack, 0.9f), 1.f);
    // The mirror image of OutElastic's first crest: 1 - (1 + 2^-1.5) at t = 1 - 0.15, about
    // -0.354.
    EXPECT_NEAR(ease(Ease::InElastic, 0.85f), -std::pow(2.f, -1.5f), 1e-5f);
}

TEST(Ease, LookupByNameIgnoresCaseAndWarnsOnUnknown) {
    std::vector<std::string> lines;
    // The sink holds a reference to lines, so it must be taken out again before lines goes out of
    // scope.
    auto previous = set_log_sink([&](LogLevel, std::string_view text) { lines.emplace_back(text); });
    EXPECT_EQ(ease_from_name("InOutCirc"), Ease::InOutCirc);
    EXPECT_EQ(ease_from_name("outback"), Ease::OutBack);
    EXPECT_TRUE(lines.empty());
    // An unknown name falls back to Linear, and the one logged line has to contain the name that
    // was not found.
    EXPECT_EQ(ease_from_name("InOutWobble"), Ease::Linear);
    // Restored before the ASSERT below, which returns from the test on failure and would otherwise
    // leave a sink that points at a dead vector.
    set_log_sink(previous);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("InOutWobble"), std::string::npos);
}

TEST_F(Tweens, MoveLandsExactlyOnItsEndAndCompletesOnce) {
    // 0.1, 0.7 and -2.3 have no exact binary form, so a result built by adding steps or a rounded
    // difference could miss the end by a bit. Whole numbers would hide that.
    tr->set_local_position({0.1f, 0, 0});
    int completes = 0;
    auto t =
        tween::local_move(*tr, {0.7f, -2.3f, 5}, 0.5f).ease(Ease::Linear).on_complete([&] { ++completes; });
    // Half way on a linear curve: x is 0.1 + 0.6 / 2 = 0.4 and y is -2.3 / 2 = -1.15.
    run(0.25);
    EXPECT_NEAR(tr->local_position().x, 0.4f, 1e-4f);
    EXPECT_NEAR(tr->local_position().y, -1.15f, 1e-4f);
    run(0.25);
    EXPECT_EQ(tr->local_position(), vec3(0.7f, -2.3f, 5)) << "exact end value, not a float short of it";
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.is_active());
    // Frames after the end must neither fire the callback again nor leave the finished tween in
    // the active list.
    frames(5);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(tween::active_count(), 0);
}

// Each case moves z from 1 to 3. Yoyo ends at the start after an even number of loops and at the
// target after an odd one, Restart ends at the target, and Incremental adds the distance of 2 per
// loop, so three loops end at 1 + 3 * 2 = 7.
TEST_F(Tweens, LoopsEndWhereTheirTypeAndCountSay) {
    struct Case {
        LoopType type;
        int loops;
        float end_z;  // start 1, tween to 3
    };
    const Case cases[] = {
        {LoopType::Yoyo, 2, 1},        {LoopType::Yoyo, 3, 3},    {LoopType::Restart, 2, 3},
        {LoopType::Incremental, 3, 7}, {LoopType::Restart, 1, 3},
    };
    for (const Case& c : cases) {
        // The previous case leaves z at its own end, and the tween takes its start from the
        // current position.
        tr->set_local_position({0, 0, 1});
        int steps = 0, completes = 0;
        tween::local_move_z(*tr, 3, 0.2f)
            .ease(Ease::InOutCirc)
            .loops(c.loops, c.type)
            .on_step_complete([&] { ++steps; })
            .on_complete([&] { ++completes; });
        run(0.3);  // half way through the second loop (the first, when there is one loop)
        if (c.type == LoopType::Yoyo) {
            EXPECT_NEAR(tr->local_position().z, 2, 1e-3f) << "on its way back";
        }
        if (c.type == LoopType::Incremental) {
            // The second loop runs from 3 to 5, and InOutCirc gives 0.5 at its half, hence 4.
            EXPECT_NEAR(tr->local_position().z, 4, 1e-3f);
        }
        // Brings the total to 0.8 s, past the longest case of three 0.2 s loops. The step callback
        // is expected for the last loop too, next to the single completion.
        run(0.5);
        EXPECT_EQ(tr->local_position().z, c.end_z) << "loops " << c.loops << " type " << int(c.type);
        EXPECT_EQ(steps, c.loops);
        EXPECT_EQ(completes, 1);
    }
}

TEST_F(Tweens, InfiniteLoopRunsUntilKilled) {
    int completes = 0, steps = 0;
    auto t = tween::local_move_x(*tr, 1, 0.2f)
                 .ease(Ease::Linear)
                 .loops(-1, LoopType::Yoyo)
                 .on_step_complete([&] { ++steps; })
                 .on_complete([&] { ++completes; });
    // 10.1 s holds 50 whole loops of 0.2 s and half of another. That 51st loop runs forward, since
    // an even number came before it, so x is 0.5 on the way up.
    run(10.1);
    EXPECT_TRUE(t.is_active());
    EXPECT_EQ(steps, 50);
    EXPECT_NEAR(tr->local_position().x, 0.5f, 1e-3f);
    // A plain kill leaves the value where it is and does not count as completion.
    t.kill();
    const float x = tr->local_position().x;
    frames(10);
    EXPECT_FALSE(t.is_active());
    EXPECT_EQ(tr->local_position().x, x);
    EXPECT_EQ(completes, 0);
}

TEST_F(Tweens, KillAllOfTargetStopsOnlyItsTweensAndFiresNothing) {
    GameObject* other = GameObject::create("other");
    int completes = 0;
    auto count = [&] { ++completes; };
    tween::local_move(*tr, {1, 1, 1}, 0.5f).on_complete(count);
    tween::scale(*tr, 2.f, 0.5f).on_complete(count);
    tween::local_rotate(*tr, {0, 90, 0}, 0.5f).on_complete(count);
    float alpha = 0;
    // A getter and setter pair names no object by itself; target() ties this tween to obj so that
    // is_tweening and kill_all_of can find it.
    tween::to([&] { return alpha; }, [&](float a) { alpha = a; }, 1, 0.5f).target(obj).on_complete(count);
    auto keeps = tween::local_move(other->transform(), {5, 0, 0}, 0.5f);
    run(0.1);
    EXPECT_TRUE(tween::is_tweening(obj));
    const vec3 pos = tr->local_position();
    const float a = alpha;

    // The four are the move, the scale, the rotation and the targeted value tween. The last was
    // bound to the GameObject, yet it is found through the Transform.
    EXPECT_EQ(tween::kill_all_of(tr), 4) << "a Transform stands for its object";
    run(0.5);
    EXPECT_FALSE(tween::is_tweening(obj));
    EXPECT_EQ(tr->local_position(), pos);
    EXPECT_EQ(alpha, a);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(other->transform().local_position(), vec3(5, 0, 0)) << "other objects' tweens go on";
}

// The tween is completed after 3 frames, still inside its 0.5 s delay, so completing has to skip
// the delay as well as the motion. Asking again through complete or kill(true) must not fire the
// callback twice.
TEST_F(Tweens, CompleteJumpsToTheEndAndFiresOnce) {
    int completes = 0;
    auto t = tween::scale(*tr, vec3(2, 3, 4), 1.f).delay(0.5f).on_complete([&] { ++completes; });
    frames(3);
    tween::complete(t);
    EXPECT_EQ(tr->local_scale(), vec3(2, 3, 4));
    EXPECT_EQ(completes, 1);
    tween::complete(t);
    t.kill(true);
    frames(3);
    EXPECT_EQ(completes, 1);

    // kill(complete) does the same; a looping tween completes as one loop.
    auto loop = tween::local_move_x(*tr, 4, 1.f).loops(-1).on_complete([&] { ++completes; });
    frames(3);
    // An endless loop has no last value to jump to, so completing it settles at the end of one
    // pass, x = 4.
    tween::kill(loop, true);
    EXPECT_EQ(tr->local_position().x, 4);
    EXPECT_EQ(completes, 2);
    EXPECT_FALSE(loop.is_active());
}

TEST_F(Tweens, FromAndRelative) {
    tr->set_local_position({2, 0, 0});
    // The given vector is an offset from the start: 2 + 1 = 3.
    tween::local_move(*tr, {1, 0, 0}, 0.2f).relative();
    run(0.2);
    EXPECT_EQ(tr->local_position(), vec3(3, 0, 0));

    // Without an argument the given value becomes the start and the position held at the call, (3,
    // 0, 0), becomes the end.
    tween::local_move(*tr, {0, 5, 0}, 0.2f).from();
    EXPECT_EQ(tr->local_position(), vec3(0, 5, 0)) << "from() shows the given value at once";
    run(0.2);
    EXPECT_EQ(tr->local_position(), vec3(3, 0, 0));

    // With an argument the start is given outright and the tween's own value stays the end, so the
    // earlier position plays no part.
    tween::local_move(*tr, {1, 1, 1}, 0.2f).from(vec3(9, 9, 9));
    EXPECT_EQ(tr->local_position(), vec3(9, 9, 9));
    run(0.2);
    EXPECT_EQ(tr->local_position(), vec3(1, 1, 1));
}

// Calls tween::update directly, because the step has to straddle the end of the delay. If the
// unused part of that step were dropped, v would still be 0 after the second call.
TEST_F(Tweens, DelayHandsItsRemainderToTheTween) {
    float v = 0;
    tween::to([&] { return v; }, [&](float x) { v = x; }, 1, 0.1f).delay(0.1f).ease(Ease::Linear);
    tween::update(0.05f, 0.05f);
    EXPECT_EQ(v, 0);
    tween::update(0.1f, 0.1f);  // 0.05 of delay left, 0.05 into the tween
    EXPECT_NEAR(v, 0.5f, 1e-5f);
}

TEST_F(Tweens, ShortestRotationFrom350To10GoesThroughZero) {
    tr->set_local_euler_angles({0, 350, 0});
    // The short way is 20 degrees upwards, so a quarter of it is 355 and half is 360. Angles are
    // compared through angle_gap because the same rotation may read back as 0 or 360.
    tween::local_rotate(*tr, {0, 10, 0}, 1.f).ease(Ease::Linear);
    run(0.25);
    EXPECT_LT(angle_gap(tr->local_euler_angles().y, 355), 0.01f);
    run(0.25);
    EXPECT_LT(angle_gap(tr->local_euler_angles().y, 0), 0.01f);
    run(0.5);
    EXPECT_LT(angle_gap(tr->local_euler_angles().y, 10), 1e-3f);

    // Beyond 360 turns the whole way (the shortest way from 0 to 720 would not turn at all).
    tr->set_local_euler_angles({0, 0, 0});
    // 720 degrees ends in the orientation it began with, so only the points on the way show that
    // it turned: a quarter is 180 and three quarters is 540, again 180.
    tween::local_rotate(*tr, {0, 720, 0}, 1.f, RotateMode::FastBeyond360).ease(Ease::Linear);
    run(0.25);
    EXPECT_LT(angle_gap(tr->local_euler_angles().y, 180), 0.01f);
    run(0.5);
    EXPECT_LT(angle_gap(tr->local_euler_angles().y, 180), 0.01f) << "three quarters: 540";
    run(0.25);
    EXPECT_LT(angle_gap(tr->local_euler_angles().y, 0), 1e-3f);
}

// With the scale at 0 the scaled tween stays alive at its start. Once the scale is 1 again it
// still has its full 0.5 s to run.
TEST_F(Tweens, TimeScaleZeroFreezesScaledTweensOnly) {
    time().time_scale = 0;
    float scaled = 0, real = 0;
    tween::to([&] { return scaled; }, [&](float x) { scaled = x; }, 1, 0.5f);
    tween::to([&] { return real; }, [&](float x) { real = x; }, 1, 0.5f).unscaled();
    run(0.5);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(real, 1);
    time().time_scale = 1;
    run(0.5);
    EXPECT_EQ(scaled, 1);
}

TEST_F(Tweens, DestroyedTargetEndsTheTweenWithoutTouchingIt) {
    int completes = 0;
    auto t = tween::local_move(*tr, {1, 0, 0}, 0.5f).on_complete([&] { ++completes; });
    auto s = tween::sequence();
    // Covers a sequence whose step loses its target: the sequence ends too, and neither the
    // callback after that step nor its own completion fires. All three callbacks share one
    // counter, which must stay 0.
    s.append(tween::scale(*tr, 2.f, 0.2f)).append_callback([&] { ++completes; }).on_complete([&] {
        ++completes;
    });
    // Lets both tweens start and write to the object before it is destroyed.
    frames(2);
    GameObject::destroy(obj);
    frames(60);  // the object is freed at the end of the frame; ASan reports any later touch
    EXPECT_FALSE(t.is_active());
    EXPECT_FALSE(s.is_active());
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(tween::active_count(), 0);
}

TEST_F(Tweens, SequencePlacesStepsAtTheirTimes) {
    // An icon's flight: a relative burst, a pause, the flight, and a scale-in from the start.
    tr->set_position({100, 100, 0});
    tr->set_local_scale(vec3(0));
    int arrivals = 0;
    auto s = tween::sequence();
    s.append(tween::move(*tr, {-50, -200, 0}, 0.2f).relative().ease(Ease::InOutQuad))
        .append_interval(0.2f)
        .append(tween::move(*tr, {500, 900, 0}, 0.5f).ease(Ease::InOutQuad).on_complete([&] { ++arrivals; }))
        .insert(0, tween::scale(*tr, 1.f, 0.2f).ease(Ease::InQuad));
    // The length is 0.2 + 0.2 + 0.5. The scale inserted at 0 runs beside the burst and adds
    // nothing.
    EXPECT_FLOAT_EQ(s.duration(), 0.9f);
    run(0.1);
    // Half way through the burst, x is 100 - 50 / 2 = 75, and InQuad puts the scale at 0.5 * 0.5 =
    // 0.25.
    EXPECT_NEAR(tr->position().x, 75, 1e-3f);
    EXPECT_NEAR(tr->local_scale().x, 0.25f, 1e-4f);
    run(0.1);
    EXPECT_EQ(tr->position(), vec3(50, -100, 0));
    EXPECT_EQ(tr->local_scale(), vec3(1));
    run(0.2);
    EXPECT_EQ(tr->position(), vec3(50, -100, 0)) << "the pause holds";
    run(0.25);
    // At 0.65 s the flight is half done: 50 + (500 - 50) / 2 = 275. A start read when the sequence
    // was built would be 100 and give 300.
    EXPECT_NEAR(tr->position().x, 275, 1e-2f) << "the flight starts where the burst ended";
    run(0.25);
    EXPECT_EQ(tr->position(), vec3(500, 900, 0));
    EXPECT_EQ(arrivals, 1);
    EXPECT_FALSE(s.is_active());
}

// Runs the same sequence in frames and in one step of 1 s that passes its whole 0.2 s. The times
// are early 0.05, A and cb1 0.1, C 0.15, B and cb2 0.2; at equal times the step's completion comes
// before the callback appended after it, and the sequence's own completion is last.
TEST_F(Tweens, SequenceCallbacksFireOnceInTimeOrderEvenInOneLongStep) {
    for (bool one_step : {false, true}) {
        calls.clear();
        tr->set_local_position(vec3(0));
        auto s = tween::sequence();
        s.append(tween::local_move_x(*tr, 1, 0.1f).on_complete(record("A")))
            .append_callback(record("cb1"))
            .append(tween::local_move_y(*tr, 1, 0.1f).on_complete(record("B")))
            .join(tween::local_move_z(*tr, 1, 0.05f).on_complete(record("C")))
            .insert_callback(0.05f, record("early"))
            .append_callback(record("cb2"))
            .on_complete(record("seq"));
        if (one_step)
            tween::update(1, 1);
        else
            run(0.5);
        EXPECT_EQ(calls, (std::vector<std::string>{"early", "A", "cb1", "C", "B", "cb2", "seq"}))
            << (one_step ? "one step" : "frames");
        EXPECT_EQ(tr->local_position(), vec3(1));
    }
}

TEST_F(Tweens, LoopingSequenceRestartsFromTheFirstStepsStart) {
    int cbs = 0, completes = 0;
    auto s = tween::sequence();
    s.append(tween::local_move_x(*tr, 1, 0.5f).ease(Ease::Linear))
        .append(tween::local_move_x(*tr, 2, 0.5f).ease(Ease::Linear))
        .append_callback([&] { ++cbs; })
        .loops(2)
        .on_complete([&] { ++completes; });
    run(1.25);
    // A quarter second into the second loop, x is back on its way from 0 to 1. Going on from the 2
    // that the first loop left would give another value.
    EXPECT_NEAR(tr->local_position().x, 0.5f, 1e-3f);
    run(0.75);
    EXPECT_EQ(tr->local_position().x, 2);
    EXPECT_EQ(cbs, 2);
    EXPECT_EQ(completes, 1);

    // Yoyo plays the second loop backwards and ends at the start.
    auto y = tween::sequence();
    y.append(tween::local_move_x(*tr, 3, 0.5f).ease(Ease::Linear))
        .append(tween::local_move_y(*tr, 1, 0.5f).ease(Ease::Linear))
        .loops(2, LoopType::Yoyo);
    run(1.25);
    // The way back undoes the last step first, so y falls from 1 to 0.5 while x still stands at 3.
    EXPECT_EQ(tr->local_position().x, 3);
    EXPECT_NEAR(tr->local_position().y, 0.5f, 1e-3f);
    run(0.75);
    EXPECT_EQ(tr->local_position(), vec3(2, 0, 0));
}

// Callbacks run while the update pass is under way, so kills and new tweens made there change the
// set of tweens being stepped.
TEST_F(Tweens, KillingAndCreatingFromCallbacksIsSafe) {
    float a = 0, b = 0, c = 0;
    auto tb = tween::to([&] { return b; }, [&](float x) { b = x; }, 1, 1.f);
    // Declared outside the callback so that the tween created there can be checked after the pass.
    TweenRef tc;
    auto ta = tween::to([&] { return a; }, [&](float x) { a = x; }, 1, 0.1f)
                  .on_update([&] { tween::kill(tb); })
                  .on_complete([&] {
                      tween::kill_all_of(obj);
                      tc = tween::to([&] { return c; }, [&](float x) { c = x; }, 1, 0.5f);
                  });
    run(0.1);
    EXPECT_EQ(a, 1);
    EXPECT_FALSE(tb.is_active());
    EXPECT_TRUE(tc.is_active());
    EXPECT_EQ(c, 0) << "a tween made during the pass starts on the next frame";
    frames(1);
    EXPECT_GT(c, 0);

    // A forever loop that kills itself on a step.
    int steps = 0;
    // Declared before the tween is made, because the callback captures this handle by reference
    // and needs it to be set by the time the first loop ends.
    TweenRef self;
    self = tween::local_move_x(*tr, 1, 0.1f).loops(-1).on_step_complete([&] {
        if (++steps == 3) tween::kill(self);
    });
    // Time for ten loops of 0.1 s, so a count of 3 shows that the kill stopped the loop at once.
    run(1);
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(self.is_active());
}

TEST_F(Tweens, PauseHoldsAndRestartReplaysAKeptTween) {
    int completes = 0;
    // Without auto_kill(false) the tween would be gone at its end, and restart() would have
    // nothing to replay.
    auto t = tween::local_move_x(*tr, 2, 0.5f).ease(Ease::Linear).auto_kill(false).on_complete([&] {
        ++completes;
    });
    run(0.25);
    t.pause();
    run(1);
    EXPECT_NEAR(tr->local_position().x, 1, 1e-3f);
    t.play();
    run(0.25);
    EXPECT_EQ(tr->local_position().x, 2);
    EXPECT_TRUE(t.is_active()) << "kept after its end without auto-kill";
    EXPECT_TRUE(t.is_complete());
    t.restart();
    // Restart rewinds at once, before any frame, to the start the tween first recorded and not to
    // the current 2. The replay then completes a second time.
    EXPECT_EQ(tr->local_position().x, 0);
    run(0.5);
    EXPECT_EQ(tr->local_position().x, 2);
    EXPECT_EQ(completes, 2);
}

// The child is inactive through its parent only. Tweens follow their own clock and do not ask
// whether the object is active.
TEST_F(Tweens, InactiveObjectKeepsTweening) {
    GameObject* child = GameObject::create("child", obj);
    obj->set_active(false);
    tween::scale(child->transform(), 3.f, 0.2f);
    run(0.2);
    EXPECT_EQ(child->transform().local_scale(), vec3(3));
}

TEST_F(Tweens, HandlesAndSequencesRejectMisuseQuietly) {
    std::vector<std::string> lines;
    auto previous = set_log_sink([&](LogLevel, std::string_view text) { lines.emplace_back(text); });
    auto t = tween::local_move_x(*tr, 1, 0.1f);
    auto s1 = tween::sequence();
    auto s2 = tween::sequence();
    s1.append(t);
    s2.append(t);   // already in s1
    s1.append(s1);  // itself
    // One frame starts s1, which closes it to further steps.
    frames(1);
    s1.append(tween::local_move_y(*tr, 1, 0.1f));  // s1 has started
    set_log_sink(previous);
    // One line for each refused append: a tween that already has a sequence, a sequence put into
    // itself, and a step added after the start. The durations below show that none of them changed
    // a timeline.
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_FLOAT_EQ(s1.duration(), 0.1f);
    EXPECT_FLOAT_EQ(s2.duration(), 0);

    tween::kill_all();
    EXPECT_FALSE(t.is_active());
    t.ease(Ease::InBack).loops(3).on_complete([] {});  // on a dead handle: nothing happens
    // A default handle refers to no tween and answers with zero and false.
    EXPECT_EQ(TweenRef().duration(), 0.f);
    EXPECT_FALSE(TweenRef().is_active());
}

}  // namespace
