/*
 * Draws a label from an image that the text cache shapes and rasterises. style_at() turns the
 * fields and draw parameters into the style and box that serve as the cache lookup; make() and
 * is_made() both go through it, so they ask for the same image. make() creates what is missing and
 * draw() places the result, while is_made() only looks. Fill and outline are separate alpha
 * textures, tinted when drawn, so a colour change needs no new raster.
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
    // One byte per pixel, so the size carries over; row 0 of the bitmap lands in the last row of
    // the output.
    out.resize(bm.pixels.size());
    for (int y = 0; y < bm.height; ++y)
        std::copy_n(&bm.pixels[size_t(y) * bm.width], bm.width, &out[size_t(bm.height - 1 - y) * bm.width]);
}

// The textures of a label image are keyed by the image they show (the cache keeps one image per look).
std::string texture_key(const TextImage* img, bool outline) {
    // An address identifies an image only while that image is alive, which is why make() passes
    // the shared pointer to textures.get() along with the key.
    char id[40];
    std::snprintf(id, sizeof id, "text:%p%s", static_cast<const void*>(img), outline ? "o" : "");
    return id;
}

}  // namespace

bool Text::style_at(const DrawParams& p, TextStyle& st, TextBox& box) const {
    if (text_.empty() || ui::fonts().empty()) return false;
    // Lengths are scaled to drawn pixels, so 36 at scale 1.5 asks for 54; line_spacing is passed
    // on unscaled.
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
    // Whole pixels and at least 1 each way: 199.6 by 0.3 becomes 200 by 1. Shifts in size too
    // small to change the rounding keep the same box.
    box = {std::max(1, int(std::lround(p.rect.w))), std::max(1, int(std::lround(p.rect.h)))};
    return true;
}

Text::Made Text::make(UiTextures& textures, const DrawParams& p) const {
    Made m;
    TextStyle st;
    TextBox box;
    if (!style_at(p, st, box)) return m;
    TextCache& cache = ui::text_cache();
    // Comparing the cache's render count before and after get() tells whether this call did the
    // costly work.
    const size_t renders = cache.renders();
    m.image = cache.get(text_, st, box);
    m.rendered = cache.renders() != renders;
    const std::shared_ptr<const TextImage>& img = m.image;
    // The image is returned without textures here, so callers have to test fill for emptiness as
    // well as the pointer; draw() does both.
    if (img->fill.empty()) return m;
    auto texture = [&](const AlphaBitmap& bm, bool outline) {
        return textures.get(
            texture_key(img.get(), outline),
            [&](int& w, int& h, TextureFormat& f, auto& px) {
                w = bm.width, h = bm.height, f = TextureFormat::Alpha8;
                flipped(bm, px);
            },
            img);
    };
    if (!img->outline.empty()) m.outline = texture(img->outline, true);
    m.fill = texture(img->fill, false);
    return m;
}

bool Text::is_made(UiTextures& textures, const DrawParams& p) const {
    TextStyle st;
    TextBox box;
    // A label with nothing to draw counts as made, or a caller waiting for it would never finish.
    if (!style_at(p, st, box)) return true;
    const std::shared_ptr<const TextImage> img = ui::text_cache().find(text_, st, box);
    if (!img) return false;
    if (img->fill.empty()) return true;
    // Both touches run before the results are combined; a direct && would skip marking the outline
    // as used when the fill is missing.
    const bool fill = textures.touch(texture_key(img.get(), false));
    const bool outline = img->outline.empty() || textures.touch(texture_key(img.get(), true));
    return fill && outline;
}

void Text::draw(UiBatch& b, const DrawParams& p) const {
    if (!b.textures) return;
    const Made m = make(*b.textures, p);
    if (!m.image || m.image->fill.empty()) return;
    const TextImage& img = *m.image;
    // Whole pixels, so glyphs are not resampled.
    const float left = std::round(p.rect.x), top = std::round(p.rect.y + p.rect.h);
    auto place = [&](const AlphaBitmap& bm) {
        // origin_y counts down from the top while y points up, and a Rect starts at its bottom
        // edge: top 500, origin_y 4 and height 30 give y 466.
        return Rect{left + img.origin_x, top - img.origin_y - bm.height, float(bm.width), float(bm.height)};
    };
    // Added before the fill so the letters lie over it, and multiplied by the text's alpha so both
    // fade together.
    if (!img.outline.empty()) b.add(p, place(img.outline), outline_color * vec4(1, 1, 1, color.w), m.outline);
    b.add(p, place(img.fill), color, m.fill);
}

void Text::load(const nlohmann::json& j, LoadContext& ctx) {
    ctx.read(j, "text", text_);
    ctx.read(j, "fontSize", font_size);
    ctx.read(j, "bold", bold);
    ctx.read(j, "color", color);
    std::string a;
    ctx.read(j, "alignment", a);
    // An empty name leaves both alignments as they are.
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
