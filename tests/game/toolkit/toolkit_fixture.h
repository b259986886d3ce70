#pragma once
// A fresh engine context stepped by hand at 60 frames per second, and interface objects to animate.
#include <gtest/gtest.h>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "tests/game/common/game_test_fixture.h"

class ToolkitTest : public game_test::SceneTest {
protected:
    // An inactive interface object of the given size at the given local position: add components, set
    // their fields, then activate it (fields are read when it first wakes, as from a template).
    // It sits in a full-screen container whose centre is the origin, so its anchored position and its
    // local position are the same.
    static eng::GameObject* element(eng::vec2 size, eng::vec3 pos = eng::vec3(0)) {
        eng::GameObject* root = eng::GameObject::create("Root");
        root->add_component<eng::RectTransform>()->set_size_delta({1080, 1920});
        eng::GameObject* o = eng::GameObject::create("Element", root);
        o->set_active(false);
        o->add_component<eng::RectTransform>()->set_size_delta(size);
        o->transform().set_local_position(pos);
        return o;
    }
};
