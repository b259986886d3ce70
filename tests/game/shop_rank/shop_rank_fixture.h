#pragma once
// The shop and the rank list on their shipped templates under a panel manager, with the top bar, a
// stand-in win screen, a save store on a temporary file, a fixed clock, and recorded rewarded requests
// and reward fly-ins.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/assets/template.h"
#include "engine/core/app.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_components.h"
#include "game/data/user_data.h"
#include "game/services/text_node.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_shop.h"
#include "game/ui/ui_top_links.h"
#include "game/ui/ui_top_panels.h"

namespace shop_rank_test {

namespace fs = std::filesystem;

class StubPanel : public UIParent {};

class PanelTest : public ::testing::Test {
protected:
    fs::path root;
    eng::PrefsStore store;
    std::vector<std::string> errors;          // error log lines (missing widgets, bad templates)
    std::vector<std::string> adverts;         // rewarded requests by award name
    std::function<void()> pendingReward;      // the last request's reward
    std::vector<std::pair<int, int>> awards;  // reward fly-ins (kind, amount)

    void SetUp() override {
        root = fs::temp_directory_path() / ("cs_shop_rank_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "Prefabs/UI");
        const char* assets = std::getenv("CS_ASSETS_DIR");
        ASSERT_TRUE(assets && *assets) << "CS_ASSETS_DIR not set";
        for (const char* t : {"UI_Shop", "UI_Rank", "UI_Top"})
            fs::copy_file(fs::path(assets) / "Prefabs/UI" / (std::string(t) + ".json"),
                          root / "Prefabs/UI" / (std::string(t) + ".json"));
        fs::create_directory_symlink(fs::path(assets) / "Prefabs/UI/Rank", root / "Prefabs/UI/Rank");
        fs::create_directory_symlink(fs::path(assets) / "Sprites", root / "Sprites");
        for (const char* stub : {"UI_Main", "UI_Win"})
            std::ofstream(root / "Prefabs/UI" / (std::string(stub) + ".json"))
                << R"({"name":"x","active":false,"components":[{"type":"StubPanel"}]})";

        savedSink = eng::set_log_sink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Error) errors.emplace_back(line);
        });
        eng::Resources::set_root(root);
        eng::Templates::clear_cache();
        eng::register_ui_components();
        RegisterServicesComponents();
        RegisterTopPanels();
        RegisterShopRankPanels();
        eng::ComponentRegistry::add<StubPanel>("StubPanel");
        eng::scene().clear();
        eng::app().reset();
        eng::tween::kill_all();
        ASSERT_TRUE(store.open(root / "prefs.db"));
        UserData::SetStore(&store);
        eng::clock().set(*eng::DateTime::parse("2026-03-02 10:00:00", "yyyy-MM-dd HH:mm:ss"));
        UserData::SetToday();
        UserData::SetTodayTime("power");

        TopLinks::requestRewardedVideo = [this](const std::string& name, std::function<void()> cb) {
            adverts.push_back(name);
            pendingReward = std::move(cb);
        };
        TopLinks::addAwardAnim = [this](int type, int num, eng::vec3) {
            awards.emplace_back(type, num);
            TopLinks::CreditAward(type, num);
        };
        eng::GameObject::create("Canvas")->add_component<UIManager>();
        frames(1);
        UIManager::OpenUI(UIID::UI_Main);
    }

    void TearDown() override {
        eng::tween::kill_all();
        eng::scene().clear();
        TopLinks::requestRewardedVideo = {};
        TopLinks::addAwardAnim = {};
        UserData::SetStore(nullptr);
        store.close();
        eng::clock().use_system_time();
        eng::set_log_sink(savedSink);
        fs::remove_all(root);
    }

    static void frames(int n) {
        for (int i = 0; i < n; ++i) eng::app().frame(1.0 / 60);
    }
    static void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    void watchAdvert() {
        ASSERT_TRUE(pendingReward) << "no rewarded request is waiting";
        pendingReward();
    }
    static bool Shown(UIID id) {
        eng::GameObject* o = UIManager::GetUi(id);
        return o && o->active_self();
    }
    static bool Visible(const eng::GameObject* o) { return o && o->active_in_hierarchy(); }
    static std::string Text(const eng::GameObject* o) { return screen_widgets::Text(o); }

private:
    eng::LogSink savedSink;
};

}  // namespace shop_rank_test
