#pragma once
// Shared set-up for the game data tests: a fresh preferences store in a temporary folder and a set clock.
// A test flips a balance switch with game_test::SetForRun, so it is back when the test's context ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/assets/resources.h"
#include "engine/core/clock.h"
#include "engine/core/context.h"
#include "engine/prefs/prefs.h"
#include "game/data/static_data.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"
#include "tests/common/shipped_assets.h"
#include "tests/game/common/game_test_fixture.h"

namespace fs = std::filesystem;

inline fs::path make_temp_dir(const std::string& tag) {
    const char* base = std::getenv("CS_TEST_TMP");
    fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path();
    // mkdtemp writes the unique name over the six X characters, so the pattern must be a writable
    // string.
    std::string pattern = (root / ("cs-data-" + tag + "-XXXXXX")).string();
    char* made = mkdtemp(pattern.data());
    return made ? fs::path(made) : root;
}

// The parse result is dereferenced unchecked, so the text must match the pattern exactly.
inline eng::DateTime at(const char* text) {
    return *eng::DateTime::parse(text, "yyyy-MM-dd HH:mm:ss");
}

// The save store's analytics reports, recorded by whichever function a test sets.
struct RecordedEvents final : UserDataEvents {
    // A function left empty means that the report is ignored.
    std::function<void(const std::string&)> levelWin;
    std::function<void(int, int)> loginDays;
    std::function<void(const std::string&, const std::string&)> lookADSum;
    void OnStatistic_LevelWin(const std::string& level) override {
        if (levelWin) levelWin(level);
    }
    void OnStatistic_LoginDays(int day, int level) override {
        if (loginDays) loginDays(day, level);
    }
    void OnStatistic_Interstitial_Sum(int) override {}
    void OnStatistic_LookADSum(const std::string& name, const std::string& value) override {
        if (lookADSum) lookADSum(name, value);
    }
};

class DataTest : public ::testing::Test {
protected:
    eng::ContextScope context;  // the run's state (save store, events, last random level) per test
    fs::path dir;
    std::unique_ptr<eng::PrefsStore> store;
    RecordedEvents events;  // installed for every test

    void SetUp() override {
        dir = make_temp_dir("store");
        store = std::make_unique<eng::PrefsStore>();
        ASSERT_TRUE(store->open(dir / "prefs.db"));
        UserData::SetStore(store.get());
        UserData::SetEvents(&events);
        eng::Resources::set_root(test_support::ShippedAssets());
        eng::clock().set(at("2024-03-07 10:00:00"));
        UI_Config::deviceLanguage = "English";
    }
    void TearDown() override {
        UserData::SetStore(nullptr);
        UserData::SetEvents(nullptr);
        store.reset();
        eng::clock().use_system_time();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void setClock(const char* text) { eng::clock().set(at(text)); }
};
