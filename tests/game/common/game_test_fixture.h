#pragma once
// Set-up shared by the game's panel tests. Three layers, each test fixture taking the one it needs:
//  - SceneTest: a fresh engine context for each test, frames stepped by hand at 60 per second.
//  - GameTest: adds a fresh folder of its own and a save store on it, both dropped in TearDown.
//  - PanelTest: adds panel templates copied from the shipped assets or written as stubs, captured
//    error lines, the game's own services with recorders where a test watches (prompts, advert weights,
//    rewarded requests, reward fly-ins) and look-ups on panels and widgets.
// Each fixture calls the pieces it needs from its own SetUp, in its own order.
// SetForRun flips a class-level switch (a StaticData field) for the current engine context only.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/assets/template.h"
#include "engine/core/app.h"
#include "engine/core/clock.h"
#include "engine/core/context.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_components.h"
#include "game/data/user_data.h"
#include "game/services/text_node.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_parent.h"
#include "game/ui/ui_services.h"
#include "tests/common/shipped_assets.h"
#include "tests/game/common/fake_services.h"

namespace game_test {

namespace fs = std::filesystem;

// The values SetForRun replaced, put back when the engine context that holds them ends, newest first
// (so a field set twice gets its first value back).
struct RunRestores {
    std::vector<std::function<void()>> undo;
    RunRestores() = default;
    RunRestores(const RunRestores&) = delete;
    RunRestores& operator=(const RunRestores&) = delete;
    ~RunRestores() {
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) (*it)();
    }
};

// Sets `field` to `value` until the current engine context ends (a test's ContextScope: at its end() or
// when the fixture goes): the old value comes back however the test ended, a failed ASSERT included,
// so no flipped switch reaches the next test. With no scope alive it would last the whole process.
template <class T, class V>
void SetForRun(T& field, V&& value) {
    eng::context().slot<RunRestores>().undo.push_back([&field, old = field] { field = old; });
    field = std::forward<V>(value);
}

// An inactive panel template whose only component is `type`.
inline std::string StubTemplate(const std::string& type) {
    return R"({"name":"x","active":false,"components":[{"type":")" + type + R"("}]})";
}

// A panel that counts its openings.
class CountingPanel : public UIParent {
public:
    int opens = 0;
    void OpenPanel() override {
        ++opens;
        UIParent::OpenPanel();
    }
};

// Inactive children of `canvas`, one per name, each holding a `Panel`: the screens a test only needs
// the panel manager to find.
template <class Panel>
void AddPanels(eng::GameObject* canvas, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        eng::GameObject* p = eng::GameObject::create(n, canvas);
        p->set_active(false);
        p->add_component<Panel>();
    }
}

class SceneTest : public ::testing::Test {
protected:
    // The test's own engine context: scene, frame loop, time, input, tweens and interface events, fresh
    // for each test. A tear-down ends it before closing what the objects report to.
    eng::ContextScope context;

    static void frames(int n) {
        for (int i = 0; i < n; ++i) eng::app().frame(1.0 / 60);
    }
    static void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
};

class GameTest : public SceneTest {
protected:
    fs::path root;                           // this test's own folder
    std::unique_ptr<eng::PrefsStore> store;  // the save store UserData reads, on root/prefs.db

    // A fresh folder under CS_TEST_TMP (or the system temp folder), unique to this run.
    void MakeRoot(const std::string& prefix) {
        const char* base = std::getenv("CS_TEST_TMP");
        const fs::path parent = base && *base ? fs::path(base) : fs::temp_directory_path();
        std::string pattern = (parent / (prefix + "-XXXXXX")).string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot make a folder in " << parent;
        root = pattern;
    }
    void OpenStore() {
        store = std::make_unique<eng::PrefsStore>();
        ASSERT_TRUE(store->open(root / "prefs.db"));
        UserData::SetStore(store.get());
    }
    // Resources from the shipped assets folder and a fresh template cache.
    static void UseShippedAssets() {
        const fs::path assets = test_support::ShippedAssets();
        ASSERT_FALSE(assets.empty()) << "CS_ASSETS_DIR not set";
        eng::Resources::set_root(assets);
        eng::Templates::clear_cache();
    }

    void TearDown() override {
        context.end();  // the objects go before the store they save to
        UserData::SetStore(nullptr);
        store.reset();
        if (!root.empty()) {
            std::error_code ec;
            fs::remove_all(root, ec);
        }
    }
};

class PanelTest : public GameTest {
protected:
    FakeServices services{GameServiceSet()};  // current for the whole test, the game's own until recorded
    std::vector<std::string> errors;          // error log lines (missing widgets, bad templates)
    std::vector<int>& prompts = services.prompts;                   // messages shown
    std::vector<float>& weights = services.weights;                 // interstitial weights reported
    std::vector<std::string>& adverts = services.adverts;           // rewarded requests by award name
    std::function<void()>& pendingReward = services.pendingReward;  // the last request's reward
    std::vector<std::pair<int, int>>& awards = services.awards;     // reward fly-ins started (kind, amount)
    bool oneRewardPerRequest = false;  // watchAdvert() consumes the request it pays

    // Shipped templates copied into root/Prefabs/UI, so a test sees only the panels it names.
    void ShipTemplates(std::initializer_list<const char*> names) {
        const fs::path assets = test_support::ShippedAssets();
        ASSERT_FALSE(assets.empty()) << "CS_ASSETS_DIR not set";
        fs::create_directories(root / "Prefabs/UI");
        for (const char* t : names)
            fs::copy_file(assets / "Prefabs/UI" / (std::string(t) + ".json"),
                          root / "Prefabs/UI" / (std::string(t) + ".json"));
    }
    // A shipped asset folder (relative to the assets root) linked into root.
    void LinkAssets(const char* rel) {
        const fs::path assets = test_support::ShippedAssets();
        ASSERT_FALSE(assets.empty()) << "CS_ASSETS_DIR not set";
        fs::create_directory_symlink(assets / rel, root / rel);
    }
    // Stub templates for the panels a test only needs to exist, each with the component `type`.
    void StubTemplates(std::initializer_list<const char*> names, const std::string& type = "StubPanel") {
        fs::create_directories(root / "Prefabs/UI");
        for (const char* n : names)
            std::ofstream(root / "Prefabs/UI" / (std::string(n) + ".json")) << StubTemplate(type);
    }

    // Templates load from root, with the engine's interface components and the game's services known.
    void LoadTemplatesFromRoot() {
        eng::Resources::set_root(root);
        eng::Templates::clear_cache();
        eng::register_ui_components();
        RegisterServicesComponents();
    }
    // The clock stands still at `when` until a frame moves it; TearDown gives back the system time.
    static void SetClock(const char* when = "2026-03-02 10:00:00") {
        eng::clock().set(*eng::DateTime::parse(when, "yyyy-MM-dd HH:mm:ss"));
    }

    void CaptureErrors() {
        savedSink = eng::set_log_sink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Error) errors.emplace_back(line);
        });
        capturing = true;
    }
    void RecordPrompts() { services.Record(FakeServices::kPrompts); }
    void RecordWeights() { services.Record(FakeServices::kWeights); }
    void RecordAdverts() { services.Record(FakeServices::kAdverts); }
    // Fly-ins credit at once: no icon art to fly.
    void RecordAwards() { services.Record(FakeServices::kAwards); }
    // Pays the last rewarded request. The request stays waiting, so a second call is the advert
    // reporting its reward twice, unless oneRewardPerRequest is set.
    void watchAdvert() {
        ASSERT_TRUE(pendingReward) << "no rewarded request is waiting";
        auto reward = pendingReward;  // a copy: the reward may make a new request
        if (oneRewardPerRequest) pendingReward = nullptr;
        reward();
    }

    void TearDown() override {
        context.end();
        eng::clock().use_system_time();
        if (capturing) eng::set_log_sink(savedSink);
        capturing = false;
        GameTest::TearDown();
    }

    // A panel is shown when its own object is active (a parent may still hide it).
    static bool Shown(UIID id) {
        eng::GameObject* o = UIManager::GetUi(id);
        return o && o->active_self();
    }
    static bool Visible(const eng::GameObject* o) { return o && o->active_in_hierarchy(); }
    static std::string Text(const eng::GameObject* o) { return screen_widgets::Text(o); }

private:
    eng::LogSink savedSink;
    bool capturing = false;
};

}  // namespace game_test
