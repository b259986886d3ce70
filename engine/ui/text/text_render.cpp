/*
 * Each placed glyph becomes its own small FreeType bitmap, once plain and, when the label has an
 * outline width, once more through a stroker. The trimmed ink of those bitmaps grows image.ink as
 * they are made. The target bitmaps are sized and filled after the glyph loop, because a tight
 * image takes its size and origin from the finished ink bounds. Positions stay in box coordinates
 * until blit subtracts the image origin.
 */
#include "engine/ui/text/text_render.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// One glyph's coverage, positioned in box coordinates.
struct GlyphBitmap {
    int left = 0, top = 0;  // top-left pixel
    int width = 0, rows = 0, pitch = 0;
    std::vector<uint8_t> data;
};

// Returns false when the glyph has no outline or a FreeType step fails; out is written after the
// last step that can fail. From FT_Get_Glyph on, g belongs to this function, so each later exit
// has to release it.
bool rasterise(const FontSlot& slot, const PlacedGlyph& glyph, float size_px, FT_Stroker stroker,
               GlyphBitmap& out) {
    if (FT_Load_Glyph(slot.face, glyph.glyph_id, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot gs = slot.face->glyph;
    if (gs->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    // Emboldening changes the outline in the face's slot, so it must come before FT_Get_Glyph
    // copies that outline. Strength is in 1/64 pixel.
    if (slot.synthetic_bold) {
        const FT_Pos strength = FT_Pos(std::lround(synthetic_bold_px(size_px) * 64));
        FT_Outline_Embolden(&gs->outline, strength);  // grows right and up; the left edge stays
    }
    FT_Glyph g = nullptr;
    if (FT_Get_Glyph(gs, &g) != 0) return false;
    // The whole-pixel part of the pen goes into left and top, while the fraction shifts the
    // outline before rendering. FreeType's y points up, hence the minus: a pen at (10.25, 20.5)
    // gives a delta of (16, -32).
    const float fx = std::floor(glyph.x), fy = std::floor(glyph.y);
    FT_Vector delta{FT_Pos(std::lround((glyph.x - fx) * 64)), FT_Pos(-std::lround((glyph.y - fy) * 64))};
    FT_Glyph_Transform(g, nullptr, &delta);
    // The flags ask for the outside border and for the source glyph to be replaced on success. On
    // failure the old glyph is still ours to free.
    if (stroker && FT_Glyph_StrokeBorder(&g, stroker, false, true) != 0) {
        FT_Done_Glyph(g);
        return false;
    }
    if (FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, true) != 0) {
        FT_Done_Glyph(g);
        return false;
    }
    const auto* bg = reinterpret_cast<FT_BitmapGlyph>(g);
    const FT_Bitmap& bm = bg->bitmap;
    out.left = int(fx) + bg->left;
    // FreeType's top counts upward from the baseline to the first row: a baseline at 20 with top
    // 12 starts at row 8.
    out.top = int(fy) - bg->top;
    out.width = int(bm.width);
    out.rows = int(bm.rows);
    out.data.resize(size_t(out.width) * size_t(out.rows));
    for (int y = 0; y < out.rows; ++y)
        std::copy_n(bm.buffer + ptrdiff_t(y) * bm.pitch, out.width,
                    out.data.begin() + ptrdiff_t(y) * out.width);
    FT_Done_Glyph(g);
    return true;
}

// A glyph with no covered pixel leaves ink unchanged.
void include(InkBounds& ink, const GlyphBitmap& g) {
    // Trim blank border rows and columns so the bounds are the true ink.
    int x0 = g.width, x1 = -1, y0 = g.rows, y1 = -1;
    for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.data[size_t(y) * g.width + x]) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) return;
    // The far sides are exclusive, so columns 2 to 5 of a bitmap at left 10 become 12 to 16.
    InkBounds b{g.left + x0, g.top + y0, g.left + x1 + 1, g.top + y1 + 1};
    // The first ink replaces the default bounds; merging with them would drag the rectangle to the
    // box origin.
    if (ink.empty()) {
        ink = b;
    } else {
        ink = {std::min(ink.x0, b.x0), std::min(ink.y0, b.y0), std::max(ink.x1, b.x1),
               std::max(ink.y1, b.y1)};
    }
}

void blit(AlphaBitmap& target, int origin_x, int origin_y, const GlyphBitmap& g) {
    for (int y = 0; y < g.rows; ++y) {
        const int ty = g.top + y - origin_y;
        if (ty < 0 || ty >= target.height) continue;
        for (int x = 0; x < g.width; ++x) {
            const int tx = g.left + x - origin_x;
            if (tx < 0 || tx >= target.width) continue;
            uint8_t& p = target.pixels[size_t(ty) * target.width + tx];
            p = std::max(p, g.data[size_t(y) * g.width + x]);
        }
    }
}

}  // namespace

TextImage render_layout(FontSet& fonts, TextLayout layout, ImageSize size) {
    TextImage image;
    image.layout = std::move(layout);
    const TextLayout& lay = image.layout;
    const auto& chain = fonts.chain(lay.bold);

    std::vector<GlyphBitmap> fill, outline;
    FT_Stroker stroker = nullptr;
    if (!chain.empty()) {
        // FT_Load_Glyph scales by the face's current size, so this must precede the glyph loop.
        fonts.set_size(lay.size_px);
        if (lay.outline_px > 0) {
            FT_Stroker_New(fonts.library(), &stroker);
            FT_Stroker_Set(stroker, FT_Fixed(std::lround(lay.outline_px * 64)), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
        }
        for (const PlacedGlyph& glyph : lay.glyphs) {
            if (glyph.font < 0 || glyph.font >= int(chain.size())) continue;
            GlyphBitmap g;
            if (rasterise(chain[glyph.font], glyph, lay.size_px, nullptr, g)) {
                include(image.ink, g);
                fill.push_back(std::move(g));
            }
            if (stroker && rasterise(chain[glyph.font], glyph, lay.size_px, stroker, g)) {
                include(image.ink, g);
                outline.push_back(std::move(g));
            }
        }
        if (stroker) FT_Stroker_Done(stroker);
    }

    int w = lay.box.width, h = lay.box.height;
    // With no ink the bounds are zero, which gives a 0 by 0 image at the box origin.
    if (size == ImageSize::Tight) {
        image.origin_x = image.ink.x0;
        image.origin_y = image.ink.y0;
        w = image.ink.width();
        h = image.ink.height();
    }
    w = std::max(0, w), h = std::max(0, h);
    image.fill = AlphaBitmap{w, h, std::vector<uint8_t>(size_t(w) * size_t(h), 0)};
    for (const auto& g : fill) blit(image.fill, image.origin_x, image.origin_y, g);
    if (lay.outline_px > 0) {
        image.outline = AlphaBitmap{w, h, std::vector<uint8_t>(size_t(w) * size_t(h), 0)};
        for (const auto& g : outline) blit(image.outline, image.origin_x, image.origin_y, g);
    }
    return image;
}

TextImage render_text(FontSet& fonts, std::string_view text, const TextStyle& style, TextBox box,
                      ImageSize size) {
    return render_layout(fonts, layout_text(fonts, text, style, box), size);
}

}  // namespace eng
