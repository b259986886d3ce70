/*
 * Swings curScale between two bounds and writes it to the transform as a uniform scale each frame.
 * Init runs on enable and sets the direction, which update then flips whenever a bound is reached.
 */
#include "game/gameplay/scale_anim.h"

#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"

void Scale_Anim::load(const nlohmann::json& fields, eng::LoadContext& ctx) {
    ctx.read(fields, "startScale", startScale);
    ctx.read(fields, "endScale", endScale);
    ctx.read(fields, "scaleSpeed", scaleSpeed);
}

void Scale_Anim::Init() {
    isAnim = false;
    // With bounds 1 and 1.2 this gives 0: update first drops just below 1, then flips to growing.
    state = endScale < startScale ? 1 : 0;
    curScale = startScale;
    transform().set_local_scale(eng::vec3(curScale));
    isAnim = true;
}

void Scale_Anim::update() {
    if (!isAnim) return;
    const float step = eng::time().delta * scaleSpeed;
    curScale += state == 0 ? -step : step;
    if (startScale <= endScale) {
        if (curScale >= endScale)
            state = 0;
        else if (curScale <= startScale)
            state = 1;
    } else {
        if (curScale <= endScale)
            state = 1;
        else if (curScale >= startScale)
            state = 0;
    }
    transform().set_local_scale(eng::vec3(curScale));
}
