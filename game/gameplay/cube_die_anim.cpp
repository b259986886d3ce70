/*
 * Adds each frame's delta to time, so the object goes on the first update at or past dieTime, not
 * between frames.
 */
#include "game/gameplay/cube_die_anim.h"

#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"

void Cube_DieAnim::load(const nlohmann::json& fields, eng::LoadContext& ctx) {
    ctx.read(fields, "dieTime", dieTime);
}

void Cube_DieAnim::update() {
    time += eng::time().delta;
    if (time >= dieTime) eng::GameObject::destroy(game_object());
}
