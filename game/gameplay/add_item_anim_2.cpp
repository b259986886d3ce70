/*
 * Moves an object to a target over a given time, then destroys it and runs a callback; starting
 * again drops the move in progress and replaces the stored action.
 */
#include "game/gameplay/add_item_anim_2.h"

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/tween/tween.h"

void AddItem_Anim_2::Init(eng::vec3 startPos, eng::vec3 endPos, float _time, std::function<void()> _action) {
    action = std::move(_action);
    eng::Transform& tr = transform();
    tr.set_position(startPos);
    eng::Ref<AddItem_Anim_2> self(this);
    eng::tween::kill_all_of(&tr);
    eng::tween::move(tr, endPos, _time).ease(eng::kDefaultEase).on_complete([self] {
        AddItem_Anim_2* m = self.get();
        if (!m) return;
        // Taken out first, because the member belongs to the object destroyed below.
        std::function<void()> act = std::move(m->action);
        m->action = nullptr;
        eng::GameObject::destroy(m->game_object());
        if (act) act();
    });
}
