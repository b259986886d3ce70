#pragma once
// UI_Play: the play panel and the controller of the running level.
//
// Opening it builds the player's level and resets the level's counters. Every frame it turns pointer
// input into picks, drops and cabinet turns: the gestures (PlayGestures, play_gestures.h) tell a turn
// from a tap, and a tap picks or drops by the input mode; every fixed step it runs the level timer. A
// completed box asks for the win test (IsGameWin); the win sequence turns the cabinet, banks the level's
// gold and hands over to the win screen. On time-out the relive panel takes over; a relive resumes with
// extra time.
//
// The panel object is created once and reused for every level; Init resets what a level needs.
// Booster buttons and tutorial hands are bound here and kept up to date; using a booster lives with the
// boosters (booster_effects), the tutorial's steps and state in PlayTutorial (play_tutorial.h).
#include <functional>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/tm_game.h"
#include "game/ui/play_gestures.h"
#include "game/ui/play_tutorial.h"
#include "game/ui/ui_parent.h"

class TM_Model;
class TM_Box;
class TM_Board;
struct NewbieData;

class UI_Play : public UIParent {
public:
    static eng::Ref<UI_Play> instance;  // reads null once the panel is destroyed

    MouseState mouseState = MouseState::Free;  // input mode
    eng::Ref<TM_Model> selectedObj;            // the held model
    float curLevelTime = 0;                    // seconds left
    int curAddGoldNum = 0;                     // gold collected in this level, banked on a win
    // Pointer gestures and the cabinet turn: PlayGestures owns their state (the turn gesture's points,
    // only x used; its speed; whether it is a turn or the win spin; the heading), these name it here.
    PlayGestures gestures;
    eng::vec2& mouseStartPos = gestures.mouseStartPos;
    eng::vec2& mouseEndPos = gestures.mouseEndPos;
    float& rotateSpeed = gestures.rotateSpeed;
    bool& isBeginRotate = gestures.isBeginRotate;
    CabinetTurn& turn = gestures.turn;
    Gesture lastGesture =
        Gesture::None;        // how this frame's pointer input ended a gesture (the tutorial reads it)
    int boxLength = 3;        // boxes per cabinet layer
    bool isCoolTime = false;  // timer frozen
    float coolTime = 0;       // freeze seconds granted
    // The tutorial (PlayTutorial owns its state; these name it on the panel).
    PlayTutorial tutorial{*this};
    bool& isNewbie = tutorial.isNewbie;  // tutorial running
    int& curNewbieID = tutorial.curNewbieID;
    const NewbieData*& curNewbieData = tutorial.curNewbieData;
    eng::Ref<eng::GameObject>& curNewbieObj = tutorial.curNewbieObj;

    // Widgets, bound by name when the panel wakes (m_Next_Btn_Obj is optional).
    eng::Ref<eng::GameObject> m_Pause_Btn_Obj, m_Next_Btn_Obj;
    eng::Ref<eng::GameObject> m_Gold_Obj, m_GoldNum_Text;  // second child of m_Gold_Obj: the coin icon
    eng::Ref<eng::GameObject> m_Level_Obj, m_LevelTime_Text, m_CancelLevelTime_Obj, m_CoolTime_Obj;
    eng::Ref<eng::GameObject> m_BoxesDone_Text;  // optional: "done/all" boxes in the header
    eng::Ref<eng::GameObject> m_CoolTime_Btn_Obj, m_CoolTimeNum_Text;
    eng::Ref<eng::GameObject> m_Refresh_Btn_Obj, m_RefreshNum_Text;
    eng::Ref<eng::GameObject> m_Hint_Btn_Obj, m_HintNum_Text;
    eng::Ref<eng::GameObject> m_Hand_Obj_4, m_Hand_Obj_5;  // pointing and swipe hands

    void OpenPanel() override;
    void Init();
    // Level start on layout LEVEL (the player's level number), labelled with it: what Init does for the
    // player's own level (the driver's build-level on an open play screen).
    void Init(int level);

    void OnUpdate_GetModel();
    void OnUpdate_Newbie() { tutorial.OnUpdate_Newbie(); }
    void OnUpdate_Rotate();
    void OnUpdate_LevelTime();

    void IsGameWin();
    void OnGame_Relive();
    void OnRelive();
    void OnGame_Restart();
    void OnClick_Pause_Btn();
    void OnClick_Next_Btn();
    void OnAddGold();
    void OnInit_Gold();
    void OnInit_LevelTime();
    void OnInit_HintHand();
    // The tutorial's steps (PlayTutorial): set-up at level start; load the current step or end the
    // lesson; hide both hands; put the scene sign under _parent at _pos and show it.
    void OnInit_Newbie() { tutorial.OnInit_Newbie(); }
    void OnNext_Newbie() { tutorial.OnNext_Newbie(); }
    void CloseHand() { tutorial.CloseHand(); }
    void SetCanvasScene(eng::GameObject* _parent, eng::vec3 _pos) { tutorial.SetCanvasScene(_parent, _pos); }
    // Ends the turn gesture and any spin; the cabinet stays where it is.
    void StopRotate() { gestures.Stop(); }
    // Degrees of turn per screen pixel of drag (dragging right lowers the heading): the cabinet's
    // speed per reference pixel of the interface, so a swipe turns alike on every screen size.
    float TurnDegreesPerPixel() const;
    // The part of the screen this panel leaves the cabinet and the board row: under the header, above
    // the booster buttons (the level builder stands the board row on it).
    TM_Game::ViewBand ViewBand() const;
    // While the top bar is shown over the play screen (pause, relive, fail, purchase) the play header
    // under it is hidden, so nothing shows through the top bar's pills.
    void OnUpdate_Header();
    void OnUpdate_Progress();                 // the boxes-done reading and the timer's last-seconds look
    static constexpr float kRowGap = 0.025f;  // normalised heights between the booster buttons and the row
    // A cabinet turned by someone else (a level build, a test, the driver) is taken as it stands.
    void AdoptCabinetHeading();
    void ShakeAtBox(eng::GameObject* _boxTra);
    void ShakeAtBoard(eng::GameObject* _boardTra);

    // Booster buttons: lock cover below the unlock level, else the owned count and the buy badge at 0.
    void OnInit_CoolTime_Btn();
    void OnInit_Refresh_Btn();
    void OnInit_Hint_Btn();
    void OnShow_CoolTime();
    // Booster buttons, wired when the panel wakes: during play, use one booster (refreshing the
    // button), or open the purchase panel when none is owned. Hint and refresh keep the booster when
    // the level offers nothing to show or shuffle.
    void OnClick_CoolTime_Btn();
    void OnClick_Refresh_Btn();
    void OnClick_Hint_Btn();
    // All three booster buttons (after the tutorial starts or ends: it bars some of them).
    void InitBoosterButtons();

    // One gold coin from a completed box, flying to the gold counter's coin icon.
    void OnAddGoldAnim(eng::vec3 screenStart);

    // Whether the level's layout is the tutorial type (releases over widgets still reach the cabinet).
    bool IsTutorialLevel() const;

    eng::Routine IOnGameWin();
    eng::Routine IOnRelive();

protected:
    void awake() override;
    void update() override;
    void fixed_update() override;

private:
    void OnTap();
    void OnTapFree(eng::GameObject* hit);
    void OnTapSelect(eng::GameObject* hit);
    // Puts the held model into box or board; a refusal shakes the target and keeps the model held.
    void DropOnBox(TM_Box* box);
    void DropOnBoard(TM_Board* board);
    void WinNow();  // the shared part of a win and a skip
    void InitBoosterButton(eng::GameObject* btn, eng::GameObject* numText, int kind, int unlockLevel,
                           int owned);
    bool CanUseBooster(int kind) const;  // during play, from its unlock level, and not barred by the tutorial
    bool BarredByTutorial(int kind) const;
    bool OpenBuyProp(int kind);  // when none of the kind is owned: the purchase panel, true
    void OnEnd_CoolTime();       // the freeze is over: the timer runs again, its indicator hides
    void BindWidgets();
    void WireButtons();  // pause, and skip where the panel carries one
};

// Template name of the play panel: "UI_Play".
void RegisterPlayPanels();
