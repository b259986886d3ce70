#pragma once
// Rasterising a laid-out label to 8-bit coverage bitmaps.
//
// The fill bitmap is what the interface renderer uploads as an alpha texture and tints with the label's
// colour. With an outline width the outline bitmap holds each glyph widened by FreeType's stroker (fill
// plus border, same size and origin as the fill), drawn first in the outline colour with the fill on top.
// Glyphs are drawn unhinted at their fractional pen positions; overlapping coverage (joined Arabic letters,
// marks) keeps the larger value rather than adding up.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/ui/text/font_set.h"
#include "engine/ui/text/text_layout.h"

namespace eng {

struct AlphaBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // row-major, top row first, width * height bytes

    bool empty() const { return width == 0 || height == 0; }
    uint8_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Inclusive-exclusive pixel rectangle in box coordinates (origin top-left, y down).
struct InkBounds {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
};

struct TextImage {
    AlphaBitmap fill;
    AlphaBitmap outline;  // empty unless the style has an outline width
    int origin_x = 0;     // the bitmap's top-left corner in box coordinates (non-zero for tight images)
    int origin_y = 0;
    InkBounds ink;      // every covered pixel, outline included, in box coordinates (may pass the box)
    TextLayout layout;  // lines and glyph positions, in box coordinates
};

enum class ImageSize {
    Box,    // the layout's box; ink outside it is clipped
    Tight,  // just the ink bounds
};

TextImage render_layout(FontSet& fonts, TextLayout layout, ImageSize size = ImageSize::Box);
// layout_text then render_layout.
TextImage render_text(FontSet& fonts, std::string_view text, const TextStyle& style, TextBox box,
                      ImageSize size = ImageSize::Box);

}  // namespace eng
