#pragma once
// UI_Main: the home screen. A strip of level numbers around the player's level, the start button (one
// power, then a 1 s power fly-in and the level), the shop button and the two chest displays.
//
// Choices where the rules leave room:
//  - the chest buttons open the chest panel of their type when the chest is ready, and do nothing while
//    it is still in progress;
//  - every opening refreshes the chest displays as well as the strip, so a chest that became ready on the
//    last level shows ready when the player comes home.
#include "engine/core/handle.h"
#include "game/ui/ui_parent.h"

class UI_Main : public UIParent {
public:
    static eng::Ref<UI_Main> instance;  // reads null once the panel is destroyed

    eng::Ref<eng::GameObject> m_StartGame_Btn_Obj;
    eng::Ref<eng::GameObject> m_Panel_Obj;  // input blocker during the start sequence
    eng::Ref<eng::GameObject> m_LevelList_Obj;
    eng::Ref<eng::GameObject> m_LevelChest_Btn_Obj;  // children 1, 2 progress widgets, 3 ready marker
    eng::Ref<eng::GameObject> m_LevelChest_Slider;
    eng::Ref<eng::GameObject> m_LevelChest_Progress_Text;
    eng::Ref<eng::GameObject> m_StarChest_Btn_Obj;
    eng::Ref<eng::GameObject> m_StarChest_Slider;
    eng::Ref<eng::GameObject> m_StarChest_Progress_Text;
    eng::Ref<eng::GameObject> m_Shop_Btn_Obj;  // children 0, 1 faces (1 shown), 2 free-gold badge

    void OpenPanel() override;
    void Init();
    void OnInit_LevelList();
    void OnInit_Btn();
    void OnInit_LevelChest();
    void OnInit_StarChest();

    void OnClick_StartGame_Btn();
    void OnClick_Shop_Btn();
    void OnClick_LevelChest_Btn();
    void OnClick_StarChest_Btn();

    // Whether each chest showed ready on its last refresh.
    bool IsLevelChestReady() const { return levelChestReady_; }
    bool IsStarChestReady() const { return starChestReady_; }

protected:
    void awake() override;

private:
    eng::Routine IOnClick_StartGame_Btn();
    void ShowChest(eng::GameObject* button, eng::GameObject* slider, eng::GameObject* text, bool ready,
                   int value, int target);
    bool levelChestReady_ = false;
    bool starChestReady_ = false;
};

// One item of the level strip: child 0 is the level-number label, child 1 a marker this screen hides.
class UI_Main_LevelItem : public eng::Component {
public:
    int id = 0;  // index in the strip
    // Shows level id + curLevel - 2, or hides the item when that is not a level.
    void Init(int _id, int _curLevel);
};

// The gentle bounce of a ready chest button; enabled only while the chest is ready.
class UI_Main_ChestAnim : public eng::Component {
public:
    float amplitude = 0.08f;  // scale swing
    float period = 1.2f;      // seconds per bounce

    void load(const nlohmann::json& fields, eng::LoadContext& ctx);

protected:
    void on_disable() override;
    void update() override;

private:
    float t_ = 0;
};

// Registers the main screen and small panel components for templates.
void RegisterScreensAPanels();
