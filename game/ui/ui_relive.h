#pragma once
// UI_Relive: the offer made when the level timer runs out. The player buys reliveAddGameTime more seconds
// for relivePrice gold, or for a rewarded advert while free relives are left today, or declines and goes
// to the fail panel. Gold for an advert (up to addGold_LookADNum a day) can be taken any number of times
// without leaving the offer.
//
// The offer is settled once: after a relive or a decline starts the close, further taps and a late
// relive advert do nothing, so a double tap never pays twice or adds the time twice. Gold from an advert
// is paid whenever its reward arrives, also after the panel closed: the player watched it.
#include "engine/core/handle.h"
#include "game/ui/ui_parent.h"

class UI_Relive : public UIParent {
public:
    static eng::Ref<UI_Relive> instance;  // reads null once the panel is destroyed

    eng::GameObject* m_Panel_Obj = nullptr;           // dimmed backdrop
    eng::GameObject* m_UI_Obj = nullptr;              // the window
    eng::GameObject* m_Close_Btn_Obj = nullptr;       // decline
    eng::GameObject* m_AddTime_Obj = nullptr;         // the time offered
    eng::GameObject* m_AddGameTime_Text = nullptr;    // "+60"
    eng::GameObject* m_Relive_Btn_Obj = nullptr;      // relive for gold
    eng::GameObject* m_RelivePrice_Text = nullptr;    // "100"
    eng::GameObject* m_FreeRelive_Btn_Obj = nullptr;  // relive by advert (while free relives are left)
    eng::GameObject* m_AddGold_Btn_Obj = nullptr;     // gold by advert
    eng::GameObject* m_AddGoldNum_Text = nullptr;     // "+10"
    eng::GameObject* m_LookNum_Text = nullptr;        // adverts for gold left today

    void OpenPanel() override;
    void ClosePanel(bool isAnim) override;
    void Init();
    void OnInit_AddGold();

    void OnClick_Relive_Btn();
    void OnClick_FreeRelive_Btn();
    void OnFreeRelive();
    void OnClick_AddGold_Btn();
    void OnAddGold();
    void OnClick_Close_Btn();
    void OnClose();

    // The offer is up and not yet settled by a relive or a decline.
    bool IsOffering() const { return offering_; }

    eng::Routine IInit();

protected:
    void awake() override;

private:
    void Relive();  // hands the relive to the play side and closes
    bool offering_ = false;
};

// Template names "UI_Relive" and "UI_Fail".
void RegisterRelivePanels();
