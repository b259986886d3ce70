// The shop's free gold item on the shipped template: the adverts left today, paying by advert within the
// shared daily limit, the window saying so once the day's gold is collected, and the item coming back on
// a new day.
#include "tests/game/shop_rank/shop_rank_fixture.h"

#include "game/data/static_data.h"

namespace shop_rank_test {
namespace {

// Drives the shop's free gold item from a stored advert count to paid gold. Each test sets the
// count, opens the shop and checks the item, its labels and the sold-out notice. A press only
// records an advert request; watchAdvert then delivers the reward, and that is when gold and the
// count change. Open must run before item is used, since it looks the item up in the current shop
// instance.
class ShopTest : public PanelTest {
protected:
    UI_Shop_Item_3* item = nullptr;
    UI_Shop& Open() {
        UIManager::OpenUI(UIID::UI_Shop);
        EXPECT_NE(UI_Shop::instance, nullptr);
        item = screen_widgets::FindDeep(UI_Shop::instance->game_object(), "m_FreeGold_Item_Obj")
                   ->get_component<UI_Shop_Item_3>();
        return *UI_Shop::instance;
    }
};

// The label is the daily limit of 10 less the adverts watched, so 9 watched leaves "1". A count
// past the limit, such as 12, hides the item just as 10 does.
TEST_F(ShopTest, ItemShowsTheAdvertsLeftToday) {
    struct Case {
        int watched;
        bool shown;
        const char* left;
    };
    for (const Case& c :
         {Case{0, true, "10"}, Case{9, true, "1"}, Case{10, false, nullptr}, Case{12, false, nullptr}}) {
        SCOPED_TRACE("watched " + std::to_string(c.watched));
        UserData::SetFreeDrawGoldNum(c.watched);
        Open();
        EXPECT_EQ(Visible(item->game_object()), c.shown);
        EXPECT_EQ(Visible(UI_Shop::instance->m_SoldOut_Obj), !c.shown) << "the window is never empty";
        if (c.left) {
            EXPECT_TRUE(Visible(item->m_FreeDraw_Btn_Obj));
            EXPECT_EQ(Text(item->m_FreeDrawNum_Text), c.left);
            EXPECT_EQ(Text(item->m_GoldNum_Text), "100");
        }
        EXPECT_TRUE(Shown(UIID::UI_Top)) << "the gold on hand is shown with the shop";
        UI_Shop::instance->OnClick_Close_Btn();
        EXPECT_FALSE(Shown(UIID::UI_Shop));
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Starts with 5 gold and 8 adverts watched, so two adverts remain: 5 + 100 = 105, then 205 at the
// tenth.
TEST_F(ShopTest, AdvertPaysGoldUpToTheDailyLimit) {
    UserData::SetGold(5);
    UserData::SetFreeDrawGoldNum(8);
    Open();
    item->OnClick_FreeDraw_Btn();
    EXPECT_EQ(adverts, std::vector<std::string>{"Shop_FreeDraw"});
    EXPECT_TRUE(awards.empty()) << "nothing before the reward";
    watchAdvert();
    EXPECT_EQ(awards, (std::vector<std::pair<int, int>>{{0, 100}}));
    EXPECT_EQ(UserData::GetGold(), 105);
    EXPECT_EQ(UserData::GetFreeDrawGoldNum(), 9);
    EXPECT_EQ(Text(item->m_FreeDrawNum_Text), "1");

    item->OnClick_FreeDraw_Btn();
    watchAdvert();
    EXPECT_EQ(UserData::GetGold(), 205);
    EXPECT_EQ(UserData::GetFreeDrawGoldNum(), 10);
    EXPECT_FALSE(Visible(item->game_object())) << "the tenth advert hides the item";
    EXPECT_TRUE(Visible(UI_Shop::instance->m_SoldOut_Obj)) << "and says the day's gold is collected";

    // The count already stands at 10, so neither another reward event nor another press may add
    // gold or a request.
    watchAdvert();  // a repeated reward event
    item->OnClick_FreeDraw_Btn();
    EXPECT_EQ(UserData::GetGold(), 205);
    EXPECT_EQ(adverts.size(), 2u) << "no request once the day's adverts are used";

    UI_Shop::instance->OnClick_Close_Btn();
    Open();
    EXPECT_FALSE(Visible(item->game_object())) << "still hidden when the shop opens again that day";

    UI_Shop::instance->OnClick_Close_Btn();
    // The clock moves before FreshData, and FreshData runs before Open, so that the shop reads the
    // new day's count.
    eng::clock().set(eng::clock().now().add_seconds(24 * 3600));
    UserData::FreshData();
    Open();
    EXPECT_TRUE(Visible(item->game_object())) << "a new day brings the item back";
    EXPECT_FALSE(Visible(UI_Shop::instance->m_SoldOut_Obj));
    EXPECT_EQ(Text(item->m_FreeDrawNum_Text), "10");
}

TEST_F(ShopTest, AdvertsWatchedElsewhereCountAgainstTheShop) {
    UserData::SetFreeDrawGoldNum(3);
    Open();
    item->OnClick_FreeDraw_Btn();
    // While the advert runs, the relive panel uses the rest of the day's gold adverts.
    UserData::SetFreeDrawGoldNum(StaticData::addGold_LookADNum);
    // The press came at 3 watched, but the count is 10 when the reward arrives. The limit has to
    // hold at that moment too, so nothing is paid and the count stays at 10.
    watchAdvert();
    EXPECT_TRUE(awards.empty()) << "the shared limit holds for a late reward";
    EXPECT_EQ(UserData::GetFreeDrawGoldNum(), 10);

    UserData::SetFreeDrawGoldNum(6);
    Open();
    EXPECT_EQ(Text(item->m_FreeDrawNum_Text), "4");
}

}  // namespace
}  // namespace shop_rank_test
