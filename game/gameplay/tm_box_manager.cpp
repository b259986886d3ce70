/*
 * Takes a cabinet layer's box references from its template and sets the layer's local position
 * when the level builder asks.
 */
#include "game/gameplay/tm_box_manager.h"

#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"

void TM_BoxManager::load(const nlohmann::json& fields, eng::LoadContext& ctx) {
    ctx.read(fields, "boxCount", boxCount);
    ctx.ref(fields, "m_Box_Obj_Tra", m_Box_Obj_Tra);
}

void TM_BoxManager::Init(eng::vec3 _startPos) {
    transform().set_local_position(_startPos);
}
