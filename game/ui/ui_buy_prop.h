#pragma once
// UI_BuyProp: the booster purchase panel, opened by the play panel when a booster button is pressed with
// none left. It pauses the game, offers a bundle of that booster for gold and gold for a rewarded advert
// (up to addGold_LookADNum a day, a count shared with the relive panel and the shop); buying or closing
// resumes play.
//
// The offer is settled once: after a purchase or a close starts the closing, further taps do nothing, so a
// double tap never pays twice. Gold from an advert is paid whenever its reward arrives, also after the
// panel closed: the player watched it. A kind other than 2, 3 and 4 keeps the previous bundle and image and
// cannot be bought (there is no booster to give for the gold).
#include <functional>

#include "engine/core/handle.h"
#include "game/ui/ui_parent.h"

class UI_BuyProp : public UIParent {
public:
    static eng::Ref<UI_BuyProp> instance;  // reads null once the panel is destroyed

    eng::GameObject* m_Panel_Obj = nullptr;        // dimmed backdrop
    eng::GameObject* m_UI_Obj = nullptr;           // the window
    eng::GameObject* m_Prop_Img = nullptr;         // booster image; the purchase flies from here
    eng::GameObject* m_AddPropNum_Text = nullptr;  // "+2"
    eng::GameObject* m_Buy_Btn_Obj = nullptr;      // buy for gold
    eng::GameObject* m_BuyPrice_Text = nullptr;    // "100"
    eng::GameObject* m_Close_Btn_Obj = nullptr;    // back to play without buying
    eng::GameObject* m_AddGold_Btn_Obj = nullptr;  // gold by advert
    eng::GameObject* m_AddGoldNum_Text = nullptr;  // "+10"
    eng::GameObject* m_LookADNum_Text = nullptr;   // adverts for gold left today

    int buyType = 0;   // booster kind: 2 hint, 3 refresh, 4 freeze
    int buyNum = 0;    // bundle size
    int buyPrice = 0;  // its gold price

    void OpenPanel() override;
    void ClosePanel(bool isAnim) override;
    // Sets the panel up for a booster kind. The action is kept for callers that want one; play passes none
    // and the panel never calls it.
    void Init(int _type, std::function<void()> _action = nullptr);
    void OnInit_AddGold_Btn();
    eng::Routine IInit();

    void OnClick_Buy_Btn();
    void OnClick_AddGold_Btn();
    void OnAddGold();
    void OnClick_Close_Btn();
    void OnClose();

    // The offer is up and not yet settled by a purchase or a close.
    bool IsOffering() const { return offering_; }

protected:
    void awake() override;

private:
    bool KnownKind() const;
    void ShowKindLabels();  // the name and description of buyType, the others hidden
    bool offering_ = false;
    std::function<void()> action_;
};

// Template name "UI_BuyProp".
void RegisterBoosterPanels();
