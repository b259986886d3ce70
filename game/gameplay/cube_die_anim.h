#pragma once
// Cube_DieAnim: destroys its object once it has lived dieTime seconds of game time.
#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"

namespace eng {
class LoadContext;
}

class Cube_DieAnim : public eng::Component {
public:
    float dieTime = 0.5f;  // seconds to live
    float time = 0;        // seconds lived

    // Template field: "dieTime".
    void load(const nlohmann::json& fields, eng::LoadContext& ctx);

protected:
    void update() override;
};
