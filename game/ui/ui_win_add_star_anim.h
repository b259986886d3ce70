#pragma once
// UI_Win_AddStarAnim: the star chest bar of the win screen. Given the star total before and after a draw,
// it fills the bar cycle by cycle (one cycle per chest's worth of stars, AnimNum tenths of a second each)
// while star icons fly from the offer to the bar and count the label up, one step per arrival.
//
// The label steps by addStar, a tenth of what is left of the current cycle; it never steps by less than
// one star, so a total a few stars short of a chest boundary still reaches its end.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {
class LoadContext;
}  // namespace eng

class UI_Win_AddStarAnim : public eng::Component {
public:
    int AnimNum = 10;  // steps per chest cycle; bar fill time in tenths of a second
    eng::GameObject* m_StarChest_Slider = nullptr;         // the bar
    eng::GameObject* m_StarChest_Progress_Text = nullptr;  // "130/100"
    int num = 0;                                           // chest cycles started
    int startStar = 0, endStar = 0, curStar = 0, addStar = 0;
    eng::vec3 starPos{0};  // where the flying stars start (screen pixels)
    eng::vec3 endPos{0};   // the bar
    std::string m_StarIcon_Prefab = "Prefabs/UI/Win/StarIcon";  // flying star; empty: the label just steps

    void Init(int _startStar, int _endStar, eng::vec3 _starPos);
    void OnShowSliderAnim();
    void OnShowAddStar();

    // Template fields: "AnimNum", "m_StarIcon_Prefab".
    void load(const nlohmann::json& fields, eng::LoadContext& ctx);

protected:
    void awake() override;

private:
    int StepsToEnd() const;
    eng::Routine IOnFlyStars();
    void FlyStar();
    void SetProgressText();
};
