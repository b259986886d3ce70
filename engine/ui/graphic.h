#pragma once
// Graphic: the base of every drawn interface element (Image, Text). It has a colour with alpha and a ray
// cast flag, and turns itself into quads for the frame's draw list.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/renderer.h"
#include "engine/ui/rect_transform.h"

namespace eng {

class UiTextures;

// Where and how one element draws this frame.
struct DrawParams {
    Rect rect;        // screen pixels (axis-aligned; rotations are not drawn)
    float scale = 1;  // screen pixels per local unit (canvas scale × transform scale)
    vec4 tint{1};     // colour multiplier from canvas groups and pressed or disabled buttons
    bool clipped = false;
    Rect clip;  // screen pixels
};

// The frame's quads and the textures they need.
struct UiBatch {
    std::vector<Quad2D> quads;
    UiTextures* textures = nullptr;  // null: collect plain quads only (no textures are made)

    void add(const DrawParams& p, Rect r, vec4 color, TextureId tex = 0, vec4 uv = {0, 0, 1, 1});
};

class Graphic : public Component {
public:
    vec4 color{1};
    bool raycast_target = true;

    virtual void draw(UiBatch& batch, const DrawParams& p) const = 0;
};

}  // namespace eng
