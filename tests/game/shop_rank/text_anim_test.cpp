// The count-up label: the values it shows step by step, the exact end value, restarts and the pace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/context.h"
#include "engine/core/scene.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_components.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_text_anim.h"

namespace {

class TextAnimTest : public ::testing::Test {
protected:
    eng::ContextScope context;  // each test's own scene and frame loop
    UI_TextAnim* anim = nullptr;
    void SetUp() override {
        eng::register_ui_components();
        eng::GameObject* o = eng::GameObject::create("Label");
        o->add_component<eng::Text>();
        anim = o->add_component<UI_TextAnim>();
    }
    std::string Shown() const { return screen_widgets::Text(anim->game_object()); }
    // The label after Init and after each of `steps` steps.
    std::vector<std::string> Run(double start, double end, const char* prefix, int sum, int type, int steps) {
        anim->Init(start, end, prefix, sum, type);
        std::vector<std::string> out{Shown()};
        for (int i = 0; i < steps; ++i) {
            anim->OnAddAnim();
            out.push_back(Shown());
        }
        return out;
    }
};

TEST_F(TextAnimTest, StepsFromStartToTheExactEnd) {
    using V = std::vector<std::string>;
    struct Case {
        double start, end;
        const char* prefix;
        int sum, type;
        V shown;  // after Init, then after each step up to the stopping one
    } cases[] = {
        {50, 0, "# ", 10, 0,
         V{"# 50", "# 45", "# 40", "# 35", "# 30", "# 25", "# 20", "# 15", "# 10", "# 5", "# 0", "# 0"}},
        {100, 137, "", 10, 0,
         V{"100", "103", "107", "111", "114", "118", "122", "125", "129", "133", "137", "137"}},
        // A score that falls: truncation is towards zero on both sides of it.
        {20, -10, "", 3, 0, V{"20", "10", "0", "-10", "-10"}},
        {5, -5, "", 4, 0, V{"5", "2", "0", "-2", "-5", "-5"}},
        // 61 / 7 x 7 is 60.99999999999999: the last step still shows the end itself.
        {0, 61, "", 7, 0, V{"0", "8", "17", "26", "34", "43", "52", "61", "61"}},
        // The largest score a save holds is counted exactly and never passed.
        {2147483637, 2147483647, "", 10, 0,
         V{"2147483637", "2147483638", "2147483639", "2147483640", "2147483641", "2147483642", "2147483643",
           "2147483644", "2147483645", "2147483646", "2147483647", "2147483647"}},
        {-2147483647, -2147483645, "# ", 2, 0,
         V{"# -2147483647", "# -2147483646", "# -2147483645", "# -2147483645"}},
        // Other types show the plain decimal form.
        {1, 2, "x", 4, 1, V{"x1", "x1.25", "x1.5", "x1.75", "x2", "x2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end));
        EXPECT_EQ(Run(c.start, c.end, c.prefix, c.sum, c.type, static_cast<int>(c.shown.size()) - 1),
                  c.shown);
        EXPECT_FALSE(anim->isAnim) << "the step after the last one stops the count";
    }
}

TEST_F(TextAnimTest, RunsOneStepPerIntervalAndStopsAfterTheLast) {
    anim->Init(0, 100, "", 10, 0);
    EXPECT_EQ(Shown(), "0");
    int changes = 0, frames = 0;
    std::string last = Shown();
    while (anim->isAnim && frames < 600) {
        eng::app().frame(1.0 / 60);
        ++frames;
        if (Shown() != last) ++changes, last = Shown();
    }
    EXPECT_FALSE(anim->isAnim);
    EXPECT_EQ(Shown(), "100");
    EXPECT_EQ(changes, 10) << "ten values after the start; the stopping step repeats the end";
    // Each step waits for more than 0.05 s: at 60 frames a second that is every fourth frame at best.
    EXPECT_GE(frames, 11 * 3);
    EXPECT_LE(frames, 11 * 4 + 1);

    // One step per frame however long the frame.
    anim->Init(0, 100, "", 10, 0);
    eng::app().frame(1.0);
    EXPECT_EQ(Shown(), "10");
}

TEST_F(TextAnimTest, InitRestartsARunningCount) {
    anim->Init(0, 100, "", 10, 0);
    for (int i = 0; i < 4; ++i) anim->OnAddAnim();
    EXPECT_EQ(Shown(), "40");
    anim->Init(500, 400, "# ", 2, 0);
    EXPECT_EQ(Shown(), "# 500");
    EXPECT_EQ(anim->animNum, 0);
    anim->OnAddAnim();
    EXPECT_EQ(Shown(), "# 450");
}

TEST_F(TextAnimTest, NoStepsShowsTheEndAtOnce) {
    for (int sum : {0, -3}) {
        SCOPED_TRACE(sum);
        anim->Init(10, 20, "# ", sum, 0);
        EXPECT_EQ(Shown(), "# 20");
        EXPECT_FALSE(anim->isAnim);
        eng::app().frame(0.1);
        EXPECT_EQ(Shown(), "# 20");
    }
}

}  // namespace
