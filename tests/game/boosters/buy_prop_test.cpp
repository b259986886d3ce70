// The booster purchase panel on its shipped template, under a panel manager with the real top bar: the
// bundle per kind, buying with gold (exact price, shortage, double tap), closing, and gold by advert
// against the daily limit it shares with the relive panel and the shop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/assets/template.h"
#include "engine/core/app.h"
#include "engine/core/clock.h"
#include "engine/core/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_components.h"
#include "game/data/user_data.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/tm_game.h"
#include "game/services/game_services.h"
#include "game/services/text_node.h"
#include "game/ui/ui_buy_prop.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_top.h"
#include "game/ui/ui_top_panels.h"
#include "tests/game/common/game_test_fixture.h"

namespace fs = std::filesystem;

namespace {

// Adds nothing to UIParent, so the play screen under the offer has no behaviour that could affect
// the results.
class StubPanel : public UIParent {};

// A level in play: the shipped purchase panel and top bar, a level builder whose reward fly-ins credit
// 0.7 s after the purchase (it has no icon art here), and recorded prompts and rewarded requests.
class BuyPropTest : public game_test::PanelTest {
protected:
    void SetUp() override {
        oneRewardPerRequest = true;
        // An ASSERT inside a helper returns only from that helper. The wrapper makes SetUp stop
        // too, so later steps never run on a half-made root.
        ASSERT_NO_FATAL_FAILURE(MakeRoot("cs-buyprop"));
        ASSERT_NO_FATAL_FAILURE(ShipTemplates({"UI_BuyProp", "UI_Top"}));
        ASSERT_NO_FATAL_FAILURE(LinkAssets("Sprites"));
        StubTemplates({"UI_Play"});

        CaptureErrors();
        LoadTemplatesFromRoot();
        RegisterTopPanels();
        RegisterBoosterPanels();
        eng::ComponentRegistry::add<StubPanel>("StubPanel");
        ASSERT_NO_FATAL_FAILURE(OpenStore());
        // The clock is set before the user data that records today, so the daily figures belong to
        // the test's day.
        SetClock();
        UserData::SetToday();
        UserData::SetTodayTime("power");
        UserData::SetRecentLevel(5);
        UserData::SetHintNum(0);
        UserData::SetRefreshNum(0);
        UserData::SetCoolTimeNum(0);

        RecordPrompts();
        RecordAdverts();
        eng::GameObject::create("GameManager")->add_component<GameManager>();
        eng::GameObject::create("Game")->add_component<TM_Game>();
        eng::GameObject::create("Canvas")->add_component<UIManager>();
        frames(1);
        UIManager::OpenUI(UIID::UI_Play);
        // Each test starts from Playing, the state that buying or closing must bring back after
        // the offer has paused the level.
        GameManager::SetState(GameState::Playing);
    }

    // What the play panel does when a booster button is pressed with none left.
    UI_BuyProp& Offer(int kind) {
        eng::GameObject* obj = UIManager::OpenUI(UIID::UI_BuyProp);
        EXPECT_NE(obj, nullptr);
        UI_BuyProp* panel = obj ? obj->get_component<UI_BuyProp>() : nullptr;
        EXPECT_NE(panel, nullptr);
        panel->Init(kind, nullptr);
        return *panel;
    }
    bool Labelled(UI_BuyProp& p, const char* key) {
        // Label objects are looked up at any depth under the panel, by a name equal to their text
        // key.
        return Visible(screen_widgets::FindDeep(p.game_object(), key));
    }
};

TEST_F(BuyPropTest, EachKindOffersItsBundleImageAndLabels) {
    struct Case {
        int kind;
        const char* sprite;
        const char* name;
        const char* desc;
    };
    for (const Case& c : {Case{2, "Hint", "txt_prop_hint_name", "txt_prop_hint_desc"},
                          Case{3, "Refresh", "txt_prop_refresh_name", "txt_prop_refresh_desc"},
                          Case{4, "Freeze", "txt_prop_cooltime_name", "txt_prop_cooltime_desc"}}) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        UI_BuyProp& p = Offer(c.kind);
        EXPECT_EQ(GameManager::State(), GameState::Pause) << "the level stands still under the offer";
        EXPECT_EQ(p.buyType, c.kind);
        EXPECT_EQ(p.buyNum, 2);
        EXPECT_EQ(p.buyPrice, 100);
        EXPECT_EQ(Text(p.m_BuyPrice_Text), "100");
        EXPECT_EQ(Text(p.m_AddPropNum_Text), "+2");
        EXPECT_NE(screen_widgets::SpriteName(p.m_Prop_Img).find(c.sprite), std::string::npos)
            << screen_widgets::SpriteName(p.m_Prop_Img);
        // All three names are checked for each kind, so a label left visible from the previous
        // kind fails as surely as a missing one.
        for (const char* key : {"txt_prop_hint_name", "txt_prop_refresh_name", "txt_prop_cooltime_name"})
            EXPECT_EQ(Labelled(p, key), std::string(key) == c.name) << key;
        for (const char* key : {"txt_prop_hint_desc", "txt_prop_refresh_desc", "txt_prop_cooltime_desc"})
            EXPECT_EQ(Labelled(p, key), std::string(key) == c.desc) << key;
        EXPECT_TRUE(Shown(UIID::UI_Top)) << "the gold on hand is shown with the offer";
        p.OnClick_Close_Btn();
        // Gives the closing panel time to finish before the next kind is offered.
        seconds(0.6);
    }
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(BuyPropTest, BuyingNeedsTheFullPriceAndCreditsAfterTheFlyIn) {
    struct Case {
        int gold;
        bool bought;
    };
    // One short of the price, the exact price, and a larger purse: 99 stays 99, 100 becomes 0 and
    // 340 becomes 240. The last two also show that the double tap is charged once.
    for (const Case& c : {Case{99, false}, Case{100, true}, Case{340, true}}) {
        SCOPED_TRACE("gold " + std::to_string(c.gold));
        prompts.clear();
        UserData::SetGold(c.gold);
        UserData::SetCoolTimeNum(0);
        UI_BuyProp& p = Offer(4);
        p.OnClick_Buy_Btn();
        if (c.bought) p.OnClick_Buy_Btn();  // a second tap during the close pays nothing more
        EXPECT_EQ(UserData::GetGold(), c.bought ? c.gold - 100 : c.gold);
        if (!c.bought) {
            EXPECT_EQ(prompts, std::vector<int>{0}) << "the gold shortage message";
            EXPECT_TRUE(p.IsOffering()) << "the panel stays open";
            EXPECT_EQ(GameManager::State(), GameState::Pause);
            p.OnClick_Close_Btn();
            // A full second is longer than the 0.7 s fly-in, so a credit wrongly started by the
            // refused purchase would have arrived by now.
            seconds(1);
            EXPECT_EQ(UserData::GetCoolTimeNum(), 0);
            continue;
        }
        EXPECT_TRUE(prompts.empty());
        EXPECT_EQ(GameManager::State(), GameState::Playing) << "buying resumes play";
        seconds(0.5);
        EXPECT_EQ(UserData::GetCoolTimeNum(), 0) << "the icons are still flying";
        // The two waits fall on either side of the 0.7 s credit: nothing at 0.5 s, both boosters
        // at 0.8 s.
        seconds(0.3);
        EXPECT_EQ(UserData::GetCoolTimeNum(), 2);
        EXPECT_FALSE(Shown(UIID::UI_BuyProp));
        EXPECT_FALSE(Shown(UIID::UI_Top));
    }
}

TEST_F(BuyPropTest, ClosingResumesPlayWithNothingSpent) {
    UserData::SetGold(500);
    UI_BuyProp& p = Offer(2);
    p.OnClick_Close_Btn();
    // No frame has run since the close, and 500 gold covers the price of 100, so only the panel's
    // closing state can refuse this tap.
    p.OnClick_Buy_Btn();  // a tap on the closing panel buys nothing
    seconds(1);
    EXPECT_EQ(GameManager::State(), GameState::Playing);
    EXPECT_EQ(UserData::GetGold(), 500);
    EXPECT_EQ(UserData::GetHintNum(), 0);
    EXPECT_FALSE(Shown(UIID::UI_BuyProp));
    EXPECT_FALSE(Shown(UIID::UI_Top));
}

TEST_F(BuyPropTest, GoldAdvertButtonWaitsHalfASecondAndRespectsTheSharedDailyLimit) {
    UserData::SetGold(0);
    // The limit is 10 a day, so 8 used leaves the 2 shown on the button.
    UserData::SetFreeDrawGoldNum(8);  // two used elsewhere today already count here
    UI_BuyProp& p = Offer(3);
    EXPECT_FALSE(Visible(p.m_AddGold_Btn_Obj)) << "an early tap cannot land on it";
    seconds(0.6);
    ASSERT_TRUE(Visible(p.m_AddGold_Btn_Obj));
    EXPECT_EQ(Text(p.m_AddGoldNum_Text), "+10");
    EXPECT_EQ(Text(p.m_LookADNum_Text), "2");

    p.OnClick_AddGold_Btn();
    EXPECT_EQ(adverts, std::vector<std::string>{"BuyProp_AddGold"});
    watchAdvert();
    // The daily count has already risen when watchAdvert returns, while the gold itself is
    // credited later, during the wait below.
    EXPECT_EQ(UserData::GetFreeDrawGoldNum(), 9);
    EXPECT_EQ(Text(p.m_LookADNum_Text), "1");
    seconds(0.8);
    EXPECT_EQ(UserData::GetGold(), 10) << "the advert's gold arrives after its fly-in";
    EXPECT_TRUE(p.IsOffering()) << "the player stays to buy";

    p.OnClick_AddGold_Btn();
    watchAdvert();
    EXPECT_EQ(UserData::GetFreeDrawGoldNum(), 10);
    EXPECT_FALSE(Visible(p.m_AddGold_Btn_Obj)) << "the last advert of the day hides the button";
    // Calling the handler directly gets past the hidden button, so the handler has to check the
    // limit itself. The request list stays at two.
    p.OnClick_AddGold_Btn();
    EXPECT_EQ(adverts.size(), 2u) << "no request past the limit";
    p.OnClick_Close_Btn();
    seconds(1);

    UI_BuyProp& again = Offer(3);
    seconds(0.6);
    // The button is normally revealed half a second after opening. That delayed step has to check
    // the limit again, or it would bring the button back.
    EXPECT_FALSE(Visible(again.m_AddGold_Btn_Obj)) << "still hidden after the delay on the next opening";
}

TEST_F(BuyPropTest, AnAdvertRewardArrivingAfterTheCloseIsStillPaidOnce) {
    // The reward reaches the panel 0.5 s after the advert closes; the player may have closed it by then.
    UserData::SetGold(0);
    UI_BuyProp& p = Offer(2);
    seconds(0.6);
    p.OnClick_AddGold_Btn();
    // The advert has been requested but not yet watched, so its reward comes back to a panel that
    // is already closing.
    p.OnClick_Close_Btn();
    watchAdvert();
    seconds(1);
    EXPECT_EQ(UserData::GetFreeDrawGoldNum(), 1);
    // Exactly 10 and a count of 1 rule out both a lost reward and a double one. The checks below
    // make sure the late reward neither reopens the panel nor pauses the level again.
    EXPECT_EQ(UserData::GetGold(), 10);
    EXPECT_FALSE(Shown(UIID::UI_BuyProp));
    EXPECT_EQ(GameManager::State(), GameState::Playing);
}

TEST_F(BuyPropTest, AnUnknownKindKeepsTheLastBundleAndSellsNothing) {
    UserData::SetGold(500);
    UI_BuyProp& p = Offer(3);
    // Kind 3 was offered just before, so its bundle of 2 for 100 and its Refresh image are what
    // must remain.
    p.Init(7, nullptr);
    EXPECT_EQ(p.buyNum, 2);
    EXPECT_EQ(p.buyPrice, 100);
    EXPECT_NE(screen_widgets::SpriteName(p.m_Prop_Img).find("Refresh"), std::string::npos);
    // The purse covers the leftover price, so the purchase can be refused only because of the
    // kind, not for lack of gold.
    p.OnClick_Buy_Btn();
    seconds(1);
    EXPECT_EQ(UserData::GetGold(), 500) << "gold is never taken for a booster that cannot be given";
    EXPECT_TRUE(p.IsOffering());
}

}  // namespace
