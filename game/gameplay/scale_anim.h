#pragma once
// Scale_Anim: a uniform pulse between startScale and endScale at scaleSpeed units per second, restarted
// from startScale whenever the object is enabled. The first frame steps one frame's worth away from the
// range before the pulse between the two bounds sets in.
#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"

namespace eng {
class LoadContext;
}

class Scale_Anim : public eng::Component {
public:
    float startScale = 1;
    float endScale = 1.2f;
    float scaleSpeed = 1;  // scale units per second
    float curScale = 1;
    bool isAnim = false;
    int state = 0;  // 0 shrinking, 1 growing

    void Init();

    // Template fields: "startScale", "endScale", "scaleSpeed".
    void load(const nlohmann::json& fields, eng::LoadContext& ctx);

protected:
    void on_enable() override { Init(); }
    void update() override;
};
