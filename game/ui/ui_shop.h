#pragma once
// UI_Shop: the panel of offer items. The free gold item (UI_Shop_Item_3) pays goldNum gold for a rewarded
// advert, up to addGold_LookADNum adverts a day; the count is shared with the relive and booster purchase
// panels. Items are children of the panel, laid out in its template.
//
// An item that has used up the day hides itself. Opening the shop shows every item again, so each one
// re-checks the day's count as it is enabled: a new day brings a hidden item back. While no item is
// shown, the window says that today's free gold is collected (m_SoldOut_Obj) instead of standing empty.
#include <vector>

#include "engine/core/handle.h"
#include "game/ui/ui_parent.h"

enum class ShopBtnType : int {
    FreeDraw_Btn = 0,  // gold for a rewarded advert
};

class UI_Shop : public UIParent {
public:
    static eng::Ref<UI_Shop> instance;  // reads null once the panel is destroyed

    eng::GameObject* m_Panel_Obj = nullptr;      // dimmed backdrop
    eng::GameObject* m_UI_Obj = nullptr;         // the window
    eng::GameObject* m_Close_Btn_Obj = nullptr;  // close
    eng::GameObject* m_SoldOut_Obj = nullptr;    // "come back tomorrow", in place of the used-up items

    void OpenPanel() override;
    void ClosePanel(bool isAnim) override;
    void OnClick_Close_Btn();
    // Shows the sold-out line exactly when no item is shown.
    void OnInit_SoldOut();

protected:
    void awake() override;

private:
    std::vector<eng::Ref<eng::GameObject>> items_;  // objects carrying an item component
};

// An empty placeholder item.
class UI_Shop_Item_1 : public eng::Component {};

class UI_Shop_Item_3 : public eng::Component {
public:
    int goldNum = 100;  // gold per advert
    ShopBtnType btnType = ShopBtnType::FreeDraw_Btn;
    eng::GameObject* m_GoldNum_Text = nullptr;      // "100"
    eng::GameObject* m_FreeDraw_Btn_Obj = nullptr;  // watch an advert
    eng::GameObject* m_FreeDrawNum_Text = nullptr;  // adverts left today

    void Init();
    void OnClick_FreeDraw_Btn();
    void OnFreeDraw();
    void OnAddGold();

    // {"type": "UI_Shop_Item_3", "goldNum": 100, "btnType": 0}
    void load(const nlohmann::json& fields, eng::LoadContext& ctx);

protected:
    void awake() override;
    void start() override;
    void on_enable() override;

private:
    bool wired_ = false;
};

// Template names "UI_Shop", "UI_Shop_Item_1", "UI_Shop_Item_3", "UI_Rank", "UI_Rank_Item", "UI_TextAnim".
void RegisterShopRankPanels();
