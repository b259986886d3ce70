#pragma once
// The main screen and the small panels in a test: the shipped assets, language and panel templates, a
// panel manager whose top bar, play panel, add-power panel and shop are stubs that count their openings,
// the game state holder, and an advertising controller that never starts its SDKs (its pacing
// accumulator shows the reported weights).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/assets/resources.h"
#include "engine/assets/template.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_components.h"
#include "game/data/static_data.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"
#include "game/gameplay/game_manager.h"
#include "game/monetisation/game_advert.h"
#include "game/services/text_node.h"
#include "game/ui/ui_main.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"
#include "tests/game/common/game_test_fixture.h"

namespace fs = std::filesystem;

using game_test::CountingPanel;

class ShippedScreensTest : public game_test::GameTest {
protected:
    game_test::FakeServices services{GameServiceSet()};  // the game's own until a test records one
    UIManager* manager = nullptr;
    GameAdvert* advert = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MakeRoot("cs-screens-shipped"));
        ASSERT_NO_FATAL_FAILURE(OpenStore());
        ASSERT_NO_FATAL_FAILURE(UseShippedAssets());
        eng::random().seed(7);
        eng::register_ui_components();
        RegisterServicesComponents();
        RegisterScreensAPanels();
        eng::ComponentRegistry::add<CountingPanel>("CountingPanel");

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
        game_test::AddPanels<CountingPanel>(canvas, {"UI_Top", "UI_Play", "UI_AddPower", "UI_Shop"});
        eng::GameObject::create("m_Power_Obj", canvas->find("UI_Top"))
            ->transform()
            .set_local_position({-300, 900, 0});
        manager = canvas->add_component<UIManager>();
        canvas->set_active(true);
    }

    void TearDown() override {
        context.end();
        UI_Config::Instance = nullptr;
        GameTest::TearDown();
    }

    static eng::GameObject* Ui(UIID id) { return UIManager::GetUi(id); }
    static bool Shown(UIID id) {
        eng::GameObject* o = UIManager::GetUi(id);
        return o && o->active_in_hierarchy();
    }
    static int Opens(UIID id) { return Ui(id)->get_component<CountingPanel>()->opens; }
    static std::string TextOf(eng::GameObject* o) { return screen_widgets::Text(o); }
    float Weight() const { return advert->advertVar; }
};
