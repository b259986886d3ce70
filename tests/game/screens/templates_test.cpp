// The shipped panel templates: each builds with every widget its panel binds, the widgets carry the
// components the panels drive, and every label key it shows has a text in all twelve languages. The main
// screen and the small panels open in the shipped-screens fixture (its top bar and play panel are
// stubs); the top bar, the add-power panel and the win screen open in the top-panels fixture with the
// shipped templates put back in place of its hand-written ones.
#include <fstream>
#include <functional>
#include <set>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_components.h"
#include "shipped_screens_fixture.h"
#include "tests/common/shipped_assets.h"
#include "top_panels_fixture.h"

namespace {

// Names of the label objects (TextNode, TextNode_2) at and below obj: their names are their text keys.
void CollectKeys(const eng::GameObject* obj, std::set<std::string>& keys) {
    if (obj->get_component<TextNode>() || obj->get_component<TextNode_2>()) keys.insert(obj->name());
    for (int i = 0; i < obj->transform().child_count(); ++i)
        CollectKeys(obj->transform().child(i)->game_object(), keys);
}

class ScreensTemplatesTest : public ShippedScreensTest {};

TEST_F(ScreensTemplatesTest, PanelsBuildAndTheirLabelsAreTranslated) {
    manager->set_enabled(false);
    const UIID ids[] = {UIID::UI_Main,    UIID::UI_Loading, UIID::UI_Pause,
                        UIID::UI_Setting, UIID::UI_Prompt,  UIID::UI_NoviceGuide};
    std::vector<std::string> errors;
    eng::LogSink previous = eng::set_log_sink([&](eng::LogLevel level, std::string_view line) {
        if (level == eng::LogLevel::Error) errors.emplace_back(line);
    });
    std::set<std::string> keys;
    for (UIID id : ids) {
        eng::GameObject* o = UIManager::OpenUI(id);
        ASSERT_NE(o, nullptr) << UIIDName(id);
        CollectKeys(o, keys);
        UIManager::CloseUIByID(id);
    }
    eng::set_log_sink(previous);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_GE(keys.size(), 15u);
    for (int lang = 0; lang < UI_Config::LangCount; ++lang) {
        UI_Config::SetLang(lang);
        for (const auto& k : keys)
            EXPECT_FALSE(UI_Config::GetTxt(k).empty()) << k << " in " << UI_Config::LangName(lang);
    }
}

class ShippedTemplatesTest : public TopPanelsTest {
protected:
    std::vector<std::string> errors;
    eng::LogSink savedSink;
    void SetUp() override {
        TopPanelsTest::SetUp();
        if (test_support::ShippedAssets().empty())
            GTEST_SKIP() << "CS_ASSETS_DIR is not set (run through ctest)";
        eng::Resources::set_root(test_support::ShippedAssets());
        eng::Templates::clear_cache();
        savedSink = eng::set_log_sink([this](eng::LogLevel level, std::string_view text) {
            if (level == eng::LogLevel::Error) errors.emplace_back(text);
        });
    }
    void TearDown() override {
        eng::set_log_sink(savedSink);
        TopPanelsTest::TearDown();
    }
};

TEST_F(ShippedTemplatesTest, EveryWidgetBindsAndEveryLabelIsTranslated) {
    UserData::SetRecentLevel(5);
    std::set<std::string> keys;
    for (UIID id : {UIID::UI_Top, UIID::UI_AddPower, UIID::UI_Win}) {
        SCOPED_TRACE(UIIDName(id));
        ASSERT_NE(UIManager::OpenUI(id), nullptr) << (errors.empty() ? "" : errors.back());
        CollectKeys(Panel(id), keys);
    }
    frames(2);
    EXPECT_TRUE(errors.empty()) << errors.front();

    for (const char* text : {"m_PowerNum_Text", "m_PowerRecoveryTime_Text", "m_GoldNum_Text"})
        EXPECT_NE(Widget(UIID::UI_Top, text)->get_component<eng::Text>(), nullptr) << text;
    for (const char* btn : {"m_AddPower_Btn_Obj", "m_Setting_Btn_Obj"})
        EXPECT_NE(Widget(UIID::UI_Top, btn)->get_component<eng::Button>(), nullptr) << btn;
    for (const char* btn : {"m_FreeAddPower_Btn_Obj", "m_BuyPower_Btn_Obj", "m_Close_Btn_Obj"})
        EXPECT_NE(Widget(UIID::UI_AddPower, btn)->get_component<eng::Button>(), nullptr) << btn;
    for (const char* btn :
         {"m_DrawStar_Btn_Obj", "m_DoubleDrawStar_Btn_Obj", "m_OpenChest_Btn_Obj", "m_SkipChest_Btn_Obj",
          "m_ClaimChest_Btn_Obj", "m_Next_Btn_Obj", "m_Main_Btn_Obj"})
        EXPECT_NE(Widget(UIID::UI_Win, btn)->get_component<eng::Button>(), nullptr) << btn;
    auto* slider = Widget(UIID::UI_Win, "m_StarChest_Slider")->get_component<eng::Slider>();
    ASSERT_NE(slider, nullptr);
    EXPECT_FALSE(slider->interactable) << "the star bar is a display, not a control";

    ASSERT_FALSE(keys.empty());
    for (const char* lang : {"Chinese", "English", "TraditionalChinese", "Spanish", "Portuguese", "Russian",
                             "Japanese", "Arabic", "Turkish", "German", "French", "Italian"}) {
        std::ifstream in(test_support::ShippedAssets() / "Language" / (std::string(lang) + ".txt"));
        std::set<std::string> present;
        for (std::string line; std::getline(in, line);)
            if (auto eq = line.find('='); eq != std::string::npos && eq + 1 < line.size())
                present.insert(line.substr(0, eq));
        for (const std::string& key : keys) EXPECT_TRUE(present.count(key)) << key << " missing in " << lang;
    }
}

TEST_F(ShippedTemplatesTest, AddPowerWindowClosesUpWithoutTheGoldRow) {
    // Window-local distances (anchored at the window's centre): from the window's top to a row's top,
    // and from the lowest shown row's bottom to the window's bottom.
    auto rect = [](const char* name) {
        return Widget(UIID::UI_AddPower, name)->get_component<eng::RectTransform>();
    };
    struct Layout {
        float height, titleFromTop, bottomMargin;
    };
    auto layout = [&](const char* lowestRow) {
        const float h = rect("m_UI_Obj")->size_delta().y;
        eng::RectTransform* title = rect("m_CurPowerNum_Text");
        eng::RectTransform* row = rect(lowestRow);
        return Layout{h, h / 2 - (title->anchored_position().y + title->size_delta().y / 2),
                      (row->anchored_position().y - row->size_delta().y / 2) + h / 2};
    };
    UserData::SetPower(0);
    UIManager::OpenUI(UIID::UI_AddPower);
    ASSERT_TRUE(Visible(UIID::UI_AddPower, "m_BuyPower_Item_Obj"));
    const Layout both = layout("m_BuyPower_Item_Obj");
    const float step = rect("m_FreeAddPower_Item_Obj")->anchored_position().y -
                       rect("m_BuyPower_Item_Obj")->anchored_position().y;

    UserData::SetPower(2);
    UIManager::OpenUI(UIID::UI_AddPower);
    ASSERT_FALSE(Visible(UIID::UI_AddPower, "m_BuyPower_Item_Obj"));
    const Layout one = layout("m_FreeAddPower_Item_Obj");
    EXPECT_FLOAT_EQ(one.height, both.height - step) << "the row's band is gone";
    EXPECT_FLOAT_EQ(one.titleFromTop, both.titleFromTop);
    EXPECT_FLOAT_EQ(one.bottomMargin, both.bottomMargin) << "no empty band below the advert row";

    UserData::SetPower(0);
    UIManager::OpenUI(UIID::UI_AddPower);
    const Layout again = layout("m_BuyPower_Item_Obj");
    EXPECT_FLOAT_EQ(again.height, both.height) << "the full layout comes back with the row";
    EXPECT_FLOAT_EQ(again.bottomMargin, both.bottomMargin);
}

}  // namespace
