#include "game/ui/ui_main_widgets.h"

#include "engine/core/game_object.h"
#include "game/services/text_node.h"

namespace screen_widgets {

void OnClick(eng::GameObject*, std::function<void()>) {}
void SetSlider(eng::GameObject*, float, float) {}
float SliderValue(const eng::GameObject*) {
    return 0;
}
float SliderMax(const eng::GameObject*) {
    return 0;
}
void SetSprite(eng::GameObject*, const std::string&) {}
std::string SpriteName(const eng::GameObject*) {
    return {};
}

void SetText(eng::GameObject* obj, const std::string& text) {
    if (obj) SetWidgetText(obj, text);
}

std::string Text(const eng::GameObject* obj) {
    if (!obj) return {};
    return GetWidgetText(obj).value_or(std::string());
}

eng::GameObject* Child(const eng::GameObject* obj, int i) {
    if (!obj || i < 0 || i >= obj->transform().child_count()) return nullptr;
    return obj->transform().child(i)->game_object();
}

void SetActive(eng::GameObject* obj, bool on) {
    if (obj) obj->set_active(on);
}

}  // namespace screen_widgets
