#pragma once
// One set-up for every screen test: the shipped assets, language and panel templates, a set clock and a
// fresh save store, the game state holder, an advertising controller that never starts its SDKs (its
// pacing accumulator shows the weights the panels report) and a panel manager that opens no start-up
// panel. A test group says which panels are stand-ins that only count their openings and which services
// go to the recorders, for example
//
//     WinTest() : ScreensTest({.stubs = {UIID::UI_Main, UIID::UI_Play},
//                              .record = FakeServices::kPrompts | FakeServices::kAdverts}) {}
//
// Every other panel opens from its shipped template, every other service is the game's own.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_components.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"
#include "game/gameplay/game_manager.h"
#include "game/monetisation/game_advert.h"
#include "game/services/text_node.h"
#include "game/ui/ui_main.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_top_panels.h"
#include "game/ui/ui_win.h"
#include "tests/game/common/game_test_fixture.h"

using game_test::CountingPanel;
using game_test::FakeServices;

// What a test group stands in for and what it records.
struct Screens {
    std::vector<UIID> stubs;  // panels that are counting stand-ins (CountingPanel), not their templates
    unsigned record = 0;      // FakeServices::What bits: the services sent to the recorders
};

// The main screen's and the small panels' tests stand in for the panels those lead to.
inline const std::vector<UIID> kMainScreenStubs = {UIID::UI_Top, UIID::UI_Play, UIID::UI_AddPower,
                                                   UIID::UI_Shop};

class ScreensTest : public game_test::PanelTest {
protected:
    explicit ScreensTest(Screens screens = {}) : screens_(std::move(screens)) {}

    UIManager* manager = nullptr;
    GameAdvert* advert = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MakeRoot("cs-screens"));
        ASSERT_NO_FATAL_FAILURE(OpenStore());
        ASSERT_NO_FATAL_FAILURE(UseShippedAssets());
        SetClock();
        eng::random().seed(7);
        eng::register_ui_components();
        RegisterServicesComponents();
        RegisterScreensAPanels();
        RegisterTopPanels();
        UserData::SetTodayTime("power");
        UI_Config::stageCache = StageCache{};
        oneRewardPerRequest = true;
        services.Record(screens_.record);

        eng::GameObject* cfg = eng::GameObject::create("UI_Config");
        cfg->set_active(false);
        UI_Config::Instance = cfg->add_component<UI_Config>();
        UI_Config::SetLang(0);

        eng::GameObject::create("GameManager")->add_component<GameManager>();
        eng::GameObject* ads = eng::GameObject::create("GameAdvert");
        ads->set_active(false);  // no SDKs, no game-time weight: only what the panels report
        advert = ads->add_component<GameAdvert>();

        eng::GameObject* canvas = eng::GameObject::create("Canvas");
        canvas->set_active(false);
        canvas->add_component<eng::Canvas>();
        for (UIID id : screens_.stubs) {
            eng::GameObject* stub = eng::GameObject::create(UIIDName(id), canvas);
            stub->set_active(false);
            stub->add_component<CountingPanel>();
        }
        if (eng::GameObject* top = canvas->find("UI_Top"))  // the spot power fly-ins head for
            eng::GameObject::create("m_Power_Obj", top)->transform().set_local_position({-300, 900, 0});
        manager = canvas->add_component<UIManager>();
        canvas->set_active(true);
        manager->set_enabled(false);  // no start-up loading panel: each test opens what it needs
    }

    using PanelTest::Text;
    using PanelTest::Visible;
    static eng::GameObject* Ui(UIID id) { return UIManager::GetUi(id); }
    // The widget named `name` anywhere in the panel.
    static eng::GameObject* Widget(UIID id, const std::string& name) {
        return screen_widgets::FindDeep(Ui(id), name);
    }
    static bool Visible(UIID id, const std::string& name) { return Visible(Widget(id, name)); }
    static std::string Text(UIID id, const std::string& name) { return Text(Widget(id, name)); }
    // Openings of a counting stand-in.
    static int Opens(UIID id) { return Ui(id)->get_component<CountingPanel>()->opens; }
    // The interstitial weight the advertising controller has gathered (weights not recorded).
    float Weight() const { return advert->advertVar; }

private:
    Screens screens_;
};
