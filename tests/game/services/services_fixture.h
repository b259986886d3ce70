#pragma once
// Shared set-up for the services tests: a fresh save store, the shipped assets, a fresh engine context, the
// headless mixer hooked into the frame loop, and a clean haptics record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/assets/resources.h"
#include "engine/audio/audio_source.h"
#include "engine/core/app.h"
#include "engine/core/context.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/haptics.h"
#include "engine/prefs/prefs.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"
#include "game/services/services_runtime.h"
#include "tests/common/shipped_assets.h"

namespace fs = std::filesystem;

class ServicesTest : public ::testing::Test {
protected:
    fs::path dir;
    std::unique_ptr<eng::PrefsStore> store;
    eng::ContextScope context;  // each test's own scene, frame loop and input
    UI_Config* config = nullptr;

    void SetUp() override {
        const char* base = std::getenv("CS_TEST_TMP");
        fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path();
        std::string pattern = (root / "cs-services-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        store = std::make_unique<eng::PrefsStore>();
        ASSERT_TRUE(store->open(dir / "prefs.db"));
        UserData::SetStore(store.get());
        eng::Resources::set_root(test_support::ShippedAssets());
        StartServicesAudio(eng::AudioOutput::Headless);
        eng::set_haptics(nullptr);
    }
    void TearDown() override {
        // The objects first, then the mixer takes its hooks off the test's app, then the context.
        eng::scene().clear();
        StopServicesAudio();
        context.end();
        UserData::SetStore(nullptr);
        store.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A bare configuration singleton (no start-up sequence): the services only need its text table and
    // its isPauseSound flag.
    UI_Config* makeConfig() {
        auto* obj = eng::GameObject::create("UI_Config");
        obj->set_active(false);
        config = obj->add_component<UI_Config>();
        UI_Config::Instance = config;
        return config;
    }

    static void frames(int n) {
        for (int i = 0; i < n; ++i) eng::app().frame(1.0 / 60);
    }
    static void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
};
