#pragma once
// UI_Rate: the rate prompt, opened after certain won levels in place of the win screen until the player
// has rated. Window 1 shows a row of stars; the confirm button appears once a star is pressed. One to
// three stars mark the player rated and show window 2 (thanks); four or more open the store page (once,
// while not yet rated), mark rated and hand over to the win screen. Every way out opens the win screen,
// and the win screen the prompt opens skips its interstitial after a high rating.
#include <string>

#include "engine/core/handle.h"
#include "game/ui/ui_parent.h"

class UI_Rate_Star_Item : public eng::Component {
public:
    int id = 0;  // index in the row

    void Init(int _id);  // stores the index and puts the star out
    void OnClick_StarItem_Btn();

protected:
    void awake() override;
};

class UI_Rate : public UIParent {
public:
    static eng::Ref<UI_Rate> instance;  // reads null once the panel is destroyed

    eng::GameObject* m_Panel_Obj = nullptr;        // backdrop (ease animation)
    eng::GameObject* m_UI_Obj_1 = nullptr;         // window 1: the star choice (ease animation)
    eng::Transform* m_Start_List_Tra = nullptr;    // the row of UI_Rate_Star_Item; child 1 of each is lit
    eng::GameObject* m_Confirm_Btn_Obj = nullptr;  // hidden until a star is pressed
    eng::GameObject* m_Close_Btn_Obj_1 = nullptr;
    eng::GameObject* m_UI_Obj_2 = nullptr;  // window 2: thanks after a low rating
    eng::GameObject* m_Close_Btn_Obj_2 = nullptr;

    int starNum = 0;       // index of the last star pressed (0 = one star); kept across openings
    bool isClick = false;  // a star was pressed in this opening

    void OpenPanel() override;
    void ClosePanel(bool isAnim) override;
    void Init();
    void OnShow_Panel_1_True();
    void OnShow_Panel_1_False();
    void OnShow_Panel_2_True();
    void OnShow_Panel_2_False();

    void OnClickStarItem(int id);
    void OnClick_Confirm_Btn();
    void OnClick_Evaluate_Btn();
    void OnClick_Close_Btn_1();
    void OnClick_Close_Btn_2();
    void OnClick_Retrun_Btn();

    // The store page: the settings' "store_url", or the compiled default without one.
    static std::string RateUrl();

protected:
    void awake() override;

private:
    bool handedOver_ = true;  // the win screen was opened for this opening (no second hand-over)
};
