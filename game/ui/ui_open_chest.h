#pragma once
// UI_OpenChest: opens one of the main screen's chests, the level chest (type 0, every levelChestTarget
// levels) or the star chest (type 1, at starChestTarget stars). It shows the closed chest; Open rolls the
// contents (gold, and one booster bundle where boosters are unlocked) the way the win screen's chest does;
// Claim credits them, consumes the chest, refreshes the main screen's chest display and closes.
//
// Each opening goes closed -> opened -> claimed: the roll happens once, and a second tap on Claim (or a
// tap while the panel closes) pays nothing, so a chest is never paid or consumed twice.
#include <vector>

#include "engine/core/handle.h"
#include "game/ui/ui_parent.h"

class UI_OpenChest : public UIParent {
public:
    static eng::Ref<UI_OpenChest> instance;  // reads null once the panel is destroyed

    eng::GameObject* m_Panel_Obj = nullptr;      // dimmed backdrop
    eng::GameObject* m_UI_Obj = nullptr;         // the window
    eng::GameObject* m_Chest_Obj_1 = nullptr;    // level chest image
    eng::GameObject* m_Chest_Obj_2 = nullptr;    // star chest image
    eng::GameObject* m_Item_List_Obj = nullptr;  // contents: cell 0 gold, cell 1 booster
    eng::GameObject* m_Open_Btn_Obj = nullptr;
    eng::GameObject* m_Claim_Btn_Obj = nullptr;

    int type = 0;                              // 0 level chest, 1 star chest
    std::vector<int> m_Prop_List;              // booster pool (2 hint, 3 refresh, 4 freeze)
    int propID = 0, propNum = 0, goldNum = 0;  // rolled contents

    void OpenPanel() override;
    void ClosePanel(bool isAnim) override;
    void Init(int _type);
    void OnInit_PropList();
    void OnClick_Open_Btn();
    void OnClick_Claim_Btn();

    // Opens the panel and starts it with a chest type (what the main screen's chest buttons call).
    static UI_OpenChest* Open(int type);

protected:
    void awake() override;

private:
    enum class Step { Closed, Opened, Claimed };
    eng::GameObject* Cell(int index) const;
    void ConsumeChest();
    Step step_ = Step::Claimed;  // nothing to open or claim until Init
};

// Template names "UI_OpenChest", "UI_Rate" and "UI_Rate_Star_Item"; also points the main screen's chest
// buttons at this panel.
void RegisterChestRatePanels();
