#pragma once
// The few widget operations the main screen and the small panels use (button clicks, slider range and
// value, image sprites), in one place over the interface toolkit. Each accepts nullptr and does nothing.
#include <functional>
#include <string>

namespace eng {
class GameObject;
}

namespace screen_widgets {
// Adds a click listener to the button on obj. Taps the interface should not take (a closing panel, a
// blocked interface: UIParent::AcceptsTap) do not reach it.
void OnClick(eng::GameObject* obj, std::function<void()> fn);
// Slider on obj: maximum and value (minimum 0).
void SetSlider(eng::GameObject* obj, float maxValue, float value);
float SliderValue(const eng::GameObject* obj);
float SliderMax(const eng::GameObject* obj);
// Image on obj shows the named sprite ("Sprites/Sound_On" or "Sound_On").
void SetSprite(eng::GameObject* obj, const std::string& sprite);
std::string SpriteName(const eng::GameObject* obj);
// Text on obj.
void SetText(eng::GameObject* obj, const std::string& text);
std::string Text(const eng::GameObject* obj);
// The first descendant of obj named `name` (any depth, inactive included), or nullptr.
eng::GameObject* FindDeep(const eng::GameObject* obj, const std::string& name);
// Child i of obj, or nullptr.
eng::GameObject* Child(const eng::GameObject* obj, int i);
void SetActive(eng::GameObject* obj, bool on);
}  // namespace screen_widgets
