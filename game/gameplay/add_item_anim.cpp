/*
 * Credits the player's save the moment the icon starts, before a tween has run, so an icon
 * destroyed on its way loses its arrival step but not the reward. The flight is one tween sequence
 * whose last move calls the arrival method, and a flag lets that method act once per start. Burst
 * and scatter are multiplied by the canvas scale, while the start and end positions are used as
 * given.
 */
#include "game/gameplay/add_item_anim.h"

#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/random.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "game/data/user_data.h"
#include "game/services/game_services.h"

// The search begins at obj itself and stops at the nearest canvas, so a nested canvas wins over
// its ancestors; a null obj gives 1.
float FlyInScale(const eng::GameObject* obj) {
    for (; obj; obj = obj->parent())
        if (const auto* canvas = obj->get_component<eng::Canvas>()) return canvas->scale_factor();
    return 1;
}

void AddItem_Anim::load(const nlohmann::json& fields, eng::LoadContext& ctx) {
    ctx.read(fields, "offset", offset);
    ctx.read(fields, "startOffset", startOffset);
    ctx.read(fields, "time_Create", time_Create);
    ctx.read(fields, "time_StayInterval", time_StayInterval);
    ctx.read(fields, "time_Move", time_Move);
    ctx.read(fields, "time_Scale", time_Scale);
}

void AddItem_Anim::OnAnimInit(eng::vec3 startPos, eng::vec3 endPos, eng::GameObject* parentTra, int _type,
                              int _num, std::function<void()> _action, float _adVar) {
    type = _type;
    num = _num;
    action = std::move(_action);
    adVar = _adVar;
    arrived_ = false;

    eng::Transform& tr = transform();
    if (parentTra) tr.set_parent(&parentTra->transform(), false);
    // With a scale of 2, the default startOffset of 200 scatters the start by up to 400 screen
    // pixels on each axis.
    const float k = FlyInScale(parentTra ? parentTra : game_object());
    const float a = eng::random().range(-startOffset, startOffset) * k;
    const float b = eng::random().range(-startOffset, startOffset) * k;
    tr.set_position({startPos.x + a, startPos.y + b, startPos.z});
    tr.set_local_scale(eng::vec3(0));

    OnAddItem();

    eng::Ref<AddItem_Anim> self(this);
    // A restart drops the tweens still running on this transform, so two flights never pull at it
    // together.
    eng::tween::kill_all_of(&tr);
    eng::tween::sequence()
        .append(eng::tween::move(tr, offset * k, time_Create).relative().ease(eng::Ease::InOutQuad))
        .append_interval(time_StayInterval)
        .append(eng::tween::move(tr, endPos, time_Move).ease(eng::Ease::InOutQuad).on_complete([self] {
            if (AddItem_Anim* icon = self.get()) icon->OnObjDestroy();
        }))
        .insert(0, eng::tween::scale(tr, 1.0f, time_Scale).ease(eng::Ease::InQuad))
        .target(game_object());
}

void AddItem_Anim::OnAddItem() {
    switch (type) {
        case 0:
            UserData::AddGold(num);
            break;
        case 1:
            UserData::AddPower(num);
            break;
        case 2:
            // Here num is the id of the model to unlock, not an amount.
            UserData::SetModel(num, 1);
            break;
        case 3:
            UserData::AddHintNum(num);
            break;
        case 4:
            UserData::AddCoolTimeNum(num);
            break;
        case 5:
            UserData::AddMagnetNum(num);
            break;
        case 6:
            UserData::AddAddLevelTimeNum(num);
            break;
        default:
            break;
    }
}

void AddItem_Anim::OnObjDestroy() {
    if (arrived_) return;  // one arrival per start, whatever calls it
    arrived_ = true;
    GameServices::Current().IsShowInterstitial(adVar);  // the advertising controller's pacing
    // Held in a local so that it can still run once the object that owns it has been destroyed.
    std::function<void()> act = std::move(action);
    action = nullptr;
    eng::GameObject::destroy(game_object());
    if (act) act();
}
