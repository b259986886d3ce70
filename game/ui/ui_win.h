#pragma once
// UI_Win: the win screen. On every opening it banks the stars the level earned, then offers them plain or
// multiplied by a rewarded advert; the draw animates the star chest bar, and a full chest leads to the
// chest step (open, see the gold and booster inside, claim; or skip and keep the stars for later).
// Home and next level (one power) leave the screen at any time.
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/run_value.h"
#include "game/ui/ui_parent.h"

class UI_Win_AddStarAnim;

class UI_Win : public UIParent {
public:
    static eng::Ref<UI_Win> instance;  // reads null once the panel is destroyed

    eng::GameObject* m_UI_Obj = nullptr;             // the window
    eng::GameObject* m_Panel_Obj = nullptr;          // input blocker during the draw and next-level steps
    eng::GameObject* m_StarChest_Obj = nullptr;      // star step area; carries the bar animation
    UI_Win_AddStarAnim* m_StarChest_Anim = nullptr;  // that animation
    eng::GameObject* m_StarChest_Slider = nullptr;
    eng::GameObject* m_StarChest_Progress_Text = nullptr;
    eng::GameObject* m_StarItem_Obj = nullptr;  // plain offer
    eng::Transform* m_StarImg_Tra_1 = nullptr;
    eng::GameObject* m_StarNum_Text = nullptr;
    eng::GameObject* m_DrawStar_Btn_Obj = nullptr;
    eng::GameObject* m_DoubleStarItem_Obj = nullptr;  // doubled offer (from starDoubleOpenLevel)
    eng::Transform* m_StarImg_Tra_2 = nullptr;
    eng::GameObject* m_DoubleStarNum_Text = nullptr;
    eng::GameObject* m_DoubleVar_Text = nullptr;
    eng::GameObject* m_DoubleDrawStar_Btn_Obj = nullptr;
    eng::GameObject* m_OpenChest_Obj = nullptr;       // chest step area
    eng::GameObject* m_OpenChest_Img_Obj = nullptr;   // the closed chest
    eng::GameObject* m_OpenChest_List_Obj = nullptr;  // contents: cell 0 gold, cell 1 booster
    eng::GameObject* m_OpenChest_Btn_Obj = nullptr;
    eng::GameObject* m_SkipChest_Btn_Obj = nullptr;
    eng::GameObject* m_ClaimChest_Btn_Obj = nullptr;
    eng::GameObject* m_Next_Btn_Obj = nullptr;
    eng::GameObject* m_Main_Btn_Obj = nullptr;

    int doubleVar = 1;                         // multiplier offered this time
    int startStar = 0;                         // star total before this level's stars
    std::vector<int> m_Prop_List;              // booster pool of the chest (2 hint, 3 refresh, 4 freeze)
    int propID = 0, propNum = 0, goldNum = 0;  // rolled chest contents
    // Set by the rate prompt before it hands over: the next opening skips its interstitial weight. Class
    // level, so it can be set before the win screen exists; it belongs to the run (false in a new one).
    static eng::RunValue<struct CanRateTag, bool> isCanRate;

    void OpenPanel() override;
    void Init();
    void OnShow_StarChest();
    void OnShow_OpenChest();

    void OnClick_DrawStar_Btn();
    void OnClick_DoubleDrawStar_Btn();
    void OnDoubleDrawStar();
    void OnDrawStar(int var);

    void OnClick_OpenChest_Btn();
    void OnClick_SkipChest_Btn();
    void OnClick_CliamChest_Btn();

    void OnClick_Main_Btn();
    void OnClick_Next_Btn();
    void OnClose();

    // The chest's booster pool for recent level R.
    static std::vector<int> PropPool(int recentLevel);
    // Random whole number in [min, max); min when the range is empty.
    static int RandomRange(int min, int max);

protected:
    void awake() override;

private:
    eng::Routine IOnDrawStar(bool type);
    eng::Routine IOnClick_Next_Btn();
    eng::GameObject* ChestCell(int index) const;
    float starItemX_ = 0;       // the plain offer's place beside the doubled one
    bool nextStarted_ = false;  // the next-level sequence is running (one spend per opening)
};
