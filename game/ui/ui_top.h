#pragma once
// UI_Top: the top bar. It shows power and gold, runs the power recovery countdown on fixed steps while it
// is shown, grants the power that came back, and owns the shared gold spend of the purchase panels.
//
// Power recovery is always measured against the stored "power" time stamp, never a running timer:
//  - full: the full marker, no countdown;
//  - recovering (isRecovery): the countdown to the next point;
//  - infinite: the infinite image and the time left of the unlimited-power spell.
// When the bar opens, every whole recovery period since the stamp is granted at once (the catch-up rule),
// and the countdown restarts from a full period. The countdown reaching zero grants the periods that
// completed: one in play, more when the clock jumped (the game sat in the background with the bar up).
// A stamp in the future (the device clock was set back) restarts at now instead of stalling recovery for
// as long as the clock was moved.
#include <string>

#include "engine/core/handle.h"
#include "game/ui/ui_parent.h"

class UI_Top : public UIParent {
public:
    static eng::Ref<UI_Top> instance;  // reads null once the panel is destroyed

    eng::GameObject* m_Setting_Btn_Obj = nullptr;   // opens the settings panel
    eng::GameObject* m_Power_Obj = nullptr;         // power icon: start of spend fly-ins, end of power ones
    eng::GameObject* m_PowerNum_Text = nullptr;     // power count
    eng::GameObject* m_Infinite_Img_Obj = nullptr;  // shown instead of the count under unlimited power
    eng::GameObject* m_PowerRecoveryTime_Text = nullptr;  // countdown, or the unlimited time left
    eng::GameObject* m_FullInfo_Obj = nullptr;            // "full" marker
    eng::GameObject* m_AddPower_Btn_Obj = nullptr;        // opens the add-power panel
    eng::GameObject* m_Gold_Obj = nullptr;                // gold icon: end of gold fly-ins
    eng::GameObject* m_GoldNum_Text = nullptr;            // gold count
    eng::GameObject* m_AddGold_Btn_Obj = nullptr;         // opens the shop (does nothing while it is off)

    static constexpr int kPrompt_PowerFull = 5;  // message prompt "txt_prompt_info_5": power is full

    int powerNum = 0;         // power count last shown
    bool isRecovery = false;  // a recovery countdown is running

    void OpenPanel() override;
    void Init();

    void OnInit_Power();
    void IsRecoverPower();
    void OnUpdate_RecoverPower();
    void OnAddPower(int _num);
    // Spends power and refreshes the bar; opens the add-power panel when the spend is refused.
    bool OnSubPower(int _num);
    // Spends power through the save store. From a full store it restarts the power stamp first, so the
    // spent point comes back a full period later (every flow that spends power should use this).
    static bool SpendPower(int _num);
    // The top bar exists and is shown.
    static bool IsShown();

    void OnInit_Gold();
    void OnAddGold(int _num);
    // Spends gold for a purchase: true and the gold text refreshed, or false and the shortage prompt.
    bool OnSubGold(int _num);

    void OnClick_AddPower_Btn();
    void OnClick_AddGold_Btn();
    void OnClick_Setting_Btn();

    // Seconds since the power stamp, 0 while the stamp lies ahead (a clock set back leaves it alone).
    static int ElapsedSinceStamp();
    // What the countdown shows: mm:ss of the seconds to the next point.
    static std::string CountdownText(int secondsLeft);

protected:
    void awake() override;
    void fixed_update() override;

private:
    void ShowInfiniteTime();
};
