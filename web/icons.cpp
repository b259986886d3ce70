// The page's home-screen icons, drawn when the page is built from the game's own sprites by the
// interface's rasteriser, so they match the game and need no picture files in the source tree.
//
//   web_icons LAYOUT.json ASSETS_DIR OUT_DIR          (built for Node: node web_icons.js …)
//
// LAYOUT (web/icon.json) names a background (an inline sprite in the sprite format), a full-bleed
// background for the maskable icons, the layers (a sprite and its box in fractions of the icon,
// top-left origin) and the files to write. A maskable icon keeps its layers inside the central 80%, the
// part every launcher's mask shows.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/resources.h"
#include "engine/platform/gl_context.h"
#include "engine/ui/vector_sprite.h"

namespace {

using nlohmann::json;

struct Canvas {
    int size;
    std::vector<float> rgba;  // premultiplied, rows top-down
};

// Paints RASTER (straight alpha, rows bottom-up) over the canvas with its top-left corner at X, Y.
void paint(Canvas& c, const eng::SpriteRaster& r, int x0, int y0) {
    for (int y = 0; y < r.height; ++y) {
        const int cy = y0 + y;
        if (cy < 0 || cy >= c.size) continue;
        for (int x = 0; x < r.width; ++x) {
            const int cx = x0 + x;
            if (cx < 0 || cx >= c.size) continue;
            const uint8_t* s = &r.pixels[(size_t(r.height - 1 - y) * r.width + x) * 4];
            float* d = &c.rgba[(size_t(cy) * c.size + cx) * 4];
            const float a = s[3] / 255.0f;
            for (int k = 0; k < 3; ++k) d[k] = s[k] / 255.0f * a + d[k] * (1 - a);
            d[3] = a + d[3] * (1 - a);
        }
    }
}

eng::VectorSprite sprite_of(const json& j, const std::string& where) {
    if (j.is_string()) return *eng::load_sprite(j.get<std::string>());
    return eng::parse_sprite(j, where);
}

void draw_icon(const json& layout, const json& out, const std::string& dir) {
    const int size = out.at("size").get<int>();
    const bool maskable = out.value("maskable", false);
    Canvas c{size, std::vector<float>(size_t(size) * size * 4, 0.0f)};
    const json& bg = layout.at(maskable ? "maskableBackground" : "background");
    paint(c, eng::rasterize_sprite(sprite_of(bg, "icon.json background"), size, size), 0, 0);
    const float inset = maskable ? 0.1f : 0.0f, scale = maskable ? 0.8f : 1.0f;
    for (const json& layer : layout.at("layers")) {
        const eng::VectorSprite sp = sprite_of(layer.at("sprite"), "icon.json layer");
        const std::vector<float> box = layer.at("box").get<std::vector<float>>();
        const int x = int(std::lround((inset + box.at(0) * scale) * size));
        const int y = int(std::lround((inset + box.at(1) * scale) * size));
        const int w = std::max(1, int(std::lround(box.at(2) * scale * size)));
        const int h = std::max(1, int(std::lround(box.at(3) * scale * size)));
        paint(c, eng::rasterize_sprite(sp, w, h), x, y);
    }
    std::vector<uint8_t> px(c.rgba.size());
    for (size_t i = 0; i < c.rgba.size(); i += 4) {
        const float a = c.rgba[i + 3];
        for (int k = 0; k < 3; ++k)
            px[i + k] = uint8_t(std::lround(std::min(1.0f, a > 0 ? c.rgba[i + k] / a : 0.0f) * 255));
        px[i + 3] = uint8_t(std::lround(a * 255));
    }
    const std::string path = dir + "/" + out.at("file").get<std::string>();
    std::string error;
    if (!eng::write_png(path, size, size, px.data(), false, &error)) throw std::runtime_error(error);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: web_icons LAYOUT.json ASSETS_DIR OUT_DIR\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1]);
        if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
        const json layout = json::parse(in);
        eng::Resources::set_root(argv[2]);
        for (const json& out : layout.at("icons")) draw_icon(layout, out, argv[3]);
    } catch (const std::exception& e) {
        std::cerr << "web_icons: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
