#include "game/gameplay/tm_box_manager.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "game/gameplay/gameplay_fields.h"

void TM_BoxManager::load(const nlohmann::json& fields, eng::LoadContext& ctx) {
    ctx.read(fields, "boxCount", boxCount);
    gameplay_fields::ReadPaths(fields, ctx, "m_Box_Obj_Tra", game_object(), m_Box_Obj_Tra);
}

void TM_BoxManager::Init(eng::vec3 _startPos) {
    transform().set_local_position(_startPos);
}
