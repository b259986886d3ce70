#pragma once
// UI_Hand: a pointing hand that follows the pointer and shows a pressed look while the pointer is down
// (for recordings and demonstrations). Init runs whenever the component is enabled.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng {
class LoadContext;
}

class UI_Hand : public eng::Component {
public:
    eng::Ref<eng::GameObject> m_Hand_Obj;     // the hand; child 0 is its image
    std::vector<std::string> m_Hand_Sprites;  // [0] released, [1] pressed
    bool isOpenHand = true;

    void Init();

    void load(const nlohmann::json& fields, eng::LoadContext& ctx);

protected:
    void on_enable() override { Init(); }
    void update() override;

private:
    void ShowSprite(size_t i);
    std::string handPath_ = "m_Hand_Obj";
};
