#pragma once
// TM_BoxManager: one cabinet layer, holding its boxes in the order the level builder numbers them.
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace eng {
class GameObject;
class LoadContext;
}  // namespace eng

class TM_BoxManager : public eng::Component {
public:
    int boxCount = 0;                                      // informational
    std::vector<eng::Ref<eng::GameObject>> m_Box_Obj_Tra;  // the layer's boxes, in order

    void Init(eng::vec3 _startPos);

    // Template fields: "boxCount", "m_Box_Obj_Tra" (paths below the layer).
    void load(const nlohmann::json& fields, eng::LoadContext& ctx);
};
