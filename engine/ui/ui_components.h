#pragma once
// Template names of the interface components: "Canvas", "CanvasGroup", "RectTransform", "RectMask"
// (also "Mask"), "Image", "Text", "Button", "Slider", "ScrollView", "Scrollbar". Field lists are in
// each component's header, next to its load().
namespace eng {

void register_ui_components();

}  // namespace eng
