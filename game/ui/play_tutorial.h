#pragma once
// PlayTutorial: the first level's tutorial, run by the play panel (UI_Play owns one and forwards its
// OnInit_Newbie, OnNext_Newbie, OnUpdate_Newbie, CloseHand and SetCanvasScene to it).
//
// It owns the tutorial's state: whether a lesson runs, the current step and its target, the turn step's
// progress, the swipe hand's sweep and the instruction banner. From the panel it uses the input mode,
// the held model, the cabinet's turn and the two hands.
//
// Also the tutorial's level addressing and table helpers, which need no panel.
#include <optional>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace eng {
class GameObject;
}
class TM_Box;
class TM_Board;
class UI_Play;
struct NewbieData;

class PlayTutorial {
public:
    explicit PlayTutorial(UI_Play& panel) : panel_(panel) {}
    PlayTutorial(const PlayTutorial&) = delete;
    PlayTutorial& operator=(const PlayTutorial&) = delete;

    bool isNewbie = false;  // a lesson runs (set with the input mode for a level of type 1)
    int curNewbieID = 0;
    const NewbieData* curNewbieData = nullptr;
    eng::Ref<eng::GameObject> curNewbieObj;  // the model or board the current step expects

    // Level start, after the input mode is chosen: a level of type 1 starts the lesson at step 1.
    void OnInit_Newbie();
    // Loads the current step or ends the lesson.
    void OnNext_Newbie();
    // Every frame: hands and sign over the current step's target; a turn step watches the gesture.
    void OnUpdate_Newbie();
    // A tap in Newbie mode: only the step's own target, on the step's one layer, advances it.
    void OnTap_Newbie(const eng::Ray& ray);
    // Hides both hands.
    void CloseHand();
    // Puts the scene sign under _parent at local _pos (no rotation) and shows it.
    void SetCanvasScene(eng::GameObject* _parent, eng::vec3 _pos);
    // Whether the cabinet's heading is within the current turn step's window.
    bool IsNewbieHeadingInRange() const;

private:
    UI_Play& panel_;
    bool turned_ = false;               // the current gesture turned the cabinet (a turn step)
    float swipeTime_ = 0;               // phase of the swipe hand's sweep
    eng::Ref<eng::GameObject> tipObj_;  // the step's instruction banner (from its template)

    void CompleteStep();
    void End(const std::string& why);  // why: empty when the last step is done, else a data error
    void PlaceHand(eng::GameObject* hand, eng::vec3 world);
    void UpdateTurnStep(TM_Box* box);
    void ShowTip(const std::string& key);
};

// The heading window of a turn step: whole degrees "min/max". nullopt for any other text.
struct NewbieRange {
    int min = 0;
    int max = 0;
};
std::optional<NewbieRange> ParseNewbieRange(const std::string& text);

// The cabinet's heading in degrees, [0, 360): its world turn about the up axis.
float CabinetHeading(const eng::GameObject* cabinetRoot);
bool IsHeadingInRange(float heading, const NewbieRange& range);

// Box number b: box (b mod boxLength) of cabinet layer (b div boxLength); nullptr when absent.
TM_Box* NewbieBox(const eng::GameObject* cabinetRoot, int b, int boxLength);
// Board index i: child i of the board row; nullptr when absent.
TM_Board* NewbieBoard(const eng::GameObject* boardRow, int i);

// Text keys of the instruction banner, by step kind (empty for an unknown kind).
std::string NewbieTipKey(int type);
