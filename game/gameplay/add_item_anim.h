#pragma once
// AddItem_Anim: the fly-in icon every reward, spend and match coin uses. Started with OnAnimInit, it
// grants its kind once, bursts out from a scattered start while it grows, pauses, flies to its target
// and, on arrival, reports its advert weight (GameServices::IsShowInterstitial), destroys itself and
// runs its action.
//
// Icons are interface objects: their positions are screen pixels. The burst and the scatter are given in
// the interface's reference pixels and scaled by the canvas the icon flies on, so they look the same on
// every screen size. Nothing keeps a pointer to an icon; callers that need to know about the arrival pass
// an action.
#include <functional>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {
class GameObject;
class LoadContext;
}  // namespace eng

// Screen pixels per reference pixel of the canvas above obj (1 when there is none).
float FlyInScale(const eng::GameObject* obj);

class AddItem_Anim : public eng::Component {
public:
    eng::vec3 offset{-50, -200, 0};  // burst movement, relative to the start
    float startOffset = 200;         // random scatter of the start, each axis +- this
    float time_Create = 0.2f;        // burst
    float time_StayInterval = 0.2f;  // pause after the burst
    float time_Move = 0.5f;          // flight to the target
    float time_Scale = 0.2f;         // grow from nothing
    int type = -1;                   // grant kind (OnAddItem)
    int num = 0;                     // amount granted
    std::function<void()> action;    // run on arrival
    float adVar = 0;                 // advert weight reported on arrival

    void OnAnimInit(eng::vec3 startPos, eng::vec3 endPos, eng::GameObject* parentTra, int _type, int _num,
                    std::function<void()> _action, float _adVar);
    // 0 gold, 1 power, 2 model owned, 3 hint, 4 freeze, 5 magnet, 6 extra time; anything else nothing.
    void OnAddItem();
    void OnObjDestroy();

    // Template fields: "offset", "startOffset", "time_Create", "time_StayInterval", "time_Move",
    // "time_Scale".
    void load(const nlohmann::json& fields, eng::LoadContext& ctx);

private:
    bool arrived_ = false;
};
