/*
 * Wraps the lookups of buttons, sliders, images and labels so that panels can act on a widget
 * without checking for it. A missing object or component turns a setter into a no-op and makes a
 * getter return 0, an empty string or nullptr. This lets calls be chained, as in
 * SetActive(Child(obj, 2), on).
 */
#include "game/ui/ui_main_widgets.h"

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "game/ui/ui_parent.h"

namespace screen_widgets {

// Adds to the listeners already there and replaces none, so wire each button once.
void OnClick(eng::GameObject* obj, std::function<void()> fn) {
    if (!obj) return;
    auto* b = obj->get_component<eng::Button>();
    if (!b) return;
    // The listener keeps a handle to the object instead of the raw pointer, and asks AcceptsTap at
    // the moment of the tap, so the answer reflects the panel's state then and not at wiring time.
    b->on_click.add_listener([ref = eng::Ref<eng::GameObject>(obj), fn = std::move(fn)] {
        if (UIParent::AcceptsTap(ref.get())) fn();
    });
}

void SetSlider(eng::GameObject* obj, float maxValue, float value) {
    if (!obj) return;
    if (auto* s = obj->get_component<eng::Slider>()) {
        // The range is set before the value, so set_value works with the new bounds and not those
        // of an earlier use.
        s->min_value = 0;
        s->max_value = maxValue;
        s->set_value(value);
    }
}

float SliderValue(const eng::GameObject* obj) {
    const auto* s = obj ? obj->get_component<eng::Slider>() : nullptr;
    return s ? s->value() : 0;
}

float SliderMax(const eng::GameObject* obj) {
    const auto* s = obj ? obj->get_component<eng::Slider>() : nullptr;
    return s ? s->max_value : 0;
}

void SetSprite(eng::GameObject* obj, const std::string& sprite) {
    if (!obj) return;
    if (auto* i = obj->get_component<eng::Image>()) i->set_sprite(sprite);
}

std::string SpriteName(const eng::GameObject* obj) {
    const auto* i = obj ? obj->get_component<eng::Image>() : nullptr;
    return i && i->sprite ? i->sprite->name : std::string();
}

void SetText(eng::GameObject* obj, const std::string& text) {
    if (!obj) return;
    if (auto* t = obj->get_component<eng::Text>()) t->set_text(text);
}

std::string Text(const eng::GameObject* obj) {
    const auto* t = obj ? obj->get_component<eng::Text>() : nullptr;
    return t ? t->text() : std::string();
}

// Searches depth first: a child's whole subtree is tried before its next sibling, so a deeper
// match under the first child wins over a direct second child of the same name. obj itself is not
// tested.
eng::GameObject* FindDeep(const eng::GameObject* obj, const std::string& name) {
    if (!obj) return nullptr;
    for (int i = 0; i < obj->transform().child_count(); ++i) {
        eng::GameObject* c = obj->transform().child(i)->game_object();
        if (c->name() == name) return c;
        if (eng::GameObject* found = FindDeep(c, name)) return found;
    }
    return nullptr;
}

eng::GameObject* Child(const eng::GameObject* obj, int i) {
    // The index is checked here, so a template with fewer children yields nullptr, which the
    // setters accept.
    if (!obj || i < 0 || i >= obj->transform().child_count()) return nullptr;
    return obj->transform().child(i)->game_object();
}

void SetActive(eng::GameObject* obj, bool on) {
    if (obj) obj->set_active(on);
}

}  // namespace screen_widgets
