// Vector sprites: parse errors that name the place, anti-aliased coverage, fill rules, and the shipped set.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/assets/resources.h"
#include "engine/ui/image.h"
#include "engine/ui/ui.h"
#include "engine/ui/vector_sprite.h"

namespace eng {
namespace {

using nlohmann::json;

TEST(Sprite, ParseErrorsNameTheFileShapeAndField) {
    struct Case {
        const char* doc;
        const char* expected;
    } cases[] = {
        {R"({"shapes": []})", "x.json: missing field 'size'"},
        {R"({"size": [8, 8], "shapes": [{"type": "blob", "fill": "#fff"}]})",
         "shapes[0]: unknown shape type 'blob'"},
        {R"({"size": [8, 8], "shapes": [{"type": "circle", "center": [4, 4], "radius": 2}]})",
         "shapes[0]: the shape has neither"},
        {R"({"size": [8, 8], "shapes": [{"type": "circle", "center": [4], "fill": "#fff"}]})",
         "shapes[0]: field 'center': expected [x, y]"},
        {R"({"size": [8, 8], "shapes": [{"type": "rect", "rect": [0, 0, 8, 8], "fill": "#ffffff"}, {"type": "rect", "rect": [0, 0, 8, 8], "fill": "#ggg"}]})",
         "shapes[1]: field 'fill': expected a colour"},
        {R"({"size": [8, 8], "shapes": [{"type": "path", "d": "M 0 0 L 4", "fill": "#fff"}]})",
         "field 'd': path ends in the middle of a command"},
        {R"({"size": [8, 8], "shapes": [{"type": "path", "d": "M 0 0 X 4 4", "fill": "#fff"}]})",
         "unknown path command 'X'"},
        {R"({"size": [8, 8], "border": [5, 0, 5, 0], "shapes": []})",
         "field 'border': the insets are larger"},
        {R"({"size": [8, 8], "rasterScale": 0, "shapes": []})",
         "x.json: field 'rasterScale': expected a number in (0, 1]"},
        {R"({"size": [8, 8], "rasterScale": 1.5, "shapes": []})",
         "field 'rasterScale': expected a number in (0, 1]"},
        {R"({"size": [8, 8], "rasterScale": "half", "shapes": []})",
         "field 'rasterScale': expected a number"},
        // Values of the wrong kind where the reader took them for granted (found by fuzzing).
        {R"({"size": [8, 8], "shapes": [{"type": 60, "fill": "#fff"}]})",
         "shapes[0]: field 'type': expected a text"},
        {R"({"size": [8, 8], "shapes": [{"type": "rect", "rect": [0, 0, 8, 8], "radius": [1, "2", 3, 4]}]})",
         "shapes[0]: field 'radius': expected a number or [tl, tr, br, bl]"},
        {R"({"size": [8, 8], "shapes": [{"type": "star", "center": [4, 4], "outer": 6e40, "fill": "#fff"}]})",
         "shapes[0]: field 'outer': a number out of range"},
        {R"({"size": [8, 8], "shapes": [{"type": "circle", "center": [4, -1e7], "radius": 2, "fill": "#fff"}]})",
         "shapes[0]: field 'center': a number out of range"},
        {R"({"size": [8, 8], "shapes": [{"type": "path", "d": "M 0 0 L 1e30 4 L 0 4 Z", "fill": "#fff"}]})",
         "field 'd': bad number '1e30'"},
    };
    for (const Case& c : cases) {
        try {
            parse_sprite(json::parse(c.doc), "x.json");
            ADD_FAILURE() << "no error for " << c.doc;
        } catch (const SpriteError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(Sprite, CoverageIsAntiAliasedAndScalesWithTheDrawnSize) {
    const VectorSprite s = parse_sprite(
        json::parse(
            R"({"size": [100, 100], "shapes": [{"type": "circle", "center": [50, 50], "radius": 40, "fill": "#ff0000"}]})"),
        "c");
    for (int size : {32, 100, 257}) {
        const SpriteRaster r = rasterize_sprite(s, size, size);
        ASSERT_EQ(r.width, size);
        double area = 0;
        int partial = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const int a = r.alpha_at_top_left(x, y);
                area += a / 255.0;
                partial += a > 0 && a < 255;
            }
        const double expected = 3.14159265 * (0.4 * size) * (0.4 * size);
        EXPECT_NEAR(area / expected, 1.0, 0.02) << size;
        EXPECT_GT(partial, size) << "edge pixels should be partly covered at " << size;
        EXPECT_EQ(r.alpha_at_top_left(size / 2, size / 2), 255);
        EXPECT_EQ(r.alpha_at_top_left(1, 1), 0);
    }
}

TEST(Sprite, RingsAndEvenOddLeaveHoles) {
    const VectorSprite ring = parse_sprite(json::parse(R"({"size": [64, 64], "shapes": [
        {"type": "ring", "center": [32, 32], "outer": 30, "inner": 15, "fill": "#ffffff"}]})"),
                                           "r");
    const VectorSprite squares = parse_sprite(json::parse(R"({"size": [64, 64], "shapes": [
        {"type": "path", "d": "M 4 4 L 60 4 L 60 60 L 4 60 Z M 20 20 L 44 20 L 44 44 L 20 44 Z",
         "fillRule": "evenodd", "fill": "#ffffff"}]})"),
                                              "s");
    for (const VectorSprite* s : {&ring, &squares}) {
        const SpriteRaster r = rasterize_sprite(*s, 64, 64);
        EXPECT_EQ(r.alpha_at_top_left(32, 32), 0) << s->name;
        EXPECT_EQ(r.alpha_at_top_left(10, 32), 255) << s->name;
    }
}

TEST(Sprite, EveryShippedSpriteParsesAndDraws) {
    const auto dir = Resources::root() / "Sprites";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int count = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
        if (f.path().extension() != ".json") continue;
        const auto sp = load_sprite("Sprites/" + f.path().stem().string());
        const SpriteRaster r = rasterize_sprite(*sp, 48, 48);
        int opaque = 0;
        for (size_t i = 3; i < r.pixels.size(); i += 4) opaque += r.pixels[i] > 128;
        EXPECT_GT(opaque, 20) << f.path();
        ++count;
    }
    EXPECT_GE(count, 30);
    EXPECT_THROW(load_sprite("Sprites/NoSuchSprite"), SpriteError);
}

// A renderer that keeps the pixels of the textures it is given and draws nothing.
class TextureKeeper : public Renderer {
public:
    struct Texture {
        int width = 0, height = 0;
        std::vector<uint8_t> pixels;
    };
    std::map<TextureId, Texture> textures;

    MeshId create_mesh(const MeshData&) override { return 0; }
    void destroy_mesh(MeshId) override {}
    TextureId create_texture(int w, int h, TextureFormat, const uint8_t* px) override {
        const TextureId id = TextureId(textures.size() + 1);
        textures[id] = {w, h, std::vector<uint8_t>(px, px + size_t(w) * h * 4)};
        return id;
    }
    void update_texture(TextureId, int, int, int, int, const uint8_t*) override {}
    void destroy_texture(TextureId) override {}
    void begin_frame(int, int, glm::vec4) override {}
    void draw_3d(const RenderCamera&, std::span<const DrawItem>, const DirectionalLight&) override {}
    void draw_2d(std::span<const Quad2D>) override {}
    void end_frame() override {}
    std::vector<uint8_t> read_pixels(int, int, int, int) override { return {}; }
};

// Premultiplied RGBA in 0..1 of a straight-alpha RGBA8 raster at texture coordinates U, V (rows bottom-up),
// filtered linearly with clamped edges as the GPU samples it.
vec4 sample_linear(const TextureKeeper::Texture& t, float u, float v) {
    const float x = u * t.width - 0.5f, y = v * t.height - 0.5f;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    auto texel = [&](int i, int j) {
        i = std::clamp(i, 0, t.width - 1), j = std::clamp(j, 0, t.height - 1);
        const uint8_t* p = &t.pixels[(size_t(j) * t.width + i) * 4];
        return vec4(p[0], p[1], p[2], p[3]) / 255.0f;
    };
    const vec4 c = glm::mix(glm::mix(texel(x0, y0), texel(x0 + 1, y0), fx),
                            glm::mix(texel(x0, y0 + 1), texel(x0 + 1, y0 + 1), fx), fy);
    return {vec3(c) * c.w, c.w};
}

TEST(Sprite, AnImageOfACoarseSpriteGetsASmallerTextureThatDrawsLikeTheFullOne) {
    // The main screen's backdrop on a 1080-pixel-wide screen: each sprite's texture is rasterised at its
    // rasterScale of the drawn size, and scaled up it stays within a small tolerance of the full raster.
    struct Case {
        const char* sprite;
        float height;  // drawn height at 1080 wide
    } cases[] = {{"Sprites/MainSky", 1920}, {"Sprites/MainHills", 1000}, {"Sprites/MainClouds", 720}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprite);
        Image image;
        ASSERT_TRUE(image.set_sprite(c.sprite));
        const float scale = image.sprite->raster_scale;
        EXPECT_LE(scale, 0.5f) << "the backdrop is rasterised at full size";
        TextureKeeper renderer;
        UiTextures textures(renderer);
        UiBatch batch;
        batch.textures = &textures;
        DrawParams p;
        p.rect = {0, 0, 1080, c.height};
        image.draw(batch, p);
        ASSERT_EQ(batch.quads.size(), 1u);
        ASSERT_EQ(renderer.textures.size(), 1u);
        const TextureKeeper::Texture& coarse = renderer.textures.begin()->second;
        // Size steps of 2^(1/4) above the scaled size.
        EXPECT_GE(coarse.width, 1080 * scale);
        EXPECT_LE(coarse.width, 1080 * scale * 1.19f + 1);
        EXPECT_GE(coarse.height, c.height * scale);
        EXPECT_LE(coarse.height, c.height * scale * 1.19f + 1);

        const SpriteRaster full = rasterize_sprite(*image.sprite, 1080, int(c.height));
        double sum = 0;
        int off = 0;  // channels more than 8 levels away
        for (int y = 0; y < full.height; ++y)
            for (int x = 0; x < full.width; ++x) {
                const uint8_t* q = &full.pixels[(size_t(y) * full.width + x) * 4];
                const float a = q[3] / 255.0f;
                const vec4 want{q[0] / 255.0f * a, q[1] / 255.0f * a, q[2] / 255.0f * a, a};
                const vec4 got = sample_linear(coarse, (x + 0.5f) / full.width, (y + 0.5f) / full.height);
                for (int k = 0; k < 4; ++k) {
                    const float d = std::abs(got[k] - want[k]);
                    sum += d;
                    off += d > 8 / 255.0f;
                }
            }
        const double channels = 4.0 * full.width * full.height;
        EXPECT_LT(sum / channels, 1 / 255.0) << "mean difference";
        // Only the anti-aliased edges differ by more (they are a little softer): at most 1.7 % of the
        // channels of these sprites.
        EXPECT_LT(off / channels, 0.025) << "share of channels more than 8 levels off";
    }
}

TEST(Sprite, AFileWithANumberTooLargeIsASpriteError) {
    const std::filesystem::path saved = Resources::root();
    const auto root = std::filesystem::temp_directory_path() / ("cs_sprite_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Sprites");
    std::ofstream(root / "Sprites" / "Huge.json") << R"({"size": [1e400, 8], "shapes": []})";
    Resources::set_root(root);
    EXPECT_THROW(load_sprite("Sprites/Huge"), SpriteError);
    EXPECT_EQ(find_sprite("Sprites/Huge"), nullptr);
    Resources::set_root(saved);
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace eng
