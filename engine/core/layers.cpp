/*
 * Maps layer names to numbers through one process-wide table of 32 strings; looking up an unknown
 * name claims a free slot, so even layer_mask can add layers.
 */
#include "engine/core/layers.h"

#include <array>

namespace eng {
namespace {

std::array<std::string, 32>& names() {
    static std::array<std::string, 32> n = [] {
        std::array<std::string, 32> a;
        a[0] = "Default";
        a[1] = "TransparentFX";
        a[2] = "Ignore Raycast";
        a[4] = "Water";
        a[5] = "UI";
        return a;
    }();
    return n;
}

}  // namespace

int layer_from_name(std::string_view name) {
    auto& n = names();
    for (int i = 0; i < 32; ++i)
        if (n[i] == name) return i;
    // Slots 3, 6 and 7 are never handed out: the first unknown name gets 8, the next 9.
    for (int i = 8; i < 32; ++i)
        if (n[i].empty()) {
            n[i] = std::string(name);
            return i;
        }
    return -1;
}

std::string layer_name(int layer) {
    return layer >= 0 && layer < 32 ? names()[layer] : std::string();
}

uint32_t layer_mask(std::initializer_list<std::string_view> list) {
    uint32_t m = 0;
    for (auto n : list) {
        const int l = layer_from_name(n);
        if (l >= 0) m |= 1u << l;
    }
    return m;
}

}  // namespace eng
