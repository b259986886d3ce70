/*
 * Flies star icons to a target, either with a burst and a pause or directly from a scattered
 * start, and ends both flights through one arrival helper. The burst kind counts its stars in the
 * shared stage cache as it starts, so that total runs ahead of the stars that have landed.
 */
#include "game/gameplay/add_star_anim.h"

#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/random.h"
#include "engine/tween/tween.h"
#include "game/data/ui_config.h"
#include "game/gameplay/add_item_anim.h"

// The action runs while obj still exists, the reverse of the item icons. The caller's member is
// emptied before the call, so the same action cannot run a second time from it.
void ArriveThenDestroy(eng::GameObject* obj, std::function<void()>& action) {
    std::function<void()> act = std::move(action);
    action = nullptr;
    if (act) act();
    eng::GameObject::destroy(obj);
}

void AddStar_Anim::load(const nlohmann::json& fields, eng::LoadContext& ctx) {
    ctx.read(fields, "offset", offset);
}

void AddStar_Anim::OnAnimInit(eng::vec3 startPos, eng::vec3 endPos, eng::GameObject* parentTra, int _num,
                              std::function<void()> _action) {
    action = std::move(_action);
    num = _num;
    // Added on each start, so starting the same icon twice counts its stars twice.
    UI_Config::stageCache.star += num;

    eng::Transform& tr = transform();
    if (parentTra) tr.set_parent(&parentTra->transform(), false);
    tr.set_position(startPos);
    tr.set_local_scale(eng::vec3(0));
    const float k = FlyInScale(parentTra ? parentTra : game_object());

    eng::Ref<AddStar_Anim> self(this);
    eng::tween::kill_all_of(&tr);
    // The flight lasts 0.7 s: 0.1 burst, 0.1 pause and 0.5 move. The growth runs alongside and
    // ends with the pause.
    eng::tween::sequence()
        .append(eng::tween::move(tr, offset * k, 0.1f).relative().ease(eng::Ease::Linear))
        .append_interval(0.1f)
        .append(eng::tween::move(tr, endPos, 0.5f).ease(eng::Ease::InOutQuad).on_complete([self] {
            if (AddStar_Anim* s = self.get()) ArriveThenDestroy(s->game_object(), s->action);
        }))
        .insert(0, eng::tween::scale(tr, 1.0f, 0.2f).ease(eng::Ease::InQuad))
        .target(game_object());
}

void AddStar_Anim_2::load(const nlohmann::json& fields, eng::LoadContext& ctx) {
    ctx.read(fields, "offset", offset);
}

void AddStar_Anim_2::OnAnimInit(eng::vec3 startPos, eng::vec3 endPos, eng::GameObject* parentTra,
                                std::function<void()> _action) {
    action = std::move(_action);
    eng::Transform& tr = transform();
    if (parentTra) tr.set_parent(&parentTra->transform(), false);
    const float k = FlyInScale(parentTra ? parentTra : game_object());
    // Here offset is a half range, not a movement: 150 at a scale of 2 gives up to 300 pixels
    // either way, and its z is not used.
    const float a = eng::random().range(-offset.x, offset.x) * k;
    const float b = eng::random().range(-offset.y, offset.y) * k;
    tr.set_position({startPos.x + a, startPos.y + b, startPos.z});
    tr.set_local_scale(eng::vec3(1));

    eng::Ref<AddStar_Anim_2> self(this);
    eng::tween::kill_all_of(&tr);
    eng::tween::move(tr, endPos, 0.2f).ease(eng::Ease::InOutQuad).on_complete([self] {
        if (AddStar_Anim_2* s = self.get()) ArriveThenDestroy(s->game_object(), s->action);
    });
}
