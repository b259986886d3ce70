#pragma once
// Sprites written as text: vector shapes in a small JSON format, rasterised on the CPU with anti-aliasing
// at the size they are drawn.
//
//   {
//     "size": [128, 128],            design units; origin top-left, y down (as in drawing programs)
//     "border": [l, t, r, b],        optional 9-slice insets in design units (rounded panels)
//     "rasterScale": 0.5,            optional, in (0, 1]: rasterise at this fraction of the drawn size
//                                    and let the GPU scale it up (big soft backdrops; default 1)
//     "shapes": [                    painted in order
//       {"type": "rect", "rect": [x, y, w, h], "radius": 12, "fill": "#ffd23f"},
//       {"type": "circle", "center": [64, 64], "radius": 40, "stroke": "#7a4a00", "strokeWidth": 6},
//       {"type": "ellipse", "center": [64, 64], "radii": [40, 30]},
//       {"type": "polygon", "points": [[x, y], ...]},
//       {"type": "star", "center": [64, 64], "points": 5, "outer": 50, "inner": 22, "rotation": 0},
//       {"type": "ring", "center": [64, 64], "outer": 50, "inner": 36},
//       {"type": "arc", "center": [64, 64], "radius": 40, "width": 12, "from": 30, "to": 300},
//       {"type": "path", "d": "M 10 10 L 50 10 Q 60 30 50 50 C 40 60 20 60 10 50 Z"}
//     ]
//   }
//
// Every shape takes "fill" (a colour; omit for none), "gradient" ({"from": [x, y], "to": [x, y],
// "colors": [c0, c1]}: linear, replaces the fill colour), "stroke" and "strokeWidth" (centred on the
// outline, round joins), "opacity", "fillRule" ("nonzero" or "evenodd"), "rotate" (degrees, clockwise on
// screen) about "pivot" (default the sprite centre), and "repeat": N copies turned by 360/N about the pivot
// (gear teeth, snowflake arms). Angles of arcs are degrees clockwise from +x. Path commands are absolute:
// M, L, H, V, Q, C, Z. Colours are "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in 0..1.
//
// Coverage comes from eight sub-scanlines per pixel with exact horizontal coverage; overlapping contours
// of one shape fill by their rule, strokes as the union of their pieces.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/math.h"

namespace eng {

struct SpriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct SpriteContour {
    std::vector<vec2> points;  // design units
    bool closed = true;
};

struct SpriteShape {
    std::vector<SpriteContour> contours;
    bool has_fill = false;
    vec4 fill{1};
    bool has_gradient = false;
    vec2 gradient_from{0}, gradient_to{0};
    vec4 gradient_colors[2]{vec4(1), vec4(1)};
    bool has_stroke = false;
    vec4 stroke{0, 0, 0, 1};
    float stroke_width = 0;
    float opacity = 1;
    bool even_odd = false;
};

struct VectorSprite {
    std::string name;  // resource path, "Sprites/Coin"
    vec2 size{0};      // design units
    vec4 border{0};    // l, t, r, b insets (design units)
    // Fraction of the drawn size the sprite is rasterised at. Full-screen gradients and soft shapes lose
    // nothing visible at a half or less and cost a quarter or less to rasterise; crisp art keeps 1.
    float raster_scale = 1;
    std::vector<SpriteShape> shapes;

    bool sliced() const { return border != vec4(0); }
};

// Straight-alpha RGBA8 pixels, rows bottom-up (the renderer's order).
struct SpriteRaster {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    // Alpha at pixel x, y counted from the top-left (for tests).
    uint8_t alpha_at_top_left(int x, int y) const {
        return pixels[(size_t(height - 1 - y) * width + x) * 4 + 3];
    }
};

// Parses a sprite. Errors (SpriteError) name SOURCE and the shape index and field.
VectorSprite parse_sprite(const nlohmann::json& j, const std::string& source);
// Rasterises the whole sprite scaled to WIDTH×HEIGHT pixels.
SpriteRaster rasterize_sprite(const VectorSprite& sprite, int width, int height);

// Rasterises a sprite a few rows at a time, so that a big one can be spread over several frames; the
// finished raster has the same bytes as rasterize_sprite's (which runs one to the end). Work is counted
// in units of about a texel's simplest step (edges looked at, texels spanned, painted and converted), so
// a budget of work bounds the time of a step on any sprite. The sprite must outlive the rasteriser.
class SpriteRasterizer {
public:
    SpriteRasterizer(const VectorSprite& sprite, int width, int height);
    ~SpriteRasterizer();
    SpriteRasterizer(SpriteRasterizer&&) noexcept;
    SpriteRasterizer& operator=(SpriteRasterizer&&) noexcept;

    // Rasterises rows until the work done reaches BUDGET (at least one row; a row's work is the most it
    // goes beyond). Returns the work done.
    size_t step(size_t budget);
    bool done() const { return next_row_ >= raster_.height; }
    size_t work_done() const { return done_work_; }
    // The finished raster (call once done).
    SpriteRaster take();

    struct Pass;

private:
    size_t paint_row(int y);

    SpriteRaster raster_;
    vec2 scale_{1};
    std::vector<Pass> passes_;
    std::vector<vec4> window_;  // painted rows y-1, y, y+1 of the row being converted (row r at r % 3)
    std::vector<float> cov_, row_;
    std::vector<std::pair<float, int>> xs_;
    int next_row_ = 0;  // next row to convert
    int painted_ = 0;   // rows painted so far
    size_t done_work_ = 0;
};

// Sprites by resource path ("Sprites/Coin", or just "Coin"), parsed once. Throws SpriteError naming the
// file when it is missing or broken.
std::shared_ptr<const VectorSprite> load_sprite(std::string_view path);
// As load_sprite, but logs the error and returns null.
std::shared_ptr<const VectorSprite> find_sprite(std::string_view path);
// Keeps SPRITE as the one at resource path PATH ("Sprites/Coin") unless one is cached: for a caller that
// has parsed the file already (the game's start-up check reads every sprite), so that loading does not
// parse it again.
void keep_parsed_sprite(std::string_view path, VectorSprite sprite);
void clear_sprite_cache();

}  // namespace eng
