#pragma once
// A material is a bag of named properties, as the game code addresses them: colour "_Color" (RGBA; alpha
// below 1 draws the item as transparent), float "_Outline" (outline width in pixels at a 960-pixel-tall
// frame, 0 = none), colour "_OutlineColor", and the optional floats "_Gloss" (0..1, sharper and brighter
// highlight) and "_Emission" (0..1, self-lit share of the colour). Unknown names are stored and read back
// like any other, so templates may carry extra properties.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/change_stamp.h"
#include "engine/core/math.h"  // the engine-wide GLM configuration

namespace eng {

class Material {
public:
    Material() = default;
    explicit Material(glm::vec4 color) { set_color("_Color", color); }

    void set_color(std::string_view name, glm::vec4 value) { put(colors_, name, value); }
    void set_float(std::string_view name, float value) { put(floats_, name, value); }
    // The value, or fallback when the material has no such property.
    glm::vec4 get_color(std::string_view name, glm::vec4 fallback = glm::vec4(1.0f)) const {
        const glm::vec4* v = find(colors_, name);
        return v ? *v : fallback;
    }
    float get_float(std::string_view name, float fallback = 0.0f) const {
        const float* v = find(floats_, name);
        return v ? *v : fallback;
    }
    bool has_color(std::string_view name) const { return find(colors_, name) != nullptr; }
    bool has_float(std::string_view name) const { return find(floats_, name) != nullptr; }

    // Shorthands for the properties the renderer reads.
    glm::vec4 color() const { return get_color("_Color"); }
    float outline_width() const { return get_float("_Outline"); }
    glm::vec4 outline_color() const { return get_color("_OutlineColor", glm::vec4(0, 0, 0, 1)); }
    float gloss() const { return get_float("_Gloss", 0.3f); }
    float emission() const { return get_float("_Emission"); }
    bool transparent() const { return color().w < 0.999f; }
    // Changes whenever a property does (change_stamp.h); a property set again to its value keeps it.
    uint64_t change_stamp() const { return stamp_; }

    bool operator==(const Material& o) const { return colors_ == o.colors_ && floats_ == o.floats_; }

private:
    template <class T>
    using Props = std::vector<std::pair<std::string, T>>;  // few entries: a flat list beats a map

    template <class T>
    void put(Props<T>& props, std::string_view name, T value) {
        for (auto& [n, v] : props)
            if (n == name) {
                if (v == value) return;
                v = value;
                stamp_ = next_change_stamp();
                return;
            }
        props.emplace_back(std::string(name), value);
        stamp_ = next_change_stamp();
    }
    template <class T>
    static const T* find(const Props<T>& props, std::string_view name) {
        for (const auto& [n, v] : props)
            if (n == name) return &v;
        return nullptr;
    }

    Props<glm::vec4> colors_;
    Props<float> floats_;
    uint64_t stamp_ = next_change_stamp();
};

}  // namespace eng
