/*
 * Draws a label as one or two alpha-only textures tinted by the quad colour, and reads its
 * settings from a template. Drawing converts the style to screen pixels, fetches a laid-out image
 * from the shared text cache, and registers its bitmaps with the batch's texture store under keys
 * made from the image's address. Nothing is drawn without a texture store, text or fonts.
 */
#include "engine/ui/label.h"

#include <cmath>
#include <cstdio>

#include "engine/assets/template.h"
#include "engine/ui/text/text_cache.h"
#include "engine/ui/ui.h"

namespace eng {
namespace {

// Alpha8 rows bottom-up, as the renderer takes them.
void flipped(const AlphaBitmap& bm, std::vector<uint8_t>& out) {
    // Row y lands in row height - 1 - y, so in a bitmap of three rows the first becomes the last.
    // Rows must be tightly packed, width bytes each.
    out.resize(bm.pixels.size());
    for (int y = 0; y < bm.height; ++y)
        std::copy_n(&bm.pixels[size_t(y) * bm.width], bm.width, &out[size_t(bm.height - 1 - y) * bm.width]);
}

}  // namespace

void Text::draw(UiBatch& b, const DrawParams& p) const {
    if (!b.textures || text_.empty()) return;
    FontSet& fonts = ui::fonts();
    if (fonts.empty()) return;
    TextStyle st;
    // Every length in the style is scaled to screen pixels, so a size of 36 at scale 1.5 is laid
    // out at 54 px and glyphs are not stretched afterwards.
    st.size_px = font_size * p.scale;
    st.bold = bold;
    st.line_spacing = line_spacing;
    st.h_align = h_align;
    st.v_align = v_align;
    st.wrap = wrap;
    st.best_fit = best_fit;
    st.min_size_px = min_font_size * p.scale;
    st.outline_px = outline_width * p.scale;
    st.language = language;
    // The box has whole pixels and is never smaller than 1 x 1, even when the rectangle has
    // collapsed.
    const TextBox box{std::max(1, int(std::lround(p.rect.w))), std::max(1, int(std::lround(p.rect.h)))};
    std::shared_ptr<const TextImage> img = ui::text_cache().get(text_, st, box);
    if (img->fill.empty()) return;
    // Whole pixels, so glyphs are not resampled.
    const float left = std::round(p.rect.x), top = std::round(p.rect.y + p.rect.h);
    char id[32];
    // The address identifies the image only while that image is alive, which is why img is handed
    // to the texture store along with each key.
    std::snprintf(id, sizeof id, "text:%p", static_cast<const void*>(img.get()));
    auto place = [&](const AlphaBitmap& bm) {
        // The image's origin is measured downwards from the top-left corner, while quads start at
        // the bottom: with top 500, origin_y 10 and height 40, the quad begins at y 450.
        return Rect{left + img->origin_x, top - img->origin_y - bm.height, float(bm.width), float(bm.height)};
    };
    // Added before the fill so that it lies beneath it. The "o" suffix separates its key from the
    // fill's, as both come from one image.
    if (!img->outline.empty()) {
        const TextureId t = b.textures->get(
            std::string(id) + "o",
            [&](int& w, int& h, TextureFormat& f, auto& px) {
                w = img->outline.width, h = img->outline.height, f = TextureFormat::Alpha8;
                flipped(img->outline, px);
            },
            img);
        // The outline takes the text colour's alpha too, so both fade together.
        b.add(p, place(img->outline), outline_color * vec4(1, 1, 1, color.w), t);
    }
    const TextureId t = b.textures->get(
        id,
        [&](int& w, int& h, TextureFormat& f, auto& px) {
            w = img->fill.width, h = img->fill.height, f = TextureFormat::Alpha8;
            flipped(img->fill, px);
        },
        img);
    b.add(p, place(img->fill), color, t);
}

void Text::load(const nlohmann::json& j, LoadContext& ctx) {
    ctx.read(j, "text", text_);
    ctx.read(j, "fontSize", font_size);
    ctx.read(j, "bold", bold);
    ctx.read(j, "color", color);
    std::string a;
    ctx.read(j, "alignment", a);
    // Without an alignment field both axes keep their current values; a name from the table sets
    // both at once.
    if (!a.empty()) {
        static const std::pair<const char*, std::pair<HAlign, VAlign>> names[] = {
            {"topLeft", {HAlign::Left, VAlign::Top}},        {"top", {HAlign::Center, VAlign::Top}},
            {"topRight", {HAlign::Right, VAlign::Top}},      {"left", {HAlign::Left, VAlign::Middle}},
            {"center", {HAlign::Center, VAlign::Middle}},    {"right", {HAlign::Right, VAlign::Middle}},
            {"bottomLeft", {HAlign::Left, VAlign::Bottom}},  {"bottom", {HAlign::Center, VAlign::Bottom}},
            {"bottomRight", {HAlign::Right, VAlign::Bottom}}};
        bool found = false;
        for (auto& [n, v] : names)
            if (a == n) h_align = v.first, v_align = v.second, found = true;
        if (!found)
            ctx.fail("field 'alignment': unknown alignment \"" + a +
                     "\" (topLeft, top, topRight, left, center, right, bottomLeft, bottom, bottomRight)");
    }
    ctx.read(j, "wrap", wrap);
    ctx.read(j, "bestFit", best_fit);
    ctx.read(j, "minSize", min_font_size);
    ctx.read(j, "lineSpacing", line_spacing);
    ctx.read(j, "outlineColor", outline_color);
    ctx.read(j, "outlineWidth", outline_width);
    ctx.read(j, "language", language);
    ctx.read(j, "raycastTarget", raycast_target);
}

}  // namespace eng
