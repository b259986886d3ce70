/*
 * Turns an image element into textured quads. draw() fits the rectangle with drawn_rect(), asks
 * sprite_texture() which raster suits the drawn size, and fetches it by key from the batch's
 * textures, with make_sprite_texture() supplying the pixels. Nine-slicing and straight fills are
 * done with quads and texture coordinates, while a radial fill is cut into the raster's alpha, so
 * its angle and direction belong to the key. draw() repeats the tests of sprite_texture(), and the
 * two must stay in step for quads and raster to match.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/template.h"
#include "engine/core/log.h"
#include "engine/ui/ui.h"

namespace eng {
namespace {

// Raster sizes come in steps of 2^(1/4) so that a sprite is re-rasterised only when its drawn size
// changes by more than about 19 %, and never scaled up.
int size_bucket(float px) {
    if (px <= 8) return 8;
    // Rounds up to a quarter power of two: 100 px has log2 6.64, goes to 6.75 and gives 108 px.
    // The 1e-3 keeps an exact step such as 64 from slipping to the next one through float error.
    const float e = std::ceil(std::log2(px) * 4 - 1e-3f) / 4;
    return std::min(2048, int(std::ceil(std::exp2(e) - 1e-3f)));
}
float scale_bucket(float s) {
    // log2 needs a positive number, so zero and negative scales get a fixed small step.
    if (s <= 0) return 1.0f / 16;
    return std::exp2(std::ceil(std::log2(s) * 4 - 1e-3f) / 4);
}

std::string fmt(float v) {
    return std::to_string(int(std::lround(v * 1000)));
}

}  // namespace

bool Image::set_sprite(std::string_view path) {
    auto s = find_sprite(path);
    if (!s) return false;
    sprite = std::move(s);
    return true;
}

void cut_radial(SpriteRaster& ras, int step, bool clockwise) {
    // Keep the part within the swept angle (from the top), with a one-pixel soft edge.
    const float limit = float(step) / 360.0f * 2 * kPi;
    for (int y = 0; y < ras.height; ++y)
        for (int x = 0; x < ras.width; ++x) {
            const float dx = x + 0.5f - ras.width * 0.5f, dy = y + 0.5f - ras.height * 0.5f;  // y up
            // With dx as the first argument, zero is at the top and angles grow clockwise;
            // negating dx mirrors that for the other direction.
            float a = std::atan2(clockwise ? dx : -dx, dy);
            if (a < 0) a += 2 * kPi;
            // The angle left before the cut times the radius approximates the distance to the cut
            // in pixels. At 90 degrees, a pixel 10.5 right and 0.5 above the centre gets about 0.5
            // and stays whole; the one 0.5 below gets about -0.5 and loses its alpha.
            const float dist = (limit - a) * std::max(1.0f, std::hypot(dx, dy));
            const float k = std::clamp(dist + 0.5f, 0.0f, 1.0f);
            uint8_t& al = ras.pixels[(size_t(y) * ras.width + x) * 4 + 3];
            al = uint8_t(std::lround(al * k));
        }
}

SpriteRaster make_sprite_texture(const SpriteTexture& t) {
    SpriteRaster ras = rasterize_sprite(*t.sprite, t.width, t.height);
    if (t.radial_step > 0) cut_radial(ras, t.radial_step, t.clockwise);
    return ras;
}

Rect Image::drawn_rect(const DrawParams& p) const {
    Rect r = p.rect;
    if (sprite && preserve_aspect && type != Type::Sliced) {
        // A 100x50 sprite has aspect 2, so in a 300x100 rectangle it becomes 200x100, moved 50 to
        // the right.
        const float a = sprite->size.x / sprite->size.y;
        if (r.w / r.h > a) {
            const float w = r.h * a;
            r.x += (r.w - w) * 0.5f;
            r.w = w;
        } else {
            const float h = r.w / a;
            r.y += (r.h - h) * 0.5f;
            r.h = h;
        }
    }
    return r;
}

std::optional<SpriteTexture> Image::sprite_texture(const DrawParams& p) const {
    if (!sprite) return std::nullopt;
    SpriteTexture t;
    t.sprite = sprite;
    const VectorSprite& sp = *sprite;
    if (type == Type::Sliced && sp.sliced()) {
        // The raster follows the scale and not the rectangle, so panels of different sizes share
        // one texture. A 40x40 sprite at a combined scale of 1.5 steps up to 1.682, giving 67x67
        // and the key suffix "@s1682".
        const float s = scale_bucket(p.scale * sp.raster_scale);
        t.width = std::max(1, int(std::lround(sp.size.x * s)));
        t.height = std::max(1, int(std::lround(sp.size.y * s)));
        t.key = sp.name + "@s" + fmt(s);
        return t;
    }
    const Rect r = drawn_rect(p);
    // Width and height are stepped separately, so the raster's aspect can differ a little from the
    // rectangle's; drawing it across the whole quad evens that out.
    t.width = size_bucket(r.w * sp.raster_scale);
    t.height = size_bucket(r.h * sp.raster_scale);
    t.key = sp.name + "@" + std::to_string(t.width) + "x" + std::to_string(t.height);
    if (type == Type::Filled && fill_method == FillMethod::Radial360) {
        // Whole degrees limit how many textures an animated fill can create: 0.25 gives 90 and the
        // suffix "r90c" when clockwise.
        t.radial_step = int(std::lround(clamp01(fill_amount) * 360));
        // Step 0 means an uncut sprite to make_sprite_texture(), so an empty fill has to stop here
        // or it would show whole.
        if (t.radial_step == 0) return std::nullopt;  // nothing to draw
        t.clockwise = fill_clockwise;
        t.key += "r" + std::to_string(t.radial_step) + (t.clockwise ? "c" : "a");
    }
    return t;
}

void Image::draw(UiBatch& b, const DrawParams& p) const {
    const Rect r = drawn_rect(p);
    if (!sprite || !b.textures) {
        b.add(p, r, color);
        return;
    }
    const std::optional<SpriteTexture> st = sprite_texture(p);
    if (!st) return;  // a radial fill of nothing
    const TextureId tex = b.textures->get(st->key, [&](int& w, int& h, TextureFormat& f, auto& px) {
        SpriteRaster ras = make_sprite_texture(*st);
        w = ras.width, h = ras.height, f = TextureFormat::Rgba8, px = std::move(ras.pixels);
    });
    const VectorSprite& sp = *st->sprite;

    // A Sliced image whose sprite is not sliced() skips this and ends as the single quad at the
    // bottom.
    if (type == Type::Sliced && sp.sliced()) {
        // Screen sizes of the insets (l, t, r, b), shrunk together when the rectangle is too small.
        vec4 bd = sp.border * p.scale;
        // Each axis shrinks on its own: insets of 20 and 20 in a width of 30 get the factor 0.75,
        // so 15 each and a centre of no width.
        const float fx = bd.x + bd.z > r.w ? r.w / (bd.x + bd.z) : 1,
                    fy = bd.y + bd.w > r.h ? r.h / (bd.y + bd.w) : 1;
        bd.x *= fx, bd.z *= fx, bd.y *= fy, bd.w *= fy;
        const float xs[4] = {r.x, r.x + bd.x, r.x + r.w - bd.z, r.x + r.w};
        // y points up, so the bottom inset (w) comes first and the top one (y) second.
        const float ys[4] = {r.y, r.y + bd.w, r.y + r.h - bd.y, r.y + r.h};
        // Taken from the unshrunk border, so corners in a tight rectangle are squeezed and not
        // cropped.
        const float us[4] = {0, sp.border.x / sp.size.x, 1 - sp.border.z / sp.size.x, 1};
        const float vs[4] = {0, sp.border.w / sp.size.y, 1 - sp.border.y / sp.size.y, 1};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                b.add(p, {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, color, tex,
                      {us[i], vs[j], us[i + 1], vs[j + 1]});
        return;
    }
    if (type == Type::Filled && fill_method != FillMethod::Radial360) {
        // Quad and texture range are cut by the same fraction, which crops the sprite without
        // squeezing it. At 0.25 a 200-wide image draws 50 units with u from 0 to 0.25, or from the
        // end, 150 further right with u from 0.75 to 1.
        const float t = clamp01(fill_amount);
        if (fill_method == FillMethod::Horizontal) {
            const float w = r.w * t;
            if (!fill_origin_end)
                b.add(p, {r.x, r.y, w, r.h}, color, tex, {0, 0, t, 1});
            else
                b.add(p, {r.x + r.w - w, r.y, w, r.h}, color, tex, {1 - t, 0, 1, 1});
        } else {
            const float h = r.h * t;
            if (!fill_origin_end)
                b.add(p, {r.x, r.y, r.w, h}, color, tex, {0, 0, 1, t});
            else
                b.add(p, {r.x, r.y + r.h - h, r.w, h}, color, tex, {0, 1 - t, 1, 1});
        }
        return;
    }
    b.add(p, r, color, tex);
}

void Image::load(const nlohmann::json& j, LoadContext& ctx) {
    std::string path;
    ctx.read(j, "sprite", path);
    if (!path.empty()) {
        try {
            // Assigned only after the load succeeds, so an exception leaves the previous sprite in
            // place.
            sprite = load_sprite(path);
        } catch (const SpriteError& e) {
            ctx.fail(std::string("field 'sprite': ") + e.what());
        }
    }
    ctx.read(j, "color", color);
    std::string t = "simple";
    ctx.read(j, "imageType", t);
    if (t == "simple")
        type = Type::Simple;
    else if (t == "sliced")
        type = Type::Sliced;
    else if (t == "filled")
        type = Type::Filled;
    else
        ctx.fail("field 'imageType': expected \"simple\", \"sliced\" or \"filled\", got \"" + t + "\"");
    std::string m = "horizontal";
    ctx.read(j, "fillMethod", m);
    if (m == "horizontal")
        fill_method = FillMethod::Horizontal;
    else if (m == "vertical")
        fill_method = FillMethod::Vertical;
    else if (m == "radial")
        fill_method = FillMethod::Radial360;
    else
        ctx.fail("field 'fillMethod': expected \"horizontal\", \"vertical\" or \"radial\", got \"" + m +
                 "\"");
    ctx.read(j, "fillAmount", fill_amount);
    std::string origin = "start";
    ctx.read(j, "fillOrigin", origin);
    if (origin != "start" && origin != "end") ctx.fail("field 'fillOrigin': expected \"start\" or \"end\"");
    fill_origin_end = origin == "end";
    ctx.read(j, "clockwise", fill_clockwise);
    ctx.read(j, "preserveAspect", preserve_aspect);
    ctx.read(j, "raycastTarget", raycast_target);
}

}  // namespace eng
