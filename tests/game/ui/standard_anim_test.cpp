// The overlay panels on their shipped templates open and close with the standard panel animation: the
// window grows in and the backdrop fades in, and an animated close plays the reverse while the panel is
// still shown.
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "game/gameplay/game_manager.h"
#include "game/services/text_node.h"
#include "game/toolkit/easy_animation_template_method.h"
#include "game/ui/ui_buy_prop.h"
#include "game/ui/ui_main.h"
#include "game/ui/ui_relive.h"
#include "game/ui/ui_top_panels.h"
#include "tests/game/common/game_test_fixture.h"

namespace {

class StandardAnimTest : public game_test::GameTest {
protected:
    game_test::FakeServices services{GameServiceSet()};  // the game's own services while the test runs
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MakeRoot("cs-standard-anim"));
        ASSERT_NO_FATAL_FAILURE(OpenStore());
        ASSERT_NO_FATAL_FAILURE(UseShippedAssets());
        eng::register_ui_components();
        RegisterServicesComponents();
        RegisterScreensAPanels();
        RegisterTopPanels();
        RegisterRelivePanels();
        RegisterBoosterPanels();
        UserData::SetPower(2);  // below full, so the add-power panel stays up
        UserData::SetTodayTime("power");
        eng::GameObject::create("GameManager")->add_component<GameManager>();
        eng::GameObject* canvas = eng::GameObject::create("Canvas");
        canvas->add_component<eng::Canvas>();
        canvas->add_component<UIManager>()->set_enabled(false);  // no start-up loading panel
    }
};

TEST_F(StandardAnimTest, OverlayPanelsGrowInAndShrinkAwayOnAnAnimatedClose) {
    for (UIID id : {UIID::UI_Pause, UIID::UI_Setting, UIID::UI_BuyProp, UIID::UI_AddPower, UIID::UI_Relive}) {
        SCOPED_TRACE(UIIDName(static_cast<int>(id)));
        eng::GameObject* panel = UIManager::OpenUI(id);
        ASSERT_NE(panel, nullptr);
        eng::GameObject* window = panel->find("m_UI_Obj");
        eng::GameObject* backdrop = panel->find("m_Panel_Obj");
        ASSERT_NE(window, nullptr);
        ASSERT_NE(backdrop, nullptr);
        ASSERT_NE(window->get_component<EasyAnimationTemplateMethod>(), nullptr);
        ASSERT_NE(backdrop->get_component<EasyAnimationTemplateMethod>(), nullptr);
        auto scale = [&] { return window->transform().local_scale().x; };
        auto dim = [&] { return backdrop->get_component<eng::Image>()->color.w; };

        frames(5);
        EXPECT_GT(scale(), 0.05f);
        EXPECT_LT(scale(), 0.95f);
        frames(40);
        EXPECT_EQ(scale(), 1);
        EXPECT_GT(dim(), 0.5f);

        UIManager::CloseUI(panel, true);
        frames(24);
        ASSERT_TRUE(panel->active_self()) << "still shown while the reverse plays";
        EXPECT_LT(scale(), 0.95f);
        EXPECT_LT(dim(), 0.5f);
        frames(12);
        EXPECT_FALSE(panel->active_self());
        UIManager::CloseUIByID(UIID::UI_Top);
    }
}

}  // namespace
