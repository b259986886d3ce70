#pragma once
// Image: a sprite (or a plain colour when it has none) drawn in the element's rectangle.
//
// Types: Simple (the sprite stretched to the rectangle, or fitted inside it with preserve_aspect),
// Sliced (9-slice by the sprite's border: corners keep their size, edges and centre stretch; rounded
// panels and buttons), Filled (a part of the sprite: Horizontal from the leading edge, Vertical from the
// bottom or top, Radial360 clockwise from the top, by fill_amount in 0..1).
// Sprites are rasterised at the size they are drawn, in size steps of about 19 %, so they stay crisp;
// a sprite with a rasterScale below 1 at that fraction of it, drawn scaled up with linear filtering.
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/ui/graphic.h"
#include "engine/ui/vector_sprite.h"

namespace eng {

class LoadContext;

// A texture an image draws with: its key among the interface textures and what it holds.
struct SpriteTexture {
    std::string key;
    std::shared_ptr<const VectorSprite> sprite;
    int width = 0, height = 0;  // pixels
    int radial_step = 0;        // a radial fill's swept angle in whole degrees (0: the whole sprite)
    bool clockwise = true;
};
// The texture's pixels: the sprite rasterised at its size, cut to the radial fill's angle.
SpriteRaster make_sprite_texture(const SpriteTexture& t);
// Cuts a raster of the whole sprite to a radial fill of STEP degrees from the top.
void cut_radial(SpriteRaster& ras, int step, bool clockwise);

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    std::shared_ptr<const VectorSprite> sprite;
    Type type = Type::Simple;
    FillMethod fill_method = FillMethod::Horizontal;
    float fill_amount = 1;
    bool fill_origin_end = false;  // fill from the right (horizontal) or the top (vertical)
    bool fill_clockwise = true;    // radial
    bool preserve_aspect = false;

    // Sets the sprite by resource path ("Sprites/Coin" or "Coin"); false (and a logged error) when the
    // sprite is missing or broken, in which case the image keeps its sprite.
    bool set_sprite(std::string_view path);

    void draw(UiBatch& batch, const DrawParams& p) const override;
    // The texture draw() uses at P; nullopt when it draws none (no sprite, or a radial fill of nothing).
    std::optional<SpriteTexture> sprite_texture(const DrawParams& p) const;

    // {"type": "Image", "sprite": "Sprites/Coin", "color": "#ffffff", "imageType": "simple"|"sliced"|
    //  "filled", "fillMethod": "horizontal"|"vertical"|"radial", "fillAmount": 1, "fillOrigin": "start"|
    //  "end", "clockwise": true, "preserveAspect": false, "raycastTarget": true}
    void load(const nlohmann::json& j, LoadContext& ctx);

private:
    // Where the sprite draws inside P's rectangle (fitted when it keeps its aspect).
    Rect drawn_rect(const DrawParams& p) const;
};

}  // namespace eng
