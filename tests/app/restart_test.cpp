// The driver's `restart` in a headless game on a scratch data folder: each start runs in a fresh engine
// context, so what a run leaves behind (objects, frame hooks, tweens, a press on the interface, queued
// pointer events, template origins, routines, time, the level builder's last random pick) is gone after
// it, each run has its own services and save store, nothing of a run outlives it, and two restarts in a
// row leave the game as the first restart did.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/driver/driver.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"
#include "game/app/game_app.h"
#include "game/app/options.h"
#include "game/data/static_data.h"
#include "game/data/user_data.h"
#include "game/services/game_services.h"
#include "game/ui/ui_win.h"
#include "tests/app/headless_options.h"
#include "tests/common/fresh_folder.h"
#include "tests/common/shipped_assets.h"

namespace fs = std::filesystem;

namespace {

int CountObjects(const eng::GameObject* o) {
    int n = 1;
    for (int i = 0; i < o->transform().child_count(); ++i)
        n += CountObjects(o->transform().child(i)->game_object());
    return n;
}

// What a run holds in the engine, as one comparable value.
nlohmann::json Snapshot() {
    int objects = 0;
    for (const auto& r : eng::scene().roots()) objects += CountObjects(r.get());
    return {{"objects", objects},
            {"routines", eng::scene().routine_count()},
            {"hooks", eng::app().hook_count()},
            {"tweens", eng::tween::active_count()},
            {"template_origins", eng::Templates::tracked_objects()},
            {"pending_input", eng::input().has_pending()},
            {"pointer_held", eng::input().pointer_held()},
            {"pressed", eng::event_system().pressed_object() != nullptr},
            {"frame", eng::time().frame},
            {"time_scale", eng::time().time_scale},
            {"last_random_level", static_cast<int>(StaticData::lastRandomLevel)},
            {"can_rate", static_cast<bool>(UI_Win::isCanRate)},
            {"services", GameServices::Current().Installed().topBar != &NoTopBar()},
            {"store", UserData::Store() != nullptr}};
}

// Leaves state behind the way a run cut short would: a long value tween, a stray frame hook, a press on
// the interface still held, pointer events queued and never applied, a changed time scale.
void LeaveStateBehind(float* tweened) {
    eng::tween::to([tweened] { return *tweened; }, [tweened](float v) { *tweened = v; }, 1.0f, 1000.0f);
    eng::app().add_hook(eng::Phase::Update, [] {});
    eng::input().queue({eng::PointerEvent::Kind::Press, {540, 960}});
    eng::app().frame(1.0 / 60);  // the press lands on whatever is in the middle of the screen
    eng::input().queue({eng::PointerEvent::Kind::Move, {600, 900}});
    eng::input().queue({eng::PointerEvent::Kind::Release, {600, 900}});
    eng::time().time_scale = 0.5f;
    StaticData::lastRandomLevel = 42;
    UI_Win::isCanRate = true;  // as the rate prompt leaves it for the next win screen
}

TEST(Restart, TwoRestartsInARowLeaveNothingOfTheRunsBefore) {
    const fs::path dir = test_support::FreshFolder("cs-restart");
    ASSERT_FALSE(dir.empty());
    const fs::path script = dir / "restart.script";
    // The first start shows the consent form; once answered, later starts open on the same screens.
    std::ofstream(script)
        << "frames 120\nads consent accept\nframes 120\nsnap\nleave\nrestart\nframes 120\nsnap\n"
           "leave\nrestart\nframes 120\nsnap\nquit\n";

    cs::Options o = test_support::HeadlessOptions(dir, script);
    o.run_seed = 1;

    std::vector<nlohmann::json> snaps;
    float tweened = 0;
    cs::GameApp app(o);
    app.driver().add_command("snap", "", "record a snapshot of the engine state",
                             [&](const eng::Driver::Args&, std::ostream&) { snaps.push_back(Snapshot()); });
    app.driver().add_command(
        "leave", "", "leave state behind for the restart to clear",
        [&](const eng::Driver::Args&, std::ostream&) {
            LeaveStateBehind(&tweened);
            const nlohmann::json left = Snapshot();
            // The leftovers are really there before the restart.
            EXPECT_TRUE(left["pending_input"].get<bool>()) << left.dump();
            EXPECT_GT(left["hooks"].get<size_t>(), snaps.back()["hooks"].get<size_t>()) << left.dump();
            EXPECT_GT(left["tweens"].get<int>(), snaps.back()["tweens"].get<int>()) << left.dump();
        });
    ASSERT_EQ(app.run(), 0);

    ASSERT_EQ(snaps.size(), 3u);
    EXPECT_GT(snaps[0]["objects"].get<int>(), 50) << "the game did not start: " << snaps[0].dump();
    for (const auto& s : snaps)  // a past run's objects keep no origin
        EXPECT_LE(s["template_origins"].get<size_t>(), s["objects"].get<size_t>()) << s.dump();
    EXPECT_EQ(snaps[1]["pending_input"], false);
    EXPECT_EQ(snaps[1]["pointer_held"], false);
    EXPECT_EQ(snaps[1]["pressed"], false);
    EXPECT_EQ(snaps[1]["time_scale"], 1.0f);
    EXPECT_EQ(snaps[1]["frame"], 120) << "the second run's frames count from 0";
    EXPECT_EQ(snaps[1]["last_random_level"], -1);
    EXPECT_EQ(snaps[1]["can_rate"], false);
    for (const auto& s : snaps) {  // each run has its own services and store
        EXPECT_TRUE(s["services"].get<bool>()) << s.dump();
        EXPECT_TRUE(s["store"].get<bool>()) << s.dump();
    }
    // Nothing of the runs is left outside them once the game has stopped.
    EXPECT_EQ(UserData::Store(), nullptr);
    EXPECT_EQ(GameServices::Current().Installed().topBar, &NoTopBar());
    EXPECT_EQ(static_cast<int>(StaticData::lastRandomLevel), -1);
    EXPECT_FALSE(UI_Win::isCanRate);
    EXPECT_EQ(snaps[1], snaps[2]) << "after the first restart:  " << snaps[1].dump()
                                  << "\nafter the second restart: " << snaps[2].dump();
}

}  // namespace
