// The play screen's gestures without a scene: which pointer paths are taps and which are turns, at the
// slop's edge, when the pointer comes back, when presses are not tracked (a tutorial tap step) and when
// a finger is held into a pause.
#include "game/ui/play_gestures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr float kSlop = 5;
constexpr float kPerPixel = -0.5f;  // dragging right lowers the heading
constexpr int kBoxes = 4;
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
        r.ends.push_back(g.Step(f, kPerPixel, kSlop, kBoxes, track));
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

TEST(PlayGestures, TurnFollowsTheDragAndComesToRestFacingABox) {
    PlayGestures g;
    Feed(g, {Down(100), Held(120)});
    EXPECT_TRUE(g.isBeginRotate);
    EXPECT_FLOAT_EQ(g.turn.heading(), 20 * kPerPixel);
    EXPECT_LT(g.rotateSpeed, 0);
    EXPECT_EQ(g.mouseStartPos.x, 100);
    EXPECT_EQ(g.mouseEndPos.x, 120);
    Feed(g, {Held(120), Held(120), Held(120), Held(120)});  // held still: the release flicks nothing
    EXPECT_EQ(g.Step(Up(120), kPerPixel, kSlop, kBoxes, true), Gesture::TurnEnd);
    EXPECT_EQ(g.mouseStartPos.x, 0);
    EXPECT_EQ(g.mouseEndPos.x, 0);
    for (int i = 0; i < 180; ++i) g.Advance(kDt);
    EXPECT_FALSE(g.turn.moving());
    EXPECT_FLOAT_EQ(g.turn.heading(), 0) << "a short turn settles back to the nearest box";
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
        g.LetGo(kBoxes);
        EXPECT_FALSE(g.turn.pressed());
        EXPECT_EQ(g.Step(Up(c.heldAt), kPerPixel, kSlop, kBoxes, true), c.end);
    }
}

TEST(PlayGestures, WinSpinTurnsSteadilyUntilStopped) {
    PlayGestures g;
    g.Spin(1.5f);
    for (int i = 0; i < 60; ++i) g.Advance(kDt);
    EXPECT_NEAR(g.turn.heading(), 75, 1e-3f) << "1.5 x 50 degrees a second";
    g.Stop(kBoxes);
    EXPECT_FALSE(g.isBeginRotate);
    for (int i = 0; i < 180; ++i) g.Advance(kDt);
    EXPECT_FLOAT_EQ(g.turn.heading(), 90) << "rests with a box facing the camera";
}

}  // namespace
