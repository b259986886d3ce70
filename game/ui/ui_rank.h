#pragma once
// UI_Rank: the local leaderboard shown after a won level. There is no server: the player's rank and score
// are stored, every other row is made up (random avatar and name, consecutive ranks). Each showing stores
// the climb at once (subRank places up, addScore points from the level's stars and time), then builds
// rows from two places above the new rank down to the old rank, and after a pause scrolls the list from
// the old rank to the new one while the player's row rises and its rank and score count up.
// Closing leads on to the win screen.
//
// Rows are children of m_Ranking_List_Tra; the first is the row template, and rows beyond the existing
// ones are copies of it, kept for later showings. Rows are stacked top-down at the template's height.
// The player's row starts over the row of its old rank and ends over the row of its new rank.

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/tween/tween.h"
#include "game/ui/ui_parent.h"

namespace eng {
class ScrollView;
class Scrollbar;
}  // namespace eng
class UI_TextAnim;

class UI_Rank_Item : public eng::Component {
public:
    eng::GameObject* m_Hand_Img = nullptr;      // avatar
    eng::GameObject* m_Ranking_Text = nullptr;  // "#59960"
    eng::GameObject* m_Name_Text = nullptr;     // rival's name
    eng::GameObject* m_Score_Text = nullptr;    // optional

    // Type 0: a made-up rival (random avatar and name, the score label shows `_score`). Type 1: the
    // player's own row, which keeps its avatar and name.
    void Init(int _id, int _rank, int _score, int _type);
    int id = 0;

    // Binds the widgets not bound yet by name (the rank list points its player row at its own labels).
    void BindWidgets();

protected:
    void awake() override { BindWidgets(); }
};

class UI_Rank : public UIParent {
public:
    static eng::Ref<UI_Rank> instance;  // reads null once the panel is destroyed

    eng::GameObject* m_Close_Btn_Obj = nullptr;
    eng::GameObject* m_UI_Obj = nullptr;
    eng::ScrollView* m_Ranking_ScrollRect = nullptr;  // the list; its vertical bar is animated
    eng::Scrollbar* m_Ranking_Scrollbar = nullptr;
    eng::GameObject* m_Ranking_List_Tra = nullptr;  // row container; child 0 is the row template
    UI_Rank_Item* m_PlayerRanking_Obj = nullptr;    // the player's own row
    UI_TextAnim* m_PlayerRank_Text_Obj = nullptr;   // "# 59960", counts up
    UI_TextAnim* m_PlayerScore_Text_Obj = nullptr;  // score, counts up
    eng::GameObject* m_PlayerPos_Tra_1 = nullptr;   // where the player's row starts
    eng::GameObject* m_PlayerPos_Tra_2 = nullptr;   // and where it rises to

    int addScore = 0;    // this showing's score gain (negative for a slow level)
    int curScore = 0;    // score before
    int subRank = 0;     // places climbed
    int curRank = 0;     // rank before
    float curValue = 0;  // scroll animation position, 0 to 1
    bool isValue = false;

    void OpenPanel() override;
    void Init();
    void OnClick_Close_Btn();

    eng::Routine IInit();

    // Rows shown now (active children of the container), top first.
    int ShownRows() const;

protected:
    void awake() override;
    void update() override;

private:
    void LayOutRows(int count);
    // The anchor's world position raised by `rise` in its parent's units.
    static eng::vec3 Raised(const eng::GameObject* anchor, float rise);
    float rowHeight_ = 120;
    float startRise_ = 0;                      // the player's row starts this far above m_PlayerPos_Tra_1
    float endRise_ = 0;                        // and ends this far above m_PlayerPos_Tra_2
    eng::TweenHandle moveTween_, scaleTween_;  // the player's row rising
};
