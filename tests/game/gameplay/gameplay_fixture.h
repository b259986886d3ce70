#pragma once
// Shared set-up for the puzzle tests: shipped tables and templates, a camera, a music controller with
// three labelled clips, a fresh save store, and a level builder whose play-panel services record calls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/assets/template.h"
#include "engine/audio/audio_source.h"
#include "engine/core/app.h"
#include "engine/core/context.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_components.h"
#include "engine/platform/haptics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/render_components.h"
#include "engine/tween/tween.h"
#include "game/data/static_data.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"
#include "game/gameplay/gameplay_components.h"
#include "game/gameplay/tm_board.h"
#include "game/gameplay/tm_box.h"
#include "game/gameplay/tm_game.h"
#include "game/gameplay/tm_game_tra.h"
#include "game/gameplay/tm_model.h"
#include "game/services/cm_music.h"
#include "tests/game/common/fake_services.h"
#include "tests/game/common/game_test_fixture.h"

namespace fs = std::filesystem;

class GameplayTest : public ::testing::Test {
protected:
    fs::path dir;
    std::unique_ptr<eng::PrefsStore> store;
    eng::ContextScope context;  // each test's own scene, frame loop and tweens
    eng::Camera* camera = nullptr;
    eng::GameObject* soundObj = nullptr;
    TM_Game* game = nullptr;
    game_test::FakeServices services;  // the play panel's side recorded; nothing else installed
    std::vector<eng::vec3>& goldStarts = services.goldStarts;  // one per gold fly-in asked for
    std::vector<std::string>& calls = services.playCalls;      // "gold" and "win" in the order they came

    void SetUp() override {
        eng::Templates::clear_cache();
        const char* env = std::getenv("CS_ASSETS_DIR");
        eng::Resources::set_root(env && *env ? fs::path(env) : fs::path(CS_SOURCE_ASSETS_DIR));
        eng::register_render_components();
        eng::register_physics_components();
        RegisterGameplayComponents();
        ASSERT_FALSE(UI_Config::LoadTables().has_value());
        std::string pattern = (fs::temp_directory_path() / "cs-gameplay-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        store = std::make_unique<eng::PrefsStore>();
        ASSERT_TRUE(store->open(dir / "prefs.db"));
        UserData::SetStore(store.get());
        eng::screen() = eng::Screen{1080, 1920};
        eng::random().seed(7);

        eng::GameObject* cam = eng::GameObject::create("Main Camera");
        cam->transform().set_position({0, 0, -10});
        camera = cam->add_component<eng::Camera>();

        eng::GameObject* music = eng::GameObject::create("CM_Music");
        soundObj = eng::GameObject::create("Sounds", music);
        auto* m = music->add_component<CM_Music>();
        m->m_PlaySound_Obj = soundObj;
        m->m_PickUp_Sound = Clip("pickup");
        m->m_PutDown_Sound = Clip("putdown");
        m->m_PutDown_Success_Sound = Clip("success");
        CM_Music::instance = m;  // normally set when it starts, on the first frame

        ASSERT_NE(eng::Templates::instantiate("Prefabs/Game/Game"), nullptr);
        game = TM_Game::instance;
        ASSERT_NE(game, nullptr);
        game->isFirst = false;
        services.Record(game_test::FakeServices::kPlay);
        eng::haptics().take_played();
    }
    void TearDown() override {
        context.end();  // the game's objects go before the store they save to
        UserData::SetStore(nullptr);
        store.reset();
        UI_Config::LoadTables();  // tests may have replaced tables
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    static eng::ClipPtr Clip(const std::string& name) {
        std::vector<float> s(4410, 0.0f);
        return eng::AudioClip::from_float(name, 1, s);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::app().frame(1.0 / 60);
    }
    static void Run(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }

    // Names of the clips started on the sound object since the last call.
    std::vector<std::string> TakeSounds() {
        std::vector<std::string> out;
        for (auto* s : soundObj->get_components<eng::AudioSource>()) {
            if (s->clip()) out.push_back(s->clip()->name);
            eng::GameObject::destroy(s);
        }
        return out;
    }
    static std::vector<eng::HapticPattern> TakeHaptics() { return eng::haptics().take_played(); }

    TM_Box* MakeBox(eng::vec3 at = {0, 0, 0}) {
        eng::GameObject* o = eng::Templates::instantiate("Prefabs/Cabinet/Box");
        o->transform().set_position(at);
        auto* box = o->get_component<TM_Box>();
        box->Init(0);
        return box;
    }
    TM_Board* MakeBoard(eng::vec3 at = {0, -2, 0}) {
        eng::GameObject* o = eng::Templates::instantiate("Prefabs/Game/Board");
        auto* board = o->get_component<TM_Board>();
        board->Init(0, at);
        return board;
    }
    // A model of the given id, made the way the builder makes one, lying loose at the scene root.
    TM_Model* MakeModel(int id) {
        const ModelData* data = UI_Config::GetModelData(id);
        EXPECT_NE(data, nullptr) << id;
        eng::GameObject* o = UI_Config::LoadObj(data->prefab);
        auto* m = o->get_component<TM_Model>();
        m->Init(id, {0, 0, 0}, nullptr);
        return m;
    }
    static std::vector<int> Slots(const TM_Box& box) {
        std::vector<int> ids;
        for (int s = 0; s < box.boxCapacity; ++s)
            ids.push_back(box.ModelAt(s) ? box.ModelAt(s)->modelID : -1);
        return ids;
    }
};
