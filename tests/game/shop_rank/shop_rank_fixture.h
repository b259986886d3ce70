#pragma once
// The shop and the rank list on their shipped templates under a panel manager, with the top bar, a
// stand-in win screen, a save store on a temporary file, a fixed clock, and recorded rewarded requests
// and reward fly-ins.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/assets/template.h"
#include "engine/core/app.h"
#include "engine/core/clock.h"
#include "engine/core/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_components.h"
#include "game/data/user_data.h"
#include "game/services/game_services.h"
#include "game/services/text_node.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_shop.h"
#include "game/ui/ui_top_panels.h"
#include "tests/game/common/game_test_fixture.h"

namespace shop_rank_test {

namespace fs = std::filesystem;

class StubPanel : public UIParent {};

class PanelTest : public game_test::PanelTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MakeRoot("cs-shop-rank"));
        ASSERT_NO_FATAL_FAILURE(ShipTemplates({"UI_Shop", "UI_Rank", "UI_Top"}));
        ASSERT_NO_FATAL_FAILURE(LinkAssets("Prefabs/UI/Rank"));
        ASSERT_NO_FATAL_FAILURE(LinkAssets("Sprites"));
        StubTemplates({"UI_Main", "UI_Win"});

        CaptureErrors();
        LoadTemplatesFromRoot();
        RegisterTopPanels();
        RegisterShopRankPanels();
        eng::ComponentRegistry::add<StubPanel>("StubPanel");
        ASSERT_NO_FATAL_FAILURE(OpenStore());
        SetClock();
        UserData::SetToday();
        UserData::SetTodayTime("power");

        RecordAdverts();
        RecordAwards();
        eng::GameObject::create("Canvas")->add_component<UIManager>();
        frames(1);
        UIManager::OpenUI(UIID::UI_Main);
    }
};

}  // namespace shop_rank_test
