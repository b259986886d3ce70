#include <gtest/gtest.h>

#include "data_fixture.h"
#include "engine/core/app.h"
#include "engine/core/context.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "game/data/ui_config.h"

namespace {

// UI_Config as a scene component: the engine's lifecycle drives start-up, upkeep and the counters.
class UIConfigLifecycleTest : public DataTest {
protected:
    eng::ContextScope context;  // each test's own scene and frame loop

    void TearDown() override {
        context.end();  // the configuration object goes before the store it saves to
        eng::screen() = eng::Screen{};
        DataTest::TearDown();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) eng::app().frame(1.0 / 60);
    }
};

TEST_F(UIConfigLifecycleTest, CreationLoadsEverythingAndFramesRunTheUpkeep) {
    eng::screen().width = 1080;
    eng::screen().height = 2400;
    auto* obj = eng::GameObject::create("UI_Config");
    auto* config = obj->add_component<UI_Config>();
    // awake: the start-up sequence has run, the first upkeep waits for start().
    EXPECT_EQ(UI_Config::Instance, config);
    EXPECT_TRUE(config->IsLoadedDone());
    EXPECT_NEAR(config->cameraFieldOfView, 77.29f, 0.01f);
    EXPECT_EQ(UserData::GetLoginDays(), 0);

    UserData::SetInfinitePower(10);
    frames(60);  // start() runs the daily reset; every frame takes its time off the countdown
    EXPECT_EQ(UserData::GetLoginDays(), 1);
    EXPECT_NEAR(UserData::GetInfinitePower(), 9.0f, 0.02f);
    EXPECT_GT(UserData::GetOnlineTime() + config->time, 0.9f);  // fixed steps counted online time

    // Resume on the next day runs the reset again; pausing does not.
    eng::clock().set(at("2024-03-08 09:00:00"));
    eng::app().set_paused(true);
    EXPECT_EQ(UserData::GetLoginDays(), 1);
    eng::app().set_paused(false);
    EXPECT_EQ(UserData::GetLoginDays(), 2);
}

}  // namespace
