#pragma once
// A screen-space canvas on a 1080×1920 screen in a fresh engine context, the interface hooked into the
// frame loop, and helpers to build elements and move the pointer one frame at a time.
#include <gtest/gtest.h>

#include "engine/core/app.h"
#include "engine/core/context.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui.h"

namespace eng::test {

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        saved_screen_ = screen();
        screen().width = 1080;
        screen().height = 1920;
        ui::install(app());
        canvas_ = GameObject::create("Canvas");
        canvas_->add_component<Canvas>();
    }
    void TearDown() override {
        context_.end();
        screen() = saved_screen_;
    }

    // A child with a RectTransform: anchors, anchored position, size, pivot.
    static GameObject* node(GameObject* parent, const char* name, vec2 pos, vec2 size, vec2 amin = vec2(0.5f),
                            vec2 amax = vec2(0.5f), vec2 pivot = vec2(0.5f)) {
        GameObject* o = GameObject::create(name, parent);
        auto* rt = o->add_component<RectTransform>();
        rt->set_pivot(pivot);
        rt->set_anchors(amin, amax);
        rt->set_size_delta(size);
        rt->set_anchored_position(pos);
        return o;
    }
    // A button with an image, counting its clicks into *clicks.
    GameObject* button(GameObject* parent, const char* name, vec2 pos, vec2 size, int* clicks) {
        GameObject* b = node(parent, name, pos, size);
        b->add_component<Image>();
        b->add_component<Button>()->on_click.add_listener([clicks] { ++*clicks; });
        return b;
    }

    static void frame() { app().frame(1.0 / 60); }
    static void press(vec2 p) {
        input().queue({PointerEvent::Kind::Press, p});
        frame();
    }
    static void move(vec2 p) {
        input().queue({PointerEvent::Kind::Move, p});
        frame();
    }
    static void release(vec2 p) {
        input().queue({PointerEvent::Kind::Release, p});
        frame();
    }
    static void tap(vec2 p) {
        press(p);
        release(p);
    }
    // Screen centre (the canvas origin).
    static vec2 centre() { return {540, 960}; }

    GameObject* canvas_ = nullptr;
    Screen saved_screen_;
    ContextScope context_;  // this test's scene, frame loop, input and event system
};

}  // namespace eng::test
