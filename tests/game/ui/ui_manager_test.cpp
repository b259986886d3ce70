// The panel manager: opening in front and afresh, closing by id, the foreground id and the win routing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/assets/template.h"
#include "engine/core/app.h"
#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "game/data/static_data.h"
#include "game/data/user_data.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_services.h"
#include "tests/game/common/fake_services.h"
#include "tests/game/common/game_test_fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs UIManager against throwaway panel templates and checks which panels are shown, which is in
// front, which id counts as foreground and when taps get through. The fixture writes the templates
// to a temporary folder, points Resources at it and registers TestPanel, the component each
// template names. TestPanel counts its opens and closes and runs a one-second routine, so a test
// can tell a fresh open from a leftover one. Time passes only through frames(), at 60 frames a
// second, so the frame counts in the tests stand for exact delays.
class TestPanel : public UIParent {
public:
    int opens = 0, closes = 0;
    // True from an open until that open's one-second routine finishes; a routine that is cut off
    // never clears it.
    bool pending = false;
    void OpenPanel() override {
        ++opens;
        pending = true;
        // The panel is passed as an argument because a coroutine keeps its parameters in its own
        // frame, whereas a capture would die with the temporary lambda at the end of this
        // statement.
        start_routine([](TestPanel* self) -> eng::Routine {
            co_await eng::wait(1.0);
            self->pending = false;
        }(this));
        UIParent::OpenPanel();
    }
    void ClosePanel(bool isAnim) override {
        ++closes;
        UIParent::ClosePanel(isAnim);
    }
};

class UIManagerTest : public ::testing::Test {
protected:
    eng::ContextScope context;                           // each test's own scene and frame loop
    game_test::FakeServices services{GameServiceSet()};  // the game's own services while the test runs
    fs::path root;
    eng::PrefsStore store;
    void SetUp() override {
        root = fs::temp_directory_path() / ("cs_uim_" + std::to_string(::getpid()));
        fs::create_directories(root / "Prefabs/UI");
        for (const char* n : {"UI_Main", "UI_Top", "UI_Win", "UI_Prompt", "UI_Pause"})
            std::ofstream(root / "Prefabs/UI" / (std::string(n) + ".json"))
                << R"({"name":"x","components":[{"type":"TestPanel")"
                << (std::string(n) == "UI_Main" ? R"(,"topUIID":"UI_Top")" : "") << "}]}";
        eng::Resources::set_root(root);
        eng::Templates::clear_cache();
        eng::ComponentRegistry::add<TestPanel>("TestPanel");
        store.open(root / "prefs.db");
        UserData::SetStore(&store);
        eng::GameObject* canvas = eng::GameObject::create("Canvas");
        manager = canvas->add_component<UIManager>();
    }
    void TearDown() override {
        context.end();  // the panels go before the store they save to
        UserData::SetStore(nullptr);
        store.close();
        fs::remove_all(root);
    }
    static TestPanel* panel(UIID id) { return UIManager::GetUi(id)->get_component<TestPanel>(); }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) eng::app().frame(1.0 / 60);
    }
    UIManager* manager = nullptr;
};

TEST_F(UIManagerTest, OpeningAShownPanelRestartsItInFront) {
    eng::GameObject* main = UIManager::OpenUI(UIID::UI_Main);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(UIManager::GetUi(UIID::UI_Top)->active_self()) << "the companion panel opens with it";
    UIManager::OpenUI(UIID::UI_Pause);
    // Half a second: the first open's routine is midway, and UI_Pause now stands in front of
    // UI_Main.
    frames(30);
    EXPECT_TRUE(panel(UIID::UI_Main)->pending);

    // The count is compared with its value just before the reopen, so only the close made by that
    // reopen matters.
    const int closes = panel(UIID::UI_Main)->closes;
    UIManager::OpenUI(UIID::UI_Main);
    EXPECT_EQ(panel(UIID::UI_Main)->opens, 2);
    EXPECT_EQ(panel(UIID::UI_Main)->closes, closes + 1) << "the shown panel is closed at once first";
    EXPECT_EQ(main->transform().sibling_index(), main->parent()->transform().child_count() - 2)
        << "in front of every panel but its companion, which opened after it";
    // 70 frames after the first open but only 40 after the second. The first routine would have
    // ended at 60, so a flag still set shows it was stopped; 25 more frames bring the second to 65
    // and let it finish.
    frames(40);
    EXPECT_TRUE(panel(UIID::UI_Main)->pending) << "the earlier open's timed step was cut off";
    frames(25);
    EXPECT_FALSE(panel(UIID::UI_Main)->pending);
}

TEST_F(UIManagerTest, ClosingRules) {
    UIManager::CloseUIByID(UIID::UI_Win);
    eng::GameObject* win = UIManager::GetUi(UIID::UI_Win);
    ASSERT_NE(win, nullptr) << "closing a panel never shown creates it";
    EXPECT_FALSE(win->active_self());

    UIManager::OpenUI(UIID::UI_Pause);
    UIManager::CloseUI(UIManager::GetUi(UIID::UI_Pause), true);
    // 20 frames are about 0.33 s, inside the closing delay; the 15 that follow make 0.58 s, just
    // past it.
    frames(20);
    EXPECT_TRUE(UIManager::GetUi(UIID::UI_Pause)->active_self()) << "an animated close waits 0.5 s";
    frames(15);
    EXPECT_FALSE(UIManager::GetUi(UIID::UI_Pause)->active_self());

    EXPECT_EQ(UIManager::OpenUI(UIID::UI_Fail), nullptr) << "no template, no panel";
    // Raw ids without a panel, negative ones included, give null just as a missing template does.
    EXPECT_EQ(UIManager::OpenUI(static_cast<UIID>(40)), nullptr);
    EXPECT_EQ(UIManager::OpenUI(static_cast<UIID>(-1)), nullptr);
}

TEST_F(UIManagerTest, ClosingPanelTakesNoTaps) {
    eng::GameObject* pause = UIManager::OpenUI(UIID::UI_Pause);
    eng::GameObject* btn = eng::GameObject::create("m_Restart_Btn_Obj", pause);
    eng::Button* button = btn->add_component<eng::Button>();
    int taps = 0;
    // The handler goes through screen_widgets::OnClick, and click() skips pointer input, so a tap
    // that isn't counted was dropped after the click and not by hit testing.
    screen_widgets::OnClick(btn, [&] { ++taps; });
    button->click();
    EXPECT_EQ(taps, 1);

    UIManager::CloseUI(pause, true);
    frames(10);
    button->click();  // the second tap of a double tap, while the panel animates away
    EXPECT_EQ(taps, 1);
    UIManager::OpenUI(UIID::UI_Pause);  // re-opened mid-close: a fresh panel takes taps again
    button->click();
    EXPECT_EQ(taps, 2);
    // 50 frames, about 0.83 s, have now passed since the animated close began. Had the reopen not
    // cancelled it, the panel would be hidden by this point.
    frames(40);
    EXPECT_TRUE(pause->active_self());
    button->click();
    EXPECT_EQ(taps, 3);
}

TEST_F(UIManagerTest, BlockedInterfaceTakesNoTapsWhileItsBlockerShows) {
    eng::GameObject* top = UIManager::OpenUI(UIID::UI_Top);
    eng::GameObject* btn = eng::GameObject::create("m_AddPower_Btn_Obj", top);
    eng::Button* button = btn->add_component<eng::Button>();
    int taps = 0;
    screen_widgets::OnClick(btn, [&] { ++taps; });
    eng::GameObject* main = UIManager::OpenUI(UIID::UI_Main);
    // The blocker sits in UI_Main while the button belongs to UI_Top, so the block has to reach
    // across panels.
    eng::GameObject* blocker = eng::GameObject::create("m_Panel_Obj", main);
    UIManager::BlockTapsWhile(blocker);
    button->click();
    EXPECT_EQ(taps, 0) << "another panel's button waits while the blocker is up";
    blocker->set_active(false);
    button->click();
    EXPECT_EQ(taps, 1);
    // Raised again and not lowered afterwards, so the last tap can get through only because
    // closing UI_Main ended the block.
    blocker->set_active(true);
    UIManager::CloseUI(main, false);  // the blocker's panel closed: the block goes with it
    button->click();
    EXPECT_EQ(taps, 2);
}

TEST_F(UIManagerTest, TopBarAndPromptNeverBecomeTheForegroundPanel) {
    UIManager::OpenUI(UIID::UI_Pause);
    UIManager::OpenUI(UIID::UI_Top);
    UIManager::OpenUI(UIID::UI_Prompt);
    EXPECT_EQ(manager->curUIID, UIID::UI_Pause);
    // UI_Pause was opened without a panel to return to, so the foreground id becomes UI_Main even
    // though this test never opened it.
    UIManager::CloseUIByID(UIID::UI_Pause);
    EXPECT_EQ(manager->curUIID, UIID::UI_Main) << "fromuiid none falls back to the main screen";
    // The second argument is the id to return to. It is restored on close although UI_Pause itself
    // is closed by then.
    UIManager::OpenUI(UIID::UI_Win, UIID::UI_Pause);
    UIManager::CloseUIByID(UIID::UI_Win);
    EXPECT_EQ(manager->curUIID, UIID::UI_Pause);
}

TEST_F(UIManagerTest, RatePromptDueLevels) {
    struct Case {
        int level, rated, open_rate;
        bool due;
    } cases[] = {
        {8, 0, 1, true},  {13, 0, 1, true}, {18, 0, 1, true},
        {9, 0, 1, false}, {7, 0, 1, false}, {3, 0, 1, false},  // below the first rate level never
        {8, 1, 1, false}, {8, 0, 0, false},
    };
    for (const auto& c : cases) {
        UserData::SetIsRate(c.rated);
        game_test::SetForRun(StaticData::isOpenRate, c.open_rate);
        EXPECT_EQ(UIManager::IsRateDue(c.level), c.due) << "level " << c.level;
    }
    game_test::SetForRun(StaticData::isOpenRate, 1);  // the prompt is due at level 8
    UserData::SetIsRate(0);
    UserData::SetRecentLevel(8);
    UIManager::ShowWin();  // no rate panel here: the win screen opens instead
    EXPECT_TRUE(UIManager::GetUi(UIID::UI_Win)->active_self());
}

// The interface's services over panels that are not there: a call that would fly a coin, end a level or
// count up the bar leaves the missing-service line instead of vanishing; a booster refresh before the
// play panel exists has nothing to refresh and stays quiet.
TEST_F(UIManagerTest, ServicesOverAbsentPanelsLogWhatTheyDrop) {
    std::vector<std::string> errors;
    const eng::LogSink saved = eng::set_log_sink([&](eng::LogLevel level, std::string_view line) {
        if (level == eng::LogLevel::Error) errors.emplace_back(line);
    });
    const struct {
        std::function<void()> call;
        const char* line;  // "" for none
    } cases[] = {
        {[] { PlayPanelLink().AddGoldAnim({}); }, "services: no play panel for AddGoldAnim()"},
        {[] { PlayPanelLink().IsGameWin(); }, "services: no play panel for IsGameWin()"},
        {[] { PlayPanelLink().GameRelive(); }, "services: no play panel for GameRelive()"},
        {[] { TopBarLink().AddGold(3); }, "services: no top bar for AddGold(3)"},
        {[] { TopBarLink().AddPower(1); }, "services: no top bar for AddPower(1)"},
        {[] { PlayPanelLink().RefreshBooster(RewardKind::Hint); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        errors.clear();
        c.call();
        if (*c.line) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], c.line);
        } else {
            EXPECT_TRUE(errors.empty()) << errors.front();
        }
    }
    eng::set_log_sink(saved);
}

// The panel manager's and the panels' class-level pointers read null once their object is destroyed, at
// the request already, and in a later run (a fresh context) without anyone resetting them.
TEST_F(UIManagerTest, InstancePointersReadNullOnceTheirObjectIsGone) {
    EXPECT_EQ(UIManager::Instance, manager);
    UIManager* raw = UIManager::Instance;  // reads as the pointer it holds
    EXPECT_EQ(raw, manager);
    eng::GameObject::destroy(manager->game_object());
    EXPECT_EQ(UIManager::Instance, nullptr);
    frames(1);
    EXPECT_FALSE(UIManager::Instance);

    eng::GameObject* other = eng::GameObject::create("Canvas");
    UIManager* second = other->add_component<UIManager>();
    EXPECT_EQ(UIManager::Instance, second);
    context.end();  // the run ends; nothing resets the pointer by hand
    EXPECT_EQ(UIManager::Instance, nullptr);
}

}  // namespace
