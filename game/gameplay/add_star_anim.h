#pragma once
// Star fly-ins. AddStar_Anim adds its stars to the level's stage cache when it starts, bursts, pauses and
// flies to its target; AddStar_Anim_2 is a scattered star that flies straight to its target. Both run
// their action on arrival and then destroy themselves. Neither reports an advert weight.
#include <functional>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {
class GameObject;
class LoadContext;
}  // namespace eng

class AddStar_Anim : public eng::Component {
public:
    eng::vec3 offset{-50, -200, 0};  // burst movement, relative to the start
    int num = 0;                     // stars added to the stage cache
    std::function<void()> action;    // run on arrival

    void OnAnimInit(eng::vec3 startPos, eng::vec3 endPos, eng::GameObject* parentTra, int _num,
                    std::function<void()> _action);

    // Template field: "offset".
    void load(const nlohmann::json& fields, eng::LoadContext& ctx);
};

class AddStar_Anim_2 : public eng::Component {
public:
    eng::vec3 offset{150, 150, 0};  // scatter of the start, each axis +- this
    std::function<void()> action;   // run on arrival

    void OnAnimInit(eng::vec3 startPos, eng::vec3 endPos, eng::GameObject* parentTra,
                    std::function<void()> _action);

    // Template field: "offset".
    void load(const nlohmann::json& fields, eng::LoadContext& ctx);
};

// Runs the action (if any), then destroys obj. Shared by the star fly-ins.
void ArriveThenDestroy(eng::GameObject* obj, std::function<void()>& action);
