#pragma once
// UI_AddPower: power for a rewarded advert, or (only at 0 power) a pack of power for gold. It shows the
// current power and the countdown to the next recovered point, and closes itself once power is full.
// The power itself arrives through the reward fly-in, which credits it 0.7 s after the panel closes.
//
// Without the power-for-gold row the window closes up: it loses the row's height and the rows above keep
// their distance to its top, so no empty band is left where the row was. A closing panel takes no taps,
// so a double tap on "buy" charges one pack.
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"

#include "game/ui/ui_parent.h"

class UI_AddPower : public UIParent {
public:
    static eng::Ref<UI_AddPower> instance;  // reads null once the panel is destroyed

    eng::GameObject* m_Panel_Obj = nullptr;              // dimmed backdrop
    eng::GameObject* m_UI_Obj = nullptr;                 // the window
    eng::GameObject* m_CurPowerNum_Text = nullptr;       // power now
    eng::GameObject* m_RecoveryTime_Text = nullptr;      // countdown to the next point
    eng::GameObject* m_FreeAddPower_Item_Obj = nullptr;  // power by advert
    eng::GameObject* m_ADsAddPowerNum_Text = nullptr;    // "+1"
    eng::GameObject* m_FreeAddPower_Btn_Obj = nullptr;
    eng::GameObject* m_BuyPower_Item_Obj = nullptr;     // power for gold (only at 0 power)
    eng::GameObject* m_GoldAddPowerNum_Text = nullptr;  // "+5"
    eng::GameObject* m_BuyPower_Btn_Obj = nullptr;
    eng::GameObject* m_BuyPrice_Text = nullptr;  // "200"
    eng::GameObject* m_Close_Btn_Obj = nullptr;

    void OpenPanel() override;
    void ClosePanel(bool isAnim) override;
    void Init();

    void OnClick_FreeAddPower_Btn();
    void OnAddPower_1();
    void OnClick_BuyPower_Btn();
    void OnAddPower_2();
    void OnClick_Close_Btn();

protected:
    void awake() override;
    void update() override;

private:
    void OnUpdate_RecoveryTime();
    void Close();
    void LayOutRows(bool withBuyRow);  // the window with or without the power-for-gold row

    // The authored layout: the window's size and its children's anchored positions, and the height the
    // power-for-gold row takes (the distance between the two rows).
    eng::vec2 windowSize_{0};
    std::vector<std::pair<eng::GameObject*, eng::vec2>> rowPositions_;
    float buyRowStep_ = 0;
};
