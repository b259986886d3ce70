#pragma once
// A level in a test: the shipped assets and tables, a camera, the level builder from its template, a
// panel manager holding a hand-built play panel (with real text widgets) and stub panels for the screens
// the play panel opens, and a real interface element a test can put under the pointer. Levels are built empty
// and then filled slot by slot, so each test states its own layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/assets/template.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_components.h"
#include "engine/platform/haptics.h"
#include "engine/render/camera.h"
#include "engine/render/render_components.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_components.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"
#include "game/gameplay/add_item_anim.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/gameplay_components.h"
#include "game/gameplay/tm_board.h"
#include "game/gameplay/tm_box.h"
#include "game/gameplay/tm_game.h"
#include "game/gameplay/tm_game_tra.h"
#include "game/gameplay/tm_model.h"
#include "game/services/text_node.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_play.h"
#include "tests/game/common/game_test_fixture.h"

namespace fs = std::filesystem;

using StubPanel = game_test::CountingPanel;

// Model ids of the shipped model table used as goods in the layouts.
constexpr int kA = 1;
constexpr int kB = 6;

class PlayTest : public game_test::GameTest {
protected:
    eng::GameObject* overlay = nullptr;  // a full-screen image on its own canvas; inactive until a test
                                         // puts it under the pointer (WidgetUnderPointer)
    game_test::FakeServices services{GameServiceSet()};  // the game's own, advert weights recorded
    std::vector<float>& weights = services.weights;      // advert weights reported by arrivals
    UIManager* manager = nullptr;
    UI_Play* play = nullptr;
    TM_Game* game = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MakeRoot("cs-play"));
        ASSERT_NO_FATAL_FAILURE(OpenStore());
        ASSERT_NO_FATAL_FAILURE(UseShippedAssets());
        eng::set_haptics(nullptr);
        eng::register_render_components();
        eng::register_physics_components();
        eng::register_ui_components();
        RegisterGameplayComponents();
        RegisterPlayComponents();
        RegisterPlayPanels();
        eng::ComponentRegistry::add<StubPanel>("StubPanel");
        ASSERT_FALSE(UI_Config::LoadTables().has_value());
        UserData::SetRecentLevel(2);
        weights.clear();
        services.Record(game_test::FakeServices::kWeights);

        eng::GameObject* overlayCanvas = eng::GameObject::create("Overlay");
        overlayCanvas->add_component<eng::Canvas>();
        overlay = eng::GameObject::create("Widget", overlayCanvas);
        overlay->add_component<eng::RectTransform>()->set_anchors(eng::vec2(0), eng::vec2(1));
        overlay->add_component<eng::Image>();
        overlay->set_active(false);

        eng::GameObject* cfg = eng::GameObject::create("UI_Config");
        cfg->set_active(false);
        UI_Config::Instance = cfg->add_component<UI_Config>();

        eng::GameObject* cam = eng::GameObject::create("Main Camera");
        cam->transform().set_position({0, 0, -10});
        cam->add_component<eng::Camera>();
        eng::GameObject::create("GameManager")->add_component<GameManager>();
        ASSERT_NE(eng::Templates::instantiate("Prefabs/Game/Game"), nullptr);
        game = TM_Game::instance;

        eng::GameObject* canvas = eng::GameObject::create("Canvas");
        canvas->set_active(false);
        game_test::AddPanels<StubPanel>(
            canvas, {"UI_Loading", "UI_Win", "UI_Rate", "UI_Relive", "UI_Pause", "UI_Top", "UI_Main"});
        MakePlayPanel(canvas);
        manager = canvas->add_component<UIManager>();
        canvas->set_active(true);
    }

    void TearDown() override {
        context.end();
        GameTest::TearDown();
        UI_Config::levelConfig = {};
        ASSERT_FALSE(UI_Config::LoadTables().has_value());
    }

    // Puts the overlay under the pointer everywhere (on) or takes it away (off).
    void WidgetUnderPointer(bool on) { overlay->set_active(on); }

    // The play panel's widgets as plain objects with text widgets where the panel writes texts: booster
    // buttons with cover (text) and face (badge).
    static void MakePlayPanel(eng::GameObject* canvas) {
        eng::GameObject* p = eng::GameObject::create("UI_Play", canvas);
        p->set_active(false);
        auto make = [](const char* n, eng::GameObject* parent) { return eng::GameObject::create(n, parent); };
        auto text = [&](const char* n, eng::GameObject* parent) {
            eng::GameObject* o = make(n, parent);
            o->add_component<eng::Text>();
            return o;
        };
        for (const char* n : {"m_CancelLevelTime_Obj", "m_CoolTime_Obj", "m_Hand_Obj_4", "m_Hand_Obj_5"})
            make(n, p);
        for (const char* n : {"m_Level_Obj", "m_LevelTime_Text", "m_BoxesDone_Text"}) text(n, p);
        make("m_Pause_Btn_Obj", p)->add_component<eng::Button>();
        make("m_Next_Btn_Obj", make("TestTools", p))->add_component<eng::Button>();
        eng::GameObject* gold = make("m_Gold_Obj", p);
        text("m_GoldNum_Text", gold);
        make("Coin", gold)->transform().set_local_position({40, 1800, 0});
        for (const char* b : {"CoolTime", "Refresh", "Hint"}) {
            eng::GameObject* btn = make((std::string("m_") + b + "_Btn_Obj").c_str(), p);
            btn->add_component<eng::Button>();
            text("Lock_Text", make("Lock", btn));
            eng::GameObject* face = make("Face", btn);
            text((std::string("m_") + b + "Num_Text").c_str(), face);
            make("Buy", face);
        }
        p->add_component<UI_Play>();
    }

    // A level of three empty boxes in one layer and two boards, with `seconds` on the timer.
    void UseLevel(int type = 0, int seconds = 100) {
        LevelData l;
        l.level = UserData::GetRecentLevel();
        l.type = type;
        l.levelTime = seconds;
        l.cabinetID = 1;
        l.boardNum = 2;
        l.modelIDs = type == 1 ? "-1/-1/-1/-1/-1/-1/-1/-1/-1" : "";
        UI_Config::levelConfig.levels.assign(l.level, l);
        for (int i = 0; i < l.level; ++i) UI_Config::levelConfig.levels[i].level = i + 1;
    }

    // Opens the play panel on the current level and fills box b with `ids` (one model per slot).
    void Open(const std::vector<std::vector<int>>& layout) {
        ASSERT_NE(UIManager::OpenUI(UIID::UI_Play), nullptr);
        play = UI_Play::instance;
        ASSERT_NE(play, nullptr);
        // Filled as the builder would: no put-down sounds, and no win test while boxes are still empty.
        game->isFirst = true;
        services.holdWinTests = true;
        for (int b = 0; b < static_cast<int>(layout.size()); ++b)
            for (int id : layout[b]) Put(b, id);
        services.holdWinTests = false;
        game->isFirst = false;
        seconds(0.5);  // models settle
    }

    void Put(int b, int id) {
        TM_Box* box = game->BoxAt(b);
        const ModelData* md = UI_Config::GetModelData(id);
        ASSERT_TRUE(box && md);
        eng::GameObject* obj = UI_Config::LoadObj(md->prefab);
        ASSERT_NE(obj, nullptr);
        auto* m = obj->get_component<TM_Model>();
        const int slot = box->ModelNumberInBox();
        m->Init(id, box->SlotLocalPosition(slot), box->ModelHolder());
        ASSERT_TRUE(box->AddModelToBox(m));
    }

    static eng::vec3 Centre(eng::GameObject* obj) {
        for (auto* c : obj->get_components_in_children<eng::BoxCollider>())
            return c->transform().transform_point(c->center);
        for (auto* c : obj->get_components_in_children<eng::SphereCollider>())
            return c->transform().transform_point(c->center);
        return obj->transform().position();
    }
    static eng::vec2 Screen(const eng::vec3& world) {
        const eng::vec3 p = eng::Camera::main()->world_to_screen(world);
        return {p.x, p.y};
    }
    static void Tap(eng::vec2 at) {
        eng::input().queue({eng::PointerEvent::Kind::Press, at});
        eng::input().queue({eng::PointerEvent::Kind::Release, at});
        frames(3);
    }
    // Turns the cabinet so box b faces the camera (boxes stand around the cabinet's axis).
    void Face(int b) {
        const float yaw = game->BoxAt(b)->transform().local_euler_angles().y;
        TM_GameTra::instance->m_Box_Tra->transform().set_local_euler_angles({0, -yaw, 0});
    }
    void TapModel(int b, int slot) {
        Face(b);
        Tap(Screen(Centre(game->BoxAt(b)->ModelAt(slot)->game_object())));
    }
    void TapBox(int b) {
        Face(b);
        Tap(Screen(Centre(game->BoxAt(b)->game_object())));
    }
    void TapBoard(int i) {
        for (TM_Board* board : game->Boards())
            if (board->BoardID == i) return Tap(Screen(Centre(board->game_object())));
        FAIL() << "no board " << i;
    }
    // Takes box b's model in `slot` and puts it into box `to` (a board with toBoard).
    void Move(int b, int slot, int to, bool toBoard = false) {
        TapModel(b, slot);
        ASSERT_EQ(play->mouseState, MouseState::Select);
        toBoard ? TapBoard(to) : TapBox(to);
        ASSERT_EQ(play->mouseState, MouseState::Free);
        seconds(0.4);
    }

    static void Click(const eng::Ref<eng::GameObject>& obj) {
        ASSERT_TRUE(obj);
        obj->get_component<eng::Button>()->click();
        frames(1);
    }
    StubPanel* Stub(UIID id) { return UIManager::GetUi(id)->get_component<StubPanel>(); }
    // What a label shows; empty for an object without a text widget.
    static std::string Text(const eng::GameObject* o) { return GetWidgetText(o).value_or(""); }
    static std::string Text(const eng::Ref<eng::GameObject>& o) { return Text(o.get()); }
    static std::vector<eng::HapticPattern> Haptics() { return eng::haptics().take_played(); }
};
