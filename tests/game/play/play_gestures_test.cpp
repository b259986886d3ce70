// The play screen's gestures without a scene: which pointer paths are taps and which are turns, at the
// slop's edge, when the pointer comes back, when presses are not tracked (a tutorial tap step), when a
// second finger touches, and when a finger is held into a pause; a released turn never moves on.
#include "game/ui/play_gestures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr float kSlop = 5;
constexpr float kPerPixel = -0.5f;  // dragging right lowers the heading
constexpr float kDt = 1.0f / 60;

PointerFrame Down(float x) {
    return {true, true, false, x, kDt};
}
PointerFrame Held(float x) {
    return {false, true, false, x, kDt};
}
PointerFrame Up(float x) {
    return {false, false, true, x, kDt};
}

struct Trace {
    std::vector<Gesture> ends;  // what each frame returned
    float maxHeading = 0;       // the largest turn seen while the pointer was down
};

Trace Feed(PlayGestures& g, const std::vector<PointerFrame>& frames, bool track = true) {
    Trace r;
    for (const PointerFrame& f : frames) {
        r.ends.push_back(g.Step(f, kPerPixel, kSlop, track));
        if (std::abs(g.turn.heading()) > std::abs(r.maxHeading)) r.maxHeading = g.turn.heading();
    }
    return r;
}

TEST(PlayGestures, TapsAndTurnsByTheDistanceFromThePressPoint) {
    struct Case {
        const char* what;
        std::vector<PointerFrame> frames;
        bool track;
        Gesture end;
        bool turned;  // the cabinet's heading moved while the pointer was down
    };
    const Case cases[] = {
        {"press and release in one frame", {{true, false, true, 100, kDt}}, true, Gesture::Tap, false},
        {"still press", {Down(100), Held(100), Up(100)}, true, Gesture::Tap, false},
        {"wobble up to the slop",
         {Down(100), Held(105), Held(95), Held(103), Up(105)},
         true,
         Gesture::Tap,
         false},
        {"just past the slop", {Down(100), Held(106), Up(106)}, true, Gesture::TurnEnd, true},
        {"past the slop at the release", {Down(100), Held(102), Up(110)}, true, Gesture::TurnEnd, true},
        {"out and back to the press point",
         {Down(100), Held(140), Held(100), Up(100)},
         true,
         Gesture::TurnEnd,
         true},
        {"slow drag, a pixel a frame",
         {Down(100), Held(101), Held(102), Held(103), Held(104), Held(105), Held(106), Held(107), Up(107)},
         true,
         Gesture::TurnEnd,
         true},
        {"untracked press and drag", {Down(100), Held(160), Up(160)}, false, Gesture::Tap, false},
        {"release with no press seen", {Up(100)}, true, Gesture::Tap, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayGestures g;
        const Trace r = Feed(g, c.frames, c.track);
        for (size_t i = 0; i + 1 < r.ends.size(); ++i) EXPECT_EQ(r.ends[i], Gesture::None) << "frame " << i;
        EXPECT_EQ(r.ends.back(), c.end);
        EXPECT_EQ(r.maxHeading != 0, c.turned) << r.maxHeading;
        EXPECT_FALSE(g.isBeginRotate) << "a release ends the gesture";
        EXPECT_EQ(g.rotateSpeed, 0);
    }
}

// No inertia: the cabinet stands where the finger let go, however fast the drag was, and stays there.
TEST(PlayGestures, ReleasedTurnStaysWhereTheFingerLetGo) {
    struct Case {
        const char* what;
        std::vector<PointerFrame> frames;
        float heading;
    };
    const Case cases[] = {
        {"slow drag", {Down(100), Held(110), Held(120), Up(120)}, 20 * kPerPixel},
        {"flick", {Down(100), Held(160), Held(250), Up(300)}, 200 * kPerPixel},
        {"held still before the release",
         {Down(100), Held(120), Held(120), Held(120), Up(120)},
         20 * kPerPixel},
        {"back towards the press point", {Down(100), Held(400), Up(130)}, 30 * kPerPixel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayGestures g;
        Feed(g, c.frames);
        EXPECT_FLOAT_EQ(g.turn.heading(), c.heading);
        EXPECT_EQ(g.mouseStartPos.x, 0);
        EXPECT_EQ(g.mouseEndPos.x, 0);
        for (int i = 0; i < 180; ++i) g.Advance(kDt);
        EXPECT_FALSE(g.turn.moving());
        EXPECT_FLOAT_EQ(g.turn.heading(), c.heading) << "no coast, no snap to a box";
    }
}

// A second finger (a pinch) cancels the gesture where the cabinet is: it turns no further, its release
// is neither a tap nor the end of a turn, and the next press starts afresh.
TEST(PlayGestures, SecondFingerCancelsTheTurn) {
    auto with = [](PointerFrame f, int others) {
        f.others = others;
        return f;
    };
    struct Case {
        const char* what;
        std::vector<PointerFrame> frames;
        float heading;  // where the cabinet stays
    };
    const Case cases[] = {
        {"pinch after a turn began",
         {Down(100), Held(120), with(Held(130), 1), with(Held(400), 1), with(Up(400), 1)},
         20 * kPerPixel},
        {"second finger first", {with(Down(100), 1), with(Held(300), 1), Up(300)}, 0},
        {"second finger lifts before the pointer", {Down(100), with(Held(100), 1), Held(300), Up(300)}, 0},
        {"second finger touches in the release frame",
         {Down(100), Held(120), with(Up(300), 1)},
         20 * kPerPixel},
        {"still press with a second finger", {Down(100), with(Held(100), 1), Up(100)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayGestures g;
        const Trace r = Feed(g, c.frames);
        for (size_t i = 0; i + 1 < r.ends.size(); ++i) EXPECT_EQ(r.ends[i], Gesture::None) << "frame " << i;
        EXPECT_EQ(r.ends.back(), Gesture::Cancelled);
        EXPECT_FLOAT_EQ(g.turn.heading(), c.heading);
        EXPECT_FALSE(g.isBeginRotate);
        // One finger again: a plain drag turns from where the cabinet stands.
        Feed(g, {Down(100), Held(110)});
        EXPECT_FLOAT_EQ(g.turn.heading(), c.heading + 10 * kPerPixel);
        EXPECT_EQ(g.Step(Up(110), kPerPixel, kSlop, true), Gesture::TurnEnd);
    }
}

// A finger held into a pause lets go of the cabinet; its release after the pause must not pick or drop
// when the gesture was a turn, and a still press is a tap as before.
TEST(PlayGestures, FingerHeldIntoAPause) {
    struct Case {
        const char* what;
        float heldAt;
        Gesture end;
    };
    for (const Case& c : {Case{"turning", 150, Gesture::TurnEnd}, Case{"still", 100, Gesture::Tap}}) {
        SCOPED_TRACE(c.what);
        PlayGestures g;
        Feed(g, {Down(100), Held(c.heldAt)});
        g.LetGo();
        EXPECT_FALSE(g.turn.pressed());
        EXPECT_EQ(g.Step(Up(c.heldAt), kPerPixel, kSlop, true), c.end);
    }
}

TEST(PlayGestures, WinSpinTurnsSteadilyUntilStopped) {
    PlayGestures g;
    g.Spin(1.5f);
    for (int i = 0; i < 60; ++i) g.Advance(kDt);
    EXPECT_NEAR(g.turn.heading(), 75, 1e-3f) << "1.5 x 50 degrees a second";
    g.Stop();
    EXPECT_FALSE(g.isBeginRotate);
    for (int i = 0; i < 180; ++i) g.Advance(kDt);
    EXPECT_NEAR(g.turn.heading(), 75, 1e-3f) << "stops where it is";
}

}  // namespace
