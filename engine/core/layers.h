#pragma once
// Named layers (0..31). "Default" is 0 and "UI" is 5; other names get the next free number on first use,
// so templates and code can name layers ("Model", "Box", "Board") without a central list.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace eng {

int layer_from_name(std::string_view name);  // -1 when all 32 are taken
std::string layer_name(int layer);
uint32_t layer_mask(std::initializer_list<std::string_view> names);
constexpr uint32_t kAllLayers = 0xffffffffu;

}  // namespace eng
