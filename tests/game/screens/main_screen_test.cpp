// The main screen: the level strip around the player's level, the shop button rule, the two chest
// displays and the start button with its power check and 1 s start sequence.
#include "engine/ui/button.h"
#include "game/data/static_data.h"
#include "game/ui/ui_main_chest.h"
#include "game/ui/ui_pause.h"
#include "screens_fixture.h"

namespace w = screen_widgets;

namespace {

class ScreensMainTest : public ScreensTest {
protected:
    // Opens() reads a CountingPanel component, so it works just for ids in this list. UI_Main is
    // not in it and opens from its template.
    ScreensMainTest() : ScreensTest({.stubs = kMainScreenStubs}) {}
    void SetUp() override {
        ScreensTest::SetUp();
        // The switch reads backwards: 1 hides the shop button and 0 shows it. The shop test sets 0
        // for itself.
        game_test::SetForRun(StaticData::isOpen_Shop, 1);
        // Must follow the base SetUp, which opens the store this writes to. 5 is a full power
        // store, enough for a start; tests about power overwrite it.
        UserData::SetPower(5);
    }
    UI_Main* Open() {
        EXPECT_NE(UIManager::OpenUI(UIID::UI_Main), nullptr);
        return UI_Main::instance;
    }
    // What each strip item shows: its number, or "-" when the item is hidden.
    static std::vector<std::string> Strip(UI_Main* m) {
        std::vector<std::string> out;
        eng::GameObject* list = m->m_LevelList_Obj.get();
        // Walks hidden children too, so a "-" keeps its place and the result shows which slot is
        // empty.
        for (int i = 0; i < list->transform().child_count(); ++i) {
            eng::GameObject* item = w::Child(list, i);
            EXPECT_FALSE(w::Child(item, 1)->active_self()) << "the marker is always hidden";
            out.push_back(item->active_self() ? Text(w::Child(item, 0)) : "-");
        }
        return out;
    }
};

// Slot i shows level - 2 + i and is hidden when that is below 1. Level 2 gives 0, 1, 2, 3, 4, so
// the first slot is "-" and the rest read 1 to 4.
TEST_F(ScreensMainTest, LevelStripCentresOnThePlayersLevel) {
    struct Case {
        int level;
        std::vector<std::string> shown;
    } cases[] = {
        {7, {"5", "6", "7", "8", "9"}},
        {1, {"-", "-", "1", "2", "3"}},
        {2, {"-", "1", "2", "3", "4"}},
        {7, {"5", "6", "7", "8", "9"}},  // items hidden at level 1 and 2 come back
    };
    // The order of the cases matters: the last row repeats the first to prove that slots hidden in
    // between are switched on again.
    for (const auto& c : cases) {
        UserData::SetRecentLevel(c.level);
        EXPECT_EQ(Strip(Open()), c.shown) << "level " << c.level;
    }
    EXPECT_TRUE(Shown(UIID::UI_Top)) << "the top bar comes with the main screen";
    EXPECT_EQ(GameManager::State(), GameState::Init);
}

TEST_F(ScreensMainTest, ShopButtonAndItsFreeGoldBadge) {
    EXPECT_FALSE(Open()->m_Shop_Btn_Obj->active_self()) << "the shipped switch hides the shop";

    game_test::SetForRun(StaticData::isOpen_Shop, 0);
    // Opens the screen 200 times with the given count of watched adverts and returns how often
    // child 2, the badge, was showing. Children 0 and 1 must look the same at each opening.
    auto badgeShows = [&](int watchedToday) {
        UserData::SetFreeDrawGoldNum(watchedToday);
        int shown = 0;
        for (int i = 0; i < 200; ++i) {
            eng::GameObject* shop = Open()->m_Shop_Btn_Obj.get();
            EXPECT_TRUE(shop->active_self());
            EXPECT_FALSE(w::Child(shop, 0)->active_self());
            EXPECT_TRUE(w::Child(shop, 1)->active_self());
            shown += w::Child(shop, 2)->active_self();
        }
        return shown;
    };
    // One below the daily limit is the highest count that still allows the badge; the limit itself
    // must give none in 200 openings.
    const int fewWatched = badgeShows(StaticData::addGold_LookADNum - 1);
    // An even chance gives about 100 of 200 with a standard deviation near 7, so the bounds 60 and
    // 140 lie more than five deviations away.
    EXPECT_GT(fewWatched, 60) << "about half of the openings";
    EXPECT_LT(fewWatched, 140);
    EXPECT_EQ(badgeShows(StaticData::addGold_LookADNum), 0) << "never once the daily adverts are used";
}

TEST_F(ScreensMainTest, ChestDisplays) {
    // The level target follows the number of marked chests: none gives 5, one gives 10, two give
    // 15. Reaching the target exactly counts as ready, as level 5 does with none marked. The star
    // target is 100 in these rows. Labels are left empty where the display is ready or hidden,
    // because the text is not compared then.
    struct Case {
        int level, stars;
        std::vector<int> marked;  // level chests marked opened, in this order
        bool levelShown, levelReady;
        std::string levelText;
        bool starShown, starReady;
        std::string starText;
    } cases[] = {
        {1, 500, {}, false, false, "", false, false, ""},  // both locked below level 2
        {4, 0, {}, true, false, "4 / 5", true, false, "0 / 100"},
        {5, 99, {}, true, true, "", true, false, "99 / 100"},
        {9, 100, {0}, true, false, "9 / 10", true, true, ""},
        {25, 30, {0, 1, 2, 3}, true, true, "", true, false, "30 / 100"},
        // Chest 2 marked before chest 1: the count reaches 2 with chest 2 already opened, so the display
        // stays in progress even though the level is past the target.
        {16, 130, {0, 2, 1}, true, false, "16 / 15", true, true, ""},
    };
    for (const auto& c : cases) {
        // Without the wipe, chests marked in one row would still count in the next and raise its
        // target.
        store->delete_all();
        UserData::SetPower(5);
        UserData::SetRecentLevel(c.level);
        UserData::SetStar(c.stars);
        for (int k : c.marked) MainChest::SetIsDrawLevelChest(k, 1);
        UI_Main* m = Open();
        const std::string at = "level " + std::to_string(c.level);

        struct Display {
            eng::GameObject* button;
            eng::GameObject* slider;
            eng::GameObject* text;
            bool shown, ready;
            std::string label;
        } displays[] = {
            {m->m_LevelChest_Btn_Obj.get(), m->m_LevelChest_Slider.get(), m->m_LevelChest_Progress_Text.get(),
             c.levelShown, c.levelReady, c.levelText},
            {m->m_StarChest_Btn_Obj.get(), m->m_StarChest_Slider.get(), m->m_StarChest_Progress_Text.get(),
             c.starShown, c.starReady, c.starText},
        };
        for (const auto& d : displays) {
            ASSERT_EQ(d.button->active_self(), d.shown) << at << " " << d.button->name();
            if (!d.shown) continue;
            // Child 3 and the animation belong to the ready look, children 1 and 2 to the look in
            // progress; the two sets must never show together.
            EXPECT_EQ(w::Child(d.button, 3)->active_self(), d.ready) << at << " " << d.button->name();
            EXPECT_EQ(w::Child(d.button, 1)->active_self(), !d.ready) << at;
            EXPECT_EQ(w::Child(d.button, 2)->active_self(), !d.ready) << at;
            EXPECT_EQ(d.button->get_component_in_children<UI_Main_ChestAnim>(true)->enabled(), d.ready) << at;
            if (d.ready) continue;
            EXPECT_EQ(Text(d.text), d.label) << at;
            // stof stops at the first character that is not part of a number, and the + 2 skips
            // the slash and the space, so "16 / 15" gives 16 and 15.
            const float value = std::stof(d.label), target = std::stof(d.label.substr(d.label.find('/') + 2));
            EXPECT_FLOAT_EQ(w::SliderMax(d.slider), target) << at;
            // The label may run past the target but the bar may not: at "16 / 15" the slider
            // stands at 15.
            EXPECT_FLOAT_EQ(w::SliderValue(d.slider), std::min(value, target))
                << at << ": a full bar at most";
        }
    }
}

TEST_F(ScreensMainTest, ChestButtonsOpenTheChestPanelOnlyWhenReady) {
    // Sends chest panel openings to the recorder, which notes the chest's kind: 0 for the level
    // chest, 1 for the star chest.
    services.Record(game_test::FakeServices::kPanels);
    // A reference, so that presses made later show up in it; a copy would stay empty.
    const std::vector<int>& opened = services.chests;
    UserData::SetRecentLevel(4);
    UserData::SetStar(100);
    UI_Main* m = Open();
    m->m_LevelChest_Btn_Obj->get_component<eng::Button>()->click();
    m->m_StarChest_Btn_Obj->get_component<eng::Button>()->click();
    EXPECT_EQ(opened, std::vector<int>{1}) << "the level chest is still in progress";

    UserData::SetRecentLevel(5);  // the level advanced while the screen was up
    // The screen is not opened again, so the press itself has to read the stored level, where 5
    // now meets the first target.
    m->m_LevelChest_Btn_Obj->get_component<eng::Button>()->click();
    EXPECT_EQ(opened, (std::vector<int>{1, 0}));
    EXPECT_TRUE(m->IsLevelChestReady()) << "the display was refreshed by the press";
}

TEST_F(ScreensMainTest, StartWithoutPowerOpensTheAddPowerPanel) {
    UserData::SetPower(0);
    UI_Main* m = Open();
    m->m_StartGame_Btn_Obj->get_component<eng::Button>()->click();
    EXPECT_EQ(Opens(UIID::UI_AddPower), 1);
    EXPECT_FALSE(m->m_Panel_Obj->active_self()) << "no start sequence";
    // Longer than the 1 s start sequence, so a sequence begun by mistake would have opened the
    // play panel by now.
    seconds(2);
    EXPECT_EQ(UserData::GetPower(), 0);
    EXPECT_EQ(Opens(UIID::UI_Play), 0);
    EXPECT_TRUE(Shown(UIID::UI_Main));
}

TEST_F(ScreensMainTest, StartSequenceSpendsOnePowerAndOpensTheLevelAfterOneSecond) {
    // Power is charged at the press, not when the level opens. With infinite power a start is
    // allowed even at 0 and costs nothing, so the recovery stamp stays as it was. Without it, 5 to
    // 4 leaves a full store and restarts the stamp, while 4 to 3 lets the running period go on.
    struct Case {
        int power;
        float infinite;
        int after;
        bool stampRestarted;  // a spend from a full store starts the recovery period now
    } cases[] = {{5, 0, 4, true}, {4, 0, 3, false}, {0, 600, 0, false}, {5, 600, 5, false}};
    for (const auto& c : cases) {
        store->delete_all();
        UserData::SetPower(c.power);
        UserData::SetInfinitePower(c.infinite);
        // Taken after the set-up writes and before the press, so that the later comparison shows
        // just what the start changed.
        const std::string oldStamp = UserData::GetTodayTime("power");
        const int playOpens = Opens(UIID::UI_Play);
        UI_Main* m = Open();
        eng::Button* start = m->m_StartGame_Btn_Obj->get_component<eng::Button>();
        start->click();
        start->click();  // a second press during the sequence is ignored
        // Also proves that the second press was ignored: two charges would leave 3 instead of 4 in
        // the first row.
        EXPECT_EQ(UserData::GetPower(), c.after) << "power " << c.power;
        EXPECT_EQ(UserData::GetTodayTime("power") != oldStamp, c.stampRestarted) << "power " << c.power;
        EXPECT_TRUE(m->m_Panel_Obj->active_self()) << "input blocked during the sequence";
        // The checks at 0.9 s and 1.1 s enclose the moment the level opens.
        seconds(0.9);
        EXPECT_EQ(Opens(UIID::UI_Play), playOpens);
        EXPECT_TRUE(Shown(UIID::UI_Main));
        seconds(0.2);
        EXPECT_EQ(Opens(UIID::UI_Play), playOpens + 1);
        EXPECT_FALSE(Shown(UIID::UI_Main));
        EXPECT_FALSE(Shown(UIID::UI_Top));
        EXPECT_EQ(Opens(UIID::UI_AddPower), 0);
    }
}

TEST_F(ScreensMainTest, TheWholeInterfaceWaitsDuringTheStartSequence) {
    // A button of the top bar (a stub here) wired like the bar's own.
    eng::GameObject* plus = eng::GameObject::create("m_AddPower_Btn_Obj", Ui(UIID::UI_Top));
    eng::Button* button = plus->add_component<eng::Button>();
    int taps = 0;
    w::OnClick(plus, [&] { ++taps; });
    UI_Main* m = Open();
    m->m_StartGame_Btn_Obj->get_component<eng::Button>()->click();
    for (double step : {0.1, 0.4, 0.45}) {  // taps at 0.1, 0.5 and 0.95 s
        seconds(step);
        // The bar has to be visible here, otherwise the ignored tap would prove nothing about the
        // blocking.
        ASSERT_TRUE(Shown(UIID::UI_Top));
        button->click();
        EXPECT_EQ(taps, 0) << "nothing opens over the level about to start";
    }
    seconds(0.2);
    ASSERT_TRUE(Shown(UIID::UI_Play));
    // The start closed the top bar along with the main screen, so it is opened again before the
    // tap that should count.
    UIManager::OpenUI(UIID::UI_Top);
    button->click();
    EXPECT_EQ(taps, 1) << "the level has started; the bar takes taps again";
}

TEST_F(ScreensMainTest, LevelStartsAndRestartsSpendTheLevelsPower) {
    // With a cost of 2, a power of 1 is above zero yet too little, which tells a check against the
    // cost from a mere check for any power left.
    game_test::SetForRun(StaticData::levelExpendPower, 2);
    struct Case {
        const char* flow;
        int power, after;
    } cases[] = {{"start", 5, 3}, {"start", 1, 1}, {"restart", 4, 2}, {"restart", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flow) + " at power " + std::to_string(c.power));
        UserData::SetPower(c.power);
        const int addPower = Opens(UIID::UI_AddPower);
        if (std::string(c.flow) == "start") {
            Open()->m_StartGame_Btn_Obj->get_component<eng::Button>()->click();
        } else {
            GameManager::SetState(GameState::Pause);
            UIManager::OpenUI(UIID::UI_Pause);
            Ui(UIID::UI_Pause)->find("m_UI_Obj/m_Restart_Btn_Obj")->get_component<eng::Button>()->click();
        }
        EXPECT_EQ(UserData::GetPower(), c.after);
        // Unchanged power means the request was refused, since an accepted one always costs 2
        // here; just then must the add-power panel have opened once more.
        EXPECT_EQ(Opens(UIID::UI_AddPower) - addPower, c.after == c.power ? 1 : 0) << "short: offer power";
        // Lets a start sequence or a closing animation finish before the panels are closed for the
        // next case.
        seconds(1.2);
        UIManager::CloseUIByID(UIID::UI_Pause);
        UIManager::CloseUIByID(UIID::UI_Main);
    }
}

}  // namespace
