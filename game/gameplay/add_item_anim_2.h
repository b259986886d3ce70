#pragma once
// AddItem_Anim_2: a plain mover. Init places the object at the start and moves it to the end with the
// default ease; on arrival it destroys the object and then runs the action.
#include <functional>

#include "engine/core/component.h"
#include "engine/core/math.h"

class AddItem_Anim_2 : public eng::Component {
public:
    std::function<void()> action;  // run on arrival

    void Init(eng::vec3 startPos, eng::vec3 endPos, float _time, std::function<void()> _action);
};
