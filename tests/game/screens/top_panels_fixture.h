/*
 * Writes panel templates as JSON files under a temporary root, loads them, and opens panels from
 * them through a UIManager on a fresh canvas. Widgets are found by name in the live object tree,
 * and a suffix in the name decides which component a template node carries. SetUp depends on its
 * order: files are written before they are loaded, and the clock is set before the power stamp is
 * taken. Random draws pass through a function that logs the range and answers from nextDraw, so a
 * test steers them by setting that field.
 */
#pragma once
// Shared set-up for the top bar, add-power and win screen tests: a fresh save store, a set clock, a
// panel manager with small panel templates (every widget by name, no layout), recorded prompts, weights,
// adverts and reward fly-ins, and a fixed random draw.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/assets/template.h"
#include "engine/core/app.h"
#include "engine/core/clock.h"
#include "engine/core/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_components.h"
#include "game/data/static_data.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"
#include "game/services/game_services.h"
#include "game/services/text_node.h"
#include "game/ui/ui_add_power.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_top.h"
#include "game/ui/ui_top_panels.h"
#include "game/ui/ui_win.h"
#include "game/ui/ui_win_add_star_anim.h"
#include "tests/game/common/game_test_fixture.h"

namespace fs = std::filesystem;

// Stands in for the panels these screens open (main screen, play, settings, shop).
class StubPanel : public UIParent {};

class TopPanelsTest : public game_test::PanelTest {
protected:
    // The upper bound is exclusive, as the clamp to max - 1 in SetUp shows.
    std::vector<std::pair<int, int>> draws;  // random draws asked for (min, max)
    int nextDraw = 0;                        // offset from min of every random draw (clamped into range)

    void SetUp() override {
        oneRewardPerRequest = true;
        // A fatal failure inside a helper only leaves that helper; the wrapper makes SetUp stop as
        // well.
        ASSERT_NO_FATAL_FAILURE(MakeRoot("cs-screens-top"));
        // An output file stream does not create folders, so without this the template writes would
        // fail without a message. The call also creates the parent folder that Write uses.
        fs::create_directories(root / "Prefabs/UI/Win");
        WriteTemplates();
        LoadTemplatesFromRoot();
        RegisterTopPanels();
        eng::ComponentRegistry::add<StubPanel>("StubPanel");
        ASSERT_NO_FATAL_FAILURE(OpenStore());
        SetClock();
        // Taken after the clock is set, so every test starts with a stamp of age zero.
        UserData::SetTodayTime("power");
        // These two are static and would otherwise carry over from an earlier test in the same
        // process.
        UI_Config::stageCache = StageCache{};
        UI_Win::isCanRate = false;

        RecordPrompts();
        RecordWeights();
        RecordAdverts();
        RecordAwards();
        // With nextDraw 3, a draw from (10, 20) gives 13, and one from (0, 2) gives 1 because 3 is
        // clamped to the last allowed value.
        services.draw = [this](int min, int max) {
            draws.emplace_back(min, max);
            return std::min(max - 1, min + nextDraw);
        };
        services.Record(game_test::FakeServices::kRandom);
        eng::GameObject* canvas = eng::GameObject::create("Canvas");
        canvas->add_component<UIManager>();
    }

    // The power stamp `age` seconds before now.
    static void SetPowerStampAge(int age) {
        // The clock is set back only while the stamp is taken; leaving it there would make the
        // stamp's age zero.
        const eng::DateTime now = eng::clock().now();
        eng::clock().set(now.add_seconds(-age));
        UserData::SetTodayTime("power");
        eng::clock().set(now);
    }
    static int PowerStampAge() { return UI_Config::GetTimeDifference(UserData::GetTodayTime("power")); }

    static eng::GameObject* Panel(UIID id) { return UIManager::GetUi(id); }
    static eng::GameObject* Widget(UIID id, const std::string& name) {
        // Depth-first search with its own stack, where the child pushed last is visited first. For
        // a repeated name the later branch therefore wins: "Amount" in UI_Win finds the one under
        // "Prop", not the one under "Gold". Inactive objects are found as well.
        std::vector<eng::GameObject*> stack{Panel(id)};
        while (!stack.empty()) {
            eng::GameObject* cur = stack.back();
            stack.pop_back();
            // Covers a panel that does not exist: the stack then holds one null entry, and the
            // result is null.
            if (!cur) continue;
            if (cur->name() == name) return cur;
            for (int i = 0; i < cur->transform().child_count(); ++i)
                stack.push_back(cur->transform().child(i)->game_object());
        }
        return nullptr;
    }
    // False for a missing widget as well as a hidden one, and also when only a parent is inactive.
    bool Visible(UIID id, const std::string& name) {
        eng::GameObject* o = Widget(id, name);
        return o && o->active_in_hierarchy();
    }
    static std::string Text(UIID id, const std::string& name) {
        return screen_widgets::Text(Widget(id, name));
    }
    static std::string TextOf(const eng::GameObject* o) { return screen_widgets::Text(o); }

private:
    // Text and slider widgets carry their component; the rest are plain objects.
    static std::string Node(const std::string& name) {
        std::string comp;
        // The length test comes first because size() - 5 would wrap around for a shorter name and
        // substr would throw. "m_GoldNum_Text" gets a Text component, while "m_Gold_Obj" stays a
        // plain object.
        if (name.size() > 5 && name.substr(name.size() - 5) == "_Text")
            comp = R"(,"components":[{"type":"Text"}])";
        if (name.size() > 7 && name.substr(name.size() - 7) == "_Slider")
            comp = R"(,"components":[{"type":"Slider"}])";
        return R"({"name":")" + name + "\"" + comp + "}";
    }
    // Joins the nodes with commas but adds no brackets and no comma at either end, so callers put
    // a comma between two lists themselves.
    static std::string Nodes(std::initializer_list<const char*> names) {
        std::string out;
        for (const char* n : names) out += (out.empty() ? "" : ",") + Node(n);
        return out;
    }
    void Write(const std::string& name, const std::string& json) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the templates are loaded.
        std::ofstream(root / "Prefabs/UI" / (name + ".json")) << json;
    }
    void WriteTemplates() {
        StubTemplates({"UI_Main", "UI_Play", "UI_Setting", "UI_Shop"});
        Write("UI_Top",
              R"({"name":"UI_Top","active":false,"components":[{"type":"UI_Top"}],"children":[)" +
                  Nodes({"m_Setting_Btn_Obj", "m_Power_Obj", "m_PowerNum_Text", "m_Infinite_Img_Obj",
                         "m_PowerRecoveryTime_Text", "m_FullInfo_Obj", "m_AddPower_Btn_Obj", "m_Gold_Obj",
                         "m_GoldNum_Text", "m_AddGold_Btn_Obj"}) +
                  "]}");
        Write("UI_AddPower",
              R"({"name":"UI_AddPower","active":false,"components":[{"type":"UI_AddPower"}],"children":[)" +
                  Nodes({"m_Panel_Obj", "m_UI_Obj", "m_CurPowerNum_Text", "m_RecoveryTime_Text",
                         "m_FreeAddPower_Item_Obj", "m_ADsAddPowerNum_Text", "m_FreeAddPower_Btn_Obj",
                         "m_BuyPower_Item_Obj", "m_GoldAddPowerNum_Text", "m_BuyPower_Btn_Obj",
                         "m_BuyPrice_Text", "m_Close_Btn_Obj"}) +
                  "]}");
        // The two reward cells differ on purpose in shape: the icon under "Gold" has no component,
        // the one under "Prop" carries an Image.
        const std::string cell0 =
            R"({"name":"Gold","children":[{"name":"Icon"},{"name":"Amount","components":[{"type":"Text"}]}]})";
        const std::string cell1 =
            R"({"name":"Prop","children":[{"name":"Icon","components":[{"type":"Image"}]},)"
            R"({"name":"Amount","components":[{"type":"Text"}]}]})";
        // The star chest's slider and text are children of the object with UI_Win_AddStarAnim, not
        // of the panel root; Widget still finds them because it searches every level.
        Write(
            "UI_Win",
            R"({"name":"UI_Win","active":false,"components":[{"type":"UI_Win","topUIID":"UI_Top"}],"children":[)" +
                Nodes({"m_UI_Obj", "m_Panel_Obj"}) + "," +
                R"({"name":"m_StarChest_Obj","components":[{"type":"UI_Win_AddStarAnim","m_StarIcon_Prefab":""}],)"
                R"("children":[)" +
                Nodes({"m_StarChest_Slider", "m_StarChest_Progress_Text"}) + "]}," +
                Nodes({"m_StarItem_Obj", "m_StarImg_Tra_1", "m_StarNum_Text", "m_DrawStar_Btn_Obj",
                       "m_DoubleStarItem_Obj", "m_StarImg_Tra_2", "m_DoubleStarNum_Text", "m_DoubleVar_Text",
                       "m_DoubleDrawStar_Btn_Obj", "m_OpenChest_Obj", "m_OpenChest_Img_Obj"}) +
                R"(,{"name":"m_OpenChest_List_Obj","children":[)" + cell0 + "," + cell1 + "]}," +
                Nodes({"m_OpenChest_Btn_Obj", "m_SkipChest_Btn_Obj", "m_ClaimChest_Btn_Obj", "m_Next_Btn_Obj",
                       "m_Main_Btn_Obj"}) +
                "]}");
        std::ofstream(root / "Prefabs/UI/Win/StarIcon.json") << R"({"name":"StarIcon"})";
    }
};
