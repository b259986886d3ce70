// The chest panel and the rate prompt on their shipped templates: the chest's roll, claim and the chest it
// consumes; the rate prompt's star row, low and high ratings, and the hand-over to the win screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/resources.h"
#include "engine/assets/template.h"
#include "engine/core/app.h"
#include "engine/core/clock.h"
#include "engine/core/scene.h"
#include "engine/platform/analytics_sdk.h"
#include "engine/platform/url_opener.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_components.h"
#include "game/data/static_data.h"
#include "game/data/user_data.h"
#include "game/monetisation/advert_odd.h"
#include "game/monetisation/statistic_data.h"
#include "game/services/game_services.h"
#include "game/services/text_node.h"
#include "game/ui/ui_main.h"
#include "game/ui/ui_main_chest.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_open_chest.h"
#include "game/ui/ui_rate.h"
#include "game/ui/ui_win.h"
#include "tests/game/common/game_test_fixture.h"

namespace fs = std::filesystem;
namespace w = screen_widgets;

namespace {

// Stands in for the win screen: counts its openings and what isCanRate held when each began.
class StubWin : public UIParent {
public:
    // Static, because tests have no handle on the panel instance that the manager creates. The
    // length is the number of openings and each element is the flag at that moment.
    static std::vector<bool> openings;
    void OpenPanel() override { openings.push_back(UI_Win::isCanRate); }
};
std::vector<bool> StubWin::openings;

// The shipped chest and rate templates under a panel manager, a stub win screen, analytics in memory and
// recorded interstitial weights and reward fly-ins.
class ChestRateTest : public game_test::PanelTest {
protected:
    eng::AnalyticsSdks sdks;
    std::shared_ptr<StatisticData> stat;

    // The order matters: templates and stubs are placed under the root before they are loaded,
    // component names are registered before a panel is built from them, and the store is open
    // before the level is written. A fatal failure in a wrapped step ends the setup there.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MakeRoot("cs-chest-rate"));
        ASSERT_NO_FATAL_FAILURE(ShipTemplates({"UI_OpenChest", "UI_Rate"}));
        ASSERT_NO_FATAL_FAILURE(LinkAssets("Sprites"));
        // The win template gets a StubWin component in place of the real one; the name is matched
        // to the class by the registry call below.
        StubTemplates({"UI_Win"}, "StubWin");

        CaptureErrors();
        LoadTemplatesFromRoot();
        RegisterChestRatePanels();
        eng::ComponentRegistry::add<StubWin>("StubWin");
        ASSERT_NO_FATAL_FAILURE(OpenStore());
        SetClock();
        UserData::SetRecentLevel(8);
        // The openings and the recorded addresses are process-wide, so what an earlier test left
        // is dropped here.
        StubWin::openings.clear();
        eng::take_opened_urls();

        RecordWeights();
        RecordAwards();
        stat = std::make_shared<StatisticData>();
        StatisticData::instance = stat.get();  // on no object: nothing sets it
        // The statistics object gets a plain pointer to the fixture's member, which lets
        // RateEvents read back what the panels report.
        stat->sdks = &sdks;
        eng::GameObject::create("Canvas")->add_component<UIManager>();
        frames(1);
    }

    void TearDown() override {
        context.end();  // before the statistics the panels report to
        stat.reset();
        PanelTest::TearDown();
    }

    // Cell 0 shows the gold and cell 1 the booster.
    static eng::GameObject* Cell(const UI_OpenChest& c, int i) { return w::Child(c.m_Item_List_Obj, i); }

    // Type 0 is the level chest and type 1 the star chest.
    UI_OpenChest& OpenChest(int type) {
        GameServices::Current().OpenChest(type);  // what the main screen's chest buttons call
        // The ASSERT macros need a function returning void, so helpers that return a reference use
        // EXPECT.
        EXPECT_NE(UI_OpenChest::instance, nullptr);
        return *UI_OpenChest::instance;
    }
    UI_Rate& OpenRate() {
        UIManager::OpenUI(UIID::UI_Rate);
        EXPECT_NE(UI_Rate::instance, nullptr);
        return *UI_Rate::instance;
    }
    static eng::GameObject* Star(const UI_Rate& r, int i) {
        return r.m_Start_List_Tra->child(i)->game_object();
    }
    // Child 1 of a star is its lit picture; Visible gives a bool that adds 0 or 1 to the count.
    static int LitStars(const UI_Rate& r) {
        int n = 0;
        for (int i = 0; i < r.m_Start_List_Tra->child_count(); ++i) n += Visible(w::Child(Star(r, i), 1));
        return n;
    }
    // Calls the star's handler directly, so no pointer position or hit test is involved.
    static void PressStar(const UI_Rate& r, int i) {
        Star(r, i)->get_component<UI_Rate_Star_Item>()->OnClick_StarItem_Btn();
    }

    // Analytics parameters of the "OnClick_Rate" events sent since the last call, analytics SDK only.
    std::vector<std::string> RateEvents() {
        std::vector<std::string> out;
        // take_events empties the log, so a call whose result is ignored serves to discard earlier
        // events.
        for (const std::string& line : sdks.take_events()) {
            const auto j = nlohmann::json::parse(line);
            // rfind with position 0 is a prefix test. Keeping one SDK stops an event that is sent
            // to several from being counted more than once.
            if (j.value("name", "") == "OnClick_Rate" && j.value("sdk", "").rfind("an", 0) == 0)
                out.push_back(j["params"].dump());
        }
        return out;
    }
};

// ---- Chest ----

TEST_F(ChestRateTest, ChestTemplateBindsEveryWidgetAndShowsTheClosedChestOfItsType) {
    // Type 0 comes back after type 1 to show that an opening clears what the other type left
    // visible.
    for (int type : {0, 1, 0}) {
        SCOPED_TRACE("type " + std::to_string(type));
        UI_OpenChest& c = OpenChest(type);
        EXPECT_EQ(Visible(c.m_Chest_Obj_1), type == 0);
        EXPECT_EQ(Visible(c.m_Chest_Obj_2), type == 1);
        EXPECT_TRUE(Visible(c.m_Open_Btn_Obj));
        EXPECT_FALSE(Visible(c.m_Claim_Btn_Obj));
        EXPECT_FALSE(Visible(c.m_Item_List_Obj));
        UIManager::CloseUI(c.game_object(), false);
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
    // One weight per opening and none from the direct CloseUI calls.
    EXPECT_EQ(weights, (std::vector<float>{AdvertOdd::AD_OpenChest, AdvertOdd::AD_OpenChest,
                                           AdvertOdd::AD_OpenChest}));
}

TEST_F(ChestRateTest, BoosterPoolFollowsTheRecentLevel) {
    struct Case {
        int level;
        std::vector<int> pool;
    };
    // A stored level 0 is out of range and reads as level 1.
    for (const Case& k : {Case{0, {2, 3}}, Case{1, {2, 3}}, Case{2, {2, 3, 4}}, Case{30, {2, 3, 4}}}) {
        SCOPED_TRACE("level " + std::to_string(k.level));
        // The level is set before the chest opens, because the pool is checked straight after the
        // opening.
        UserData::SetRecentLevel(k.level);
        UI_OpenChest& c = OpenChest(0);
        EXPECT_EQ(c.m_Prop_List, k.pool);
        // Forty rolls make a stray id hard to miss: one that came up a third of the time would
        // slip through with a chance of (2/3)^40, under one in ten million.
        for (int i = 0; i < 40 && !k.pool.empty(); ++i) {  // rolled only from the pool
            // Init puts the panel back to the closed chest; without it the next open press would
            // be ignored as a second tap.
            c.Init(0);
            c.OnClick_Open_Btn();
            EXPECT_NE(std::find(k.pool.begin(), k.pool.end(), c.propID), k.pool.end()) << c.propID;
        }
        c.Init(0);
        c.OnClick_Open_Btn();
        EXPECT_EQ(Visible(Cell(c, 1)), !k.pool.empty()) << "the booster cell shows only with a pool";
        UIManager::CloseUI(c.game_object(), false);
    }
}

TEST_F(ChestRateTest, OpenRollsOnceAndShowsTheContents) {
    UserData::SetRecentLevel(5);
    UI_OpenChest& c = OpenChest(0);
    c.OnClick_Open_Btn();
    // The roll is copied because the panel's fields are compared with it after the extra taps.
    const int gold = c.goldNum, prop = c.propID;
    EXPECT_GE(gold, 10);
    EXPECT_LE(gold, 19);
    EXPECT_EQ(c.propNum, 2);
    // The labels must show the rolled values, so a roll of 14 gold reads "+14".
    EXPECT_EQ(w::Text(w::Child(Cell(c, 0), 1)), "+" + std::to_string(gold));
    EXPECT_EQ(w::Text(w::Child(Cell(c, 1), 1)), "+2");
    // The sprite is looked up from the rolled id, so the picture and the booster paid out cannot
    // drift apart.
    EXPECT_EQ(w::SpriteName(w::Child(Cell(c, 1), 0)), GameServices::Current().RewardSprite(prop));
    EXPECT_FALSE(Visible(c.m_Chest_Obj_1));
    EXPECT_FALSE(Visible(c.m_Open_Btn_Obj));
    EXPECT_TRUE(Visible(c.m_Claim_Btn_Obj));
    EXPECT_TRUE(Visible(c.m_Item_List_Obj));
    for (int i = 0; i < 20; ++i) c.OnClick_Open_Btn();  // a second tap does not roll again
    EXPECT_EQ(c.goldNum, gold);
    EXPECT_EQ(c.propID, prop);
}

TEST_F(ChestRateTest, LevelChestClaimMarksTheChestAndMovesTheTargetOn) {
    UserData::SetRecentLevel(20);
    // Marking chests 0, 1 and 2 as drawn gives a count of 3, so the current target is (3 + 1) x 5
    // = 20, which the recent level just reaches. The claim must therefore mark chest 3.
    for (int k = 0; k < 3; ++k) MainChest::SetIsDrawLevelChest(k, 1);
    ASSERT_EQ(MainChest::GetDrawLevelChestNum(), 3);
    UserData::SetGold(50);
    UI_OpenChest& c = OpenChest(0);
    c.OnClick_Open_Btn();
    const int gold = c.goldNum, prop = c.propID;
    // The slots line up with the booster ids 2, 3 and 4, with two zeros as padding, so
    // expected[prop] picks the right counter: an id of 3 raises the refresh count.
    const auto boostersNow = [] {
        return std::vector<int>{0, 0, UserData::GetHintNum(), UserData::GetRefreshNum(),
                                UserData::GetCoolTimeNum()};
    };
    const std::vector<int> before = boostersNow();
    // Drops the weight recorded by the opening, so that only the one from the claim is left to
    // compare.
    weights.clear();
    c.OnClick_Claim_Btn();
    c.OnClick_Claim_Btn();  // double tap: paid and consumed once
    EXPECT_TRUE(MainChest::IsDrawLevelChest(3));
    EXPECT_EQ(MainChest::GetDrawLevelChestNum(), 4);  // next target (4 + 1) x 5 = 25
    // One entry, for the gold; the booster is checked through the stored counters instead.
    EXPECT_EQ(awards, (std::vector<std::pair<int, int>>{{0, gold}}));
    EXPECT_EQ(UserData::GetGold(), 50 + gold);
    std::vector<int> expected = before;
    expected[prop] += 2;
    EXPECT_EQ(boostersNow(), expected) << "two of the rolled booster, nothing else";
    EXPECT_EQ(weights, std::vector<float>{AdvertOdd::AD_CloseChest});
    frames(40);  // the animated close
    EXPECT_FALSE(Shown(UIID::UI_OpenChest));
}

TEST_F(ChestRateTest, StarChestClaimKeepsTheStarsBeyondTheTarget) {
    UserData::SetStar(130);
    UI_OpenChest& c = OpenChest(1);
    c.OnClick_Open_Btn();
    c.OnClick_Claim_Btn();
    // The star chest costs 100, so 130 - 100 leaves 30 instead of resetting to zero.
    EXPECT_EQ(UserData::GetStar(), 30);
    EXPECT_EQ(MainChest::GetDrawLevelChestNum(), 0) << "the level chests are untouched";
}

TEST_F(ChestRateTest, ClaimWithoutOpeningAndClaimWithAnEmptyPool) {
    UserData::SetStar(100);
    // The sum is enough here, since the claim must leave all three booster counts as they are.
    const int boosters = UserData::GetHintNum() + UserData::GetRefreshNum() + UserData::GetCoolTimeNum();
    UI_OpenChest& c = OpenChest(1);
    // Cleared after the opening, which fills the list, and before the roll, which reads it.
    c.m_Prop_List.clear();  // no boosters unlocked (every level unlocks some with the shipped tuning)
    c.OnClick_Claim_Btn();  // nothing rolled yet: nothing paid or consumed
    EXPECT_EQ(UserData::GetStar(), 100);
    EXPECT_TRUE(awards.empty());
    c.OnClick_Open_Btn();
    c.OnClick_Claim_Btn();
    // 100 - 100: the chest is consumed although no booster came with it.
    EXPECT_EQ(UserData::GetStar(), 0);
    EXPECT_EQ(UserData::GetHintNum() + UserData::GetRefreshNum() + UserData::GetCoolTimeNum(), boosters);
    // The gold is still paid, as the only award.
    ASSERT_EQ(awards.size(), 1u);
    frames(40);
    EXPECT_FALSE(Shown(UIID::UI_OpenChest)) << "the panel closes with an empty pool too";
}

// ---- Rate prompt ----

TEST_F(ChestRateTest, RateOpensWithTheStarChoiceAndNoConfirmButton) {
    UI_Rate& r = OpenRate();
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(Visible(r.m_UI_Obj_1));
    EXPECT_FALSE(Visible(r.m_UI_Obj_2));
    EXPECT_FALSE(Visible(r.m_Confirm_Btn_Obj));
    // Stops the test before the loop below if the row does not hold five stars.
    ASSERT_EQ(r.m_Start_List_Tra->child_count(), 5);
    EXPECT_EQ(LitStars(r), 0);
    // Ids are zero-based and follow the position in the row, so a starNum of 4 means five stars.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Star(r, i)->get_component<UI_Rate_Star_Item>()->id, i);
}

TEST_F(ChestRateTest, StarPressesLightTheRowUpToThePressedStar) {
    UI_Rate& r = OpenRate();
    // The sequence goes up, down and up again, so stars have to go out as well as light: after 4,
    // pressing 0 leaves a single star lit.
    for (int id : {2, 4, 0, 3}) {
        PressStar(r, id);
        EXPECT_EQ(LitStars(r), id + 1);
        // Together with the count above, this proves that the lit stars are exactly the ones up to
        // the pressed star, with no gap.
        for (int i = 0; i <= id; ++i) EXPECT_TRUE(Visible(w::Child(Star(r, i), 1))) << i;
        EXPECT_EQ(r.starNum, id);
    }
    EXPECT_TRUE(Visible(r.m_Confirm_Btn_Obj));
    UIManager::CloseUI(r.game_object(), false);
    OpenRate();
    EXPECT_EQ(LitStars(r), 0) << "a new opening puts the stars out";
    EXPECT_FALSE(Visible(r.m_Confirm_Btn_Obj));
}

TEST_F(ChestRateTest, ConfirmRoutesByRating) {
    struct Case {
        int star;
        bool opensStore, thanksShown;
        std::vector<std::string> events;
    };
    // The border lies between ids 2 and 3: three stars or fewer lead to the thanks window and one
    // event, four or more to the store page and a second event.
    for (const Case& k :
         {Case{0, false, true, {R"({"Rate":"Rate_0"})"}}, Case{2, false, true, {R"({"Rate":"Rate_2"})"}},
          Case{3, true, false, {R"({"Rate":"Rate_3"})", R"({"Rate":"Rate"})"}},
          Case{4, true, false, {R"({"Rate":"Rate_4"})", R"({"Rate":"Rate"})"}}}) {
        SCOPED_TRACE("star " + std::to_string(k.star));
        // Each pass leaves the player rated, so the flag is cleared for the check after the
        // confirm press to mean anything.
        UserData::SetIsRate(0);
        StubWin::openings.clear();
        // Discards events from the previous pass.
        RateEvents();
        UI_Rate& r = OpenRate();
        PressStar(r, k.star);
        r.OnClick_Confirm_Btn();
        EXPECT_TRUE(UserData::IsRate());
        EXPECT_EQ(RateEvents(), k.events);
        // Taking the addresses also empties the record, so a page opened in one case cannot count
        // in the next.
        const auto urls = eng::take_opened_urls();
        EXPECT_EQ(urls,
                  k.opensStore ? std::vector<std::string>{UI_Rate::RateUrl()} : std::vector<std::string>{});
        EXPECT_EQ(Visible(r.m_UI_Obj_2), k.thanksShown);
        // A low rating holds the win screen back until the thanks window is closed; a high one has
        // already moved on by this point.
        if (k.thanksShown) {
            EXPECT_TRUE(Shown(UIID::UI_Rate)) << "the thanks window stays until closed";
            EXPECT_TRUE(StubWin::openings.empty());
            r.OnClick_Close_Btn_2();
        }
        EXPECT_FALSE(Shown(UIID::UI_Rate));
        // The single element shows two things: one opening, and a flag that is true just when the
        // store was opened.
        EXPECT_EQ(StubWin::openings, std::vector<bool>{k.opensStore}) << "the win screen opens once";
        // The flag is static and would otherwise carry a true into the next case.
        UI_Win::isCanRate = false;
    }
}

TEST_F(ChestRateTest, CloseWithoutChoosingLeavesThePlayerUnratedAndFollowsTheLastPress) {
    UI_Rate& r = OpenRate();
    r.OnClick_Close_Btn_1();
    r.OnClick_Close_Btn_1();  // a second tap while closing does not open the win screen twice
    EXPECT_FALSE(UserData::IsRate());
    // No star was pressed, so the win screen sees the flag as false.
    EXPECT_EQ(StubWin::openings, std::vector<bool>{false});
    EXPECT_TRUE(RateEvents().empty());

    OpenRate();
    PressStar(r, 4);
    r.OnClick_Close_Btn_1();  // pressed, not confirmed: still unrated, no store page
    OpenRate();
    r.OnClick_Close_Btn_1();  // starNum is kept from the earlier opening
    EXPECT_FALSE(UserData::IsRate());
    EXPECT_TRUE(eng::take_opened_urls().empty());
    // The flag follows starNum rather than a confirmed rating: 4 was pressed in the second opening
    // and is still held in the third, so both pass true while the player stays unrated.
    EXPECT_EQ(StubWin::openings, (std::vector<bool>{false, true, true}));
}

TEST_F(ChestRateTest, ConfirmWithoutAStarReportsNoClickAndEvaluateOpensTheStoreOnlyOnce) {
    UI_Rate& r = OpenRate();
    r.OnClick_Confirm_Btn();  // only reachable where a layout shows the button early
    EXPECT_EQ(RateEvents(), std::vector<std::string>{R"({"Rate":"NoClickStar"})"});
    // Puts the player back to unrated, so the first evaluate press starts from a known state.
    UserData::SetIsRate(0);
    r.OnClick_Evaluate_Btn();
    r.OnClick_Evaluate_Btn();
    // Two presses together give one store page but two events.
    EXPECT_EQ(eng::take_opened_urls().size(), 1u);
    EXPECT_EQ(RateEvents().size(), 2u);
}

// ---- Opening a web address ----

TEST(UrlOpener, AcceptsAddressesWithASchemeOnly) {
    struct Case {
        const char* url;
        bool ok;
    };
    // The rejected addresses are an empty one, one without a scheme, one starting with a dash that
    // a program could read as an option, one with an empty scheme, one with a line break, and one
    // with a space inside the scheme.
    for (const Case& k :
         {Case{"https://store.example.com/apps/x?id=1&b=2", true}, Case{"market://details?id=a.b", true},
          Case{"", false}, Case{"store.example.com", false}, Case{"-n https://x", false}, Case{":foo", false},
          Case{"https://x\n--help", false}, Case{"ht tp://x", false}}) {
        SCOPED_TRACE(k.url);
        EXPECT_EQ(eng::is_openable_url(k.url), k.ok);
        // The return value must agree with the check above, so a caller can tell a refused address
        // from an accepted one.
        EXPECT_EQ(eng::open_url(k.url), k.ok);
        EXPECT_EQ(eng::take_opened_urls().size(), k.ok ? 1u : 0u) << "headless records only what it accepts";
    }
}

TEST(UrlOpener, HandsTheAddressOverAsOneArgumentWithoutAShell) {
    // The process id keeps runs at the same time apart, and the removal below clears what an
    // earlier run with the same id left.
    const fs::path dir = fs::temp_directory_path() / ("cs_url_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path program = dir / "fake-open";
    const fs::path out = dir / "args";
    // The script writes its argument count and then each argument, with a bar after each, because
    // printf repeats its format. The temporary stream closes at the end of this statement, so the
    // file is complete before it is run.
    std::ofstream(program) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << out.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    // The space, semicolon, ampersand and $( ) would split the address or run commands if a shell
    // read it; passed as a single argument they are plain characters.
    const std::string url = "https://x.example/a b;touch " + (dir / "pwned").string() + "&$(id)";
    ASSERT_TRUE(eng::spawn_url_program(program.string(), url));
    // The program runs on its own, so the test polls for up to 200 x 10 ms, or two seconds. The
    // shell creates the output file before printf fills it, hence the short extra wait after the
    // loop.
    for (int i = 0; i < 200 && !fs::exists(out); ++i) ::usleep(10000);
    ::usleep(20000);
    std::ifstream in(out);
    std::string got((std::istreambuf_iterator<char>(in)), {});
    // The leading 1 is the argument count: the whole address arrived as one piece and unchanged.
    EXPECT_EQ(got, "1|" + url + "|");
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    // A program that cannot be started must be reported through the return value.
    EXPECT_FALSE(eng::spawn_url_program((dir / "missing").string(), url));
    fs::remove_all(dir);
}

}  // namespace
