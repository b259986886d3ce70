// The shipped panel templates, one row each: the panel opens without an error line, the widgets it drives
// carry their components (a slider is a display, never a control), and every label key it shows has a
// text in all twelve languages. The add-power window's layout closes up without the gold row.
#include <map>
#include <set>

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "game/data/game_tools.h"
#include "screens_fixture.h"

namespace {

// Names of the label objects (TextNode, TextNode_2) at and below obj: their names are their text keys.
void CollectKeys(const eng::GameObject* obj, std::set<std::string>& keys) {
    if (obj->get_component<TextNode>() || obj->get_component<TextNode_2>()) keys.insert(obj->name());
    for (int i = 0; i < obj->transform().child_count(); ++i)
        CollectKeys(obj->transform().child(i)->game_object(), keys);
}

// Each language file's table, read with the game's own parser (a fresh table per language: the game's
// loader keeps the keys of a language loaded earlier, which would hide a key missing from a later one).
const std::map<std::string, std::map<std::string, std::string>>& LanguageTables() {
    static const auto tables = [] {
        std::map<std::string, std::map<std::string, std::string>> out;
        for (int lang = 0; lang < UI_Config::LangCount; ++lang) {
            const std::string name = UI_Config::LangName(lang);
            if (auto text = GameTools::readTxt("Language/" + name))
                UI_Config::ParseLangText(*text, out[name]);
        }
        return out;
    }();
    return tables;
}

// Whether obj exists and carries the component C.
template <class C>
bool Has(const eng::GameObject* obj) {
    return obj && obj->get_component<C>();
}

struct PanelRow {
    UIID id;
    std::vector<const char*> buttons, texts, sliders;  // widgets the panel drives, by component
    const char* label;                                 // one label key it shows (nullptr: none)
};

void PrintTo(const PanelRow& row, std::ostream* os) {
    *os << UIIDName(row.id);
}

const PanelRow kPanels[] = {
    {UIID::UI_Main,
     {"m_LevelChest_Btn_Obj", "m_StarChest_Btn_Obj", "m_StartGame_Btn_Obj", "m_Shop_Btn_Obj"},
     {"m_LevelChest_Progress_Text", "m_StarChest_Progress_Text"},
     {"m_LevelChest_Slider", "m_StarChest_Slider"},
     "txt_btn_start"},
    {UIID::UI_Loading, {}, {"m_LoadingInfo_Text"}, {"m_Loading_Slider"}, "txt_loading_title"},
    {UIID::UI_Pause, {"m_Close_Btn_Obj", "m_Restart_Btn_Obj", "m_Main_Btn_Obj"}, {}, {}, "txt_btn_restart"},
    {UIID::UI_Setting,
     {"m_Sound_Btn_Obj", "m_Shake_Btn_Obj", "m_Privacy_Btn_Obj", "m_Licences_Btn_Obj", "m_Close_Btn_Obj"},
     {},
     {},
     "txt_setting_sound"},
    {UIID::UI_Prompt, {}, {"m_Prompt_Info_Text"}, {}, nullptr},
    {UIID::UI_NoviceGuide, {"m_Close_Btn_Obj"}, {}, {}, "txt_guide_card_title"},
    {UIID::UI_Top,
     {"m_AddPower_Btn_Obj", "m_AddGold_Btn_Obj", "m_Setting_Btn_Obj"},
     {"m_PowerNum_Text", "m_PowerRecoveryTime_Text", "m_GoldNum_Text"},
     {},
     "txt_power_full"},
    {UIID::UI_AddPower,
     {"m_FreeAddPower_Btn_Obj", "m_BuyPower_Btn_Obj", "m_Close_Btn_Obj"},
     {"m_CurPowerNum_Text", "m_RecoveryTime_Text", "m_ADsAddPowerNum_Text", "m_GoldAddPowerNum_Text",
      "m_BuyPrice_Text"},
     {},
     "txt_addpower_title"},
    {UIID::UI_Win,
     {"m_DrawStar_Btn_Obj", "m_DoubleDrawStar_Btn_Obj", "m_OpenChest_Btn_Obj", "m_SkipChest_Btn_Obj",
      "m_ClaimChest_Btn_Obj", "m_Next_Btn_Obj", "m_Main_Btn_Obj"},
     {"m_StarNum_Text", "m_DoubleVar_Text", "m_DoubleStarNum_Text", "m_StarChest_Progress_Text"},
     {"m_StarChest_Slider"},
     "txt_win_title"},
};

// The panels from their shipped templates; the play panel and the shop, which belong to other screens'
// tests, are stand-ins.
class ShippedTemplatesTest : public ScreensTest {
protected:
    ShippedTemplatesTest() : ScreensTest({.stubs = {UIID::UI_Play, UIID::UI_Shop}}) {}
};

class ShippedPanels : public ShippedTemplatesTest, public ::testing::WithParamInterface<PanelRow> {};

TEST_P(ShippedPanels, OpenWithTheirWidgetsAndTranslatedLabels) {
    const PanelRow& row = GetParam();
    CaptureErrors();
    UserData::SetRecentLevel(5);
    ASSERT_NE(UIManager::OpenUI(row.id), nullptr) << (errors.empty() ? "" : errors.back());
    frames(2);
    EXPECT_TRUE(errors.empty()) << errors.front();

    for (const char* name : row.buttons)
        EXPECT_TRUE(Has<eng::Button>(Widget(row.id, name))) << name << ": no Button";
    for (const char* name : row.texts)
        EXPECT_TRUE(Has<eng::Text>(Widget(row.id, name))) << name << ": no Text";
    for (const char* name : row.sliders) {
        ASSERT_TRUE(Has<eng::Slider>(Widget(row.id, name))) << name << ": no Slider";
        EXPECT_FALSE(Widget(row.id, name)->get_component<eng::Slider>()->interactable)
            << name << " is a display, not a control";
    }

    std::set<std::string> keys;
    CollectKeys(Ui(row.id), keys);
    if (row.label) {
        EXPECT_TRUE(keys.count(row.label)) << row.label << " is not among the panel's labels";
    }
    ASSERT_EQ(LanguageTables().size(), static_cast<size_t>(UI_Config::LangCount))
        << "a language file is missing";
    for (const auto& [lang, table] : LanguageTables())
        for (const std::string& key : keys) {
            auto it = table.find(key);
            EXPECT_TRUE(it != table.end() && !it->second.empty()) << key << " has no text in " << lang;
        }
}

INSTANTIATE_TEST_SUITE_P(Table, ShippedPanels, ::testing::ValuesIn(kPanels),
                         [](const auto& info) { return std::string(UIIDName(info.param.id)); });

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
