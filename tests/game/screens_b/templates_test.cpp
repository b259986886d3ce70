// The shipped templates of the top bar, the add-power panel and the win screen: every widget binds, the
// widgets carry the components the panels drive, and every label key has a text in every language.
#include <fstream>
#include <set>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_components.h"
#include "screens_fixture.h"
#include "tests/common/shipped_assets.h"

namespace {

// Runs the panels on the shipped assets and collects each error the engine logs meanwhile, so a
// widget that fails to bind can show up as a logged line as well as a missing object.
class ShippedTemplatesTest : public ScreensTest {
protected:
    std::vector<std::string> errors;
    eng::LogSink savedSink;
    void SetUp() override {
        ScreensTest::SetUp();
        if (test_support::ShippedAssets().empty())
            GTEST_SKIP() << "CS_ASSETS_DIR is not set (run through ctest)";
        // The root has to change before panels are opened, and the cache has to go with it, or a
        // template loaded earlier from another root could be served again.
        eng::Resources::set_root(test_support::ShippedAssets());
        eng::Templates::clear_cache();
        savedSink = eng::set_log_sink([this](eng::LogLevel level, std::string_view text) {
            if (level == eng::LogLevel::Error) errors.emplace_back(text);
        });
    }
    void TearDown() override {
        // The collecting sink writes into a member of this fixture, so the former sink must be
        // back before the fixture is destroyed.
        eng::set_log_sink(savedSink);
        ScreensTest::TearDown();
    }
    // Names of label objects (TextNode) below obj.
    static void CollectKeys(eng::GameObject* obj, std::set<std::string>& keys) {
        // The object's own name is its language key. The set folds labels of the same name in
        // several panels into one entry.
        if (obj->get_component<TextNode>() || obj->get_component<TextNode_2>()) keys.insert(obj->name());
        for (int i = 0; i < obj->transform().child_count(); ++i)
            CollectKeys(obj->transform().child(i)->game_object(), keys);
    }
};

TEST_F(ShippedTemplatesTest, EveryWidgetBindsAndEveryLabelIsTranslated) {
    UserData::SetRecentLevel(5);
    std::set<std::string> keys;
    for (UIID id : {UIID::UI_Top, UIID::UI_AddPower, UIID::UI_Win}) {
        SCOPED_TRACE(UIIDName(id));
        // The guard matters because errors.back() on an empty vector is undefined, and a panel may
        // fail to open without logging a line.
        ASSERT_NE(UIManager::OpenUI(id), nullptr) << (errors.empty() ? "" : errors.back());
        CollectKeys(Panel(id), keys);
    }
    // Lets the panels run for two frames, so errors from their first updates are caught as well as
    // those from opening.
    frames(2);
    // The message is evaluated only when the check fails, so front() is never read from an empty
    // vector.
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
    // Fatal, because the next line dereferences the slider.
    ASSERT_NE(slider, nullptr);
    EXPECT_FALSE(slider->interactable) << "the star bar is a display, not a control";

    // With no keys the loop below would pass without checking a single text.
    ASSERT_FALSE(keys.empty());
    for (const char* lang : {"Chinese", "English", "TraditionalChinese", "Spanish", "Portuguese", "Russian",
                             "Japanese", "Arabic", "Turkish", "German", "French", "Italian"}) {
        // A file that can't be opened yields no lines, so each key is then reported as missing in
        // that language.
        std::ifstream in(test_support::ShippedAssets() / "Language" / (std::string(lang) + ".txt"));
        std::set<std::string> present;
        // A key counts as present only if something follows its first \"=\"; \"key=\" with nothing
        // after it is treated like a missing line.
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
    // Both distances are taken from the window's edges, so they must stay the same when the window
    // shrinks and its rows move with it.
    struct Layout {
        float height, titleFromTop, bottomMargin;
    };
    auto layout = [&](const char* lowestRow) {
        const float h = rect("m_UI_Obj")->size_delta().y;
        eng::RectTransform* title = rect("m_CurPowerNum_Text");
        eng::RectTransform* row = rect(lowestRow);
        // Positions are the centres of the elements, measured upward from the window's centre.
        // With a height of 600, a title at 200 that is 40 high lies 300 - (200 + 20) = 80 below
        // the top, and a row at -150 that is 100 high ends (-150 - 50) + 300 = 100 above the
        // bottom.
        return Layout{h, h / 2 - (title->anchored_position().y + title->size_delta().y / 2),
                      (row->anchored_position().y - row->size_delta().y / 2) + h / 2};
    };
    UserData::SetPower(0);
    UIManager::OpenUI(UIID::UI_AddPower);
    ASSERT_TRUE(Visible(UIID::UI_AddPower, "m_BuyPower_Item_Obj"));
    const Layout both = layout("m_BuyPower_Item_Obj");
    // The distance between the centres of the two rows, which is the height the window should lose
    // with the lower one. The advert row lies higher, so the value is positive.
    const float step = rect("m_FreeAddPower_Item_Obj")->anchored_position().y -
                       rect("m_BuyPower_Item_Obj")->anchored_position().y;

    // With power left the gold row is hidden and the advert row becomes the lowest. The panel is
    // opened again without a close, so opening must redo the layout.
    UserData::SetPower(2);
    UIManager::OpenUI(UIID::UI_AddPower);
    ASSERT_FALSE(Visible(UIID::UI_AddPower, "m_BuyPower_Item_Obj"));
    const Layout one = layout("m_FreeAddPower_Item_Obj");
    // For instance, 600 with both rows and a step of 130 must give 470.
    EXPECT_FLOAT_EQ(one.height, both.height - step) << "the row's band is gone";
    EXPECT_FLOAT_EQ(one.titleFromTop, both.titleFromTop);
    EXPECT_FLOAT_EQ(one.bottomMargin, both.bottomMargin) << "no empty band below the advert row";

    // A third opening shows that the height is worked out afresh: a window that only ever shrank
    // would keep the short layout here.
    UserData::SetPower(0);
    UIManager::OpenUI(UIID::UI_AddPower);
    const Layout again = layout("m_BuyPower_Item_Obj");
    EXPECT_FLOAT_EQ(again.height, both.height) << "the full layout comes back with the row";
    EXPECT_FLOAT_EQ(again.bottomMargin, both.bottomMargin);
}

}  // namespace
