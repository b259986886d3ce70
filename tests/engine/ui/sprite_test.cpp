// Vector sprites: parse errors that name the place, anti-aliased coverage, fill rules, the shipped set,
// rasterising in steps, and the warm-up that rasterises a hidden panel's sprites over frames.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <tuple>

#include <nlohmann/json.hpp>

#include "engine/assets/resources.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/text/text_cache.h"
#include "engine/ui/ui.h"
#include "engine/ui/vector_sprite.h"
#include "ui_fixture.h"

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
    // Sizes below, at and above the sprite's own 100 units, to show that the shape is rasterised
    // afresh at each size.
    for (int size : {32, 100, 257}) {
        const SpriteRaster r = rasterize_sprite(s, size, size);
        ASSERT_EQ(r.width, size);
        double area = 0;
        int partial = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const int a = r.alpha_at_top_left(x, y);
                // Partly covered pixels add their fraction, so the sum approximates the true area.
                // At size 100 the radius is 40 and the expected area about 5027, with 2 % allowed
                // either way.
                area += a / 255.0;
                partial += a > 0 && a < 255;
            }
        const double expected = 3.14159265 * (0.4 * size) * (0.4 * size);
        EXPECT_NEAR(area / expected, 1.0, 0.02) << size;
        // The circle's outline is 2π × 0.4 × size, about 2.5 × size pixels long, so more than size
        // pixels must be partly covered. A hard-edged raster would have none.
        EXPECT_GT(partial, size) << "edge pixels should be partly covered at " << size;
        EXPECT_EQ(r.alpha_at_top_left(size / 2, size / 2), 255);
        EXPECT_EQ(r.alpha_at_top_left(1, 1), 0);
    }
}

// Pixel (32, 32) is the centre of both holes. Pixel (10, 32) is about 22 from the centre, between
// the ring's radii 15 and 30, and also between the squares' left edges at 4 and 20. Both squares
// run in the same direction, so a nonzero rule would fill the middle; only even-odd leaves it
// empty.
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
        // The loader takes a name relative to the resource root and without the extension, hence
        // the stem.
        const auto sp = load_sprite("Sprites/" + f.path().stem().string());
        const SpriteRaster r = rasterize_sprite(*sp, 48, 48);
        int opaque = 0;
        // Pixels are four bytes each with alpha last, so the walk starts at 3 and steps by 4.
        for (size_t i = 3; i < r.pixels.size(); i += 4) opaque += r.pixels[i] > 128;
        EXPECT_GT(opaque, 20) << f.path();
        ++count;
    }
    // Without a minimum, a directory holding no sprites would pass, as the loop would check
    // nothing.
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
    TextureId create_texture(int w, int h, TextureFormat f, const uint8_t* px) override {
        const TextureId id = TextureId(textures.size() + 1);
        const size_t bytes = size_t(w) * h * (f == TextureFormat::Alpha8 ? 1 : 4);
        textures[id] = {w, h, std::vector<uint8_t>(px, px + bytes)};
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
    // A copy rather than a reference, so the old root is still known after set_root.
    const std::filesystem::path saved = Resources::root();
    // The process id keeps test processes running at the same time out of each other's directory.
    const auto root = std::filesystem::temp_directory_path() / ("cs_sprite_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Sprites");
    // 1e400 is beyond the largest double, about 1.8e308, so the JSON library itself refuses it;
    // the loader has to turn that into a SpriteError. The temporary stream closes at the end of
    // the statement, so the file is complete before it is loaded.
    std::ofstream(root / "Sprites" / "Huge.json") << R"({"size": [1e400, 8], "shapes": []})";
    Resources::set_root(root);
    EXPECT_THROW(load_sprite("Sprites/Huge"), SpriteError);
    // For the same file, find_sprite answers null where load_sprite throws.
    EXPECT_EQ(find_sprite("Sprites/Huge"), nullptr);
    // The checks above are EXPECT, not ASSERT, so a failed one still reaches this restore and the
    // root does not leak into later tests.
    Resources::set_root(saved);
    std::filesystem::remove_all(root);
}

TEST(Sprite, RasterisedInStepsItIsTheSameBytes) {
    // Steps of one row, of a few rows and of rows that end mid-sprite, on shipped sprites with gradients,
    // strokes, soft edges and transparent margins (whose texels take their neighbours' colour).
    for (const char* name : {"Sprites/MainCabinet", "Sprites/MainHills", "Sprites/Panel", "Sprites/Star"}) {
        const auto sprite = load_sprite(name);
        const SpriteRaster whole = rasterize_sprite(*sprite, 97, 61);
        for (size_t budget : {size_t(1), size_t(5'000), size_t(60'000)}) {
            SCOPED_TRACE(std::string(name) + " in steps of " + std::to_string(budget));
            SpriteRasterizer r(*sprite, 97, 61);
            int steps = 0;
            while (!r.done()) r.step(budget), ++steps;
            EXPECT_GT(steps, 1);
            EXPECT_EQ(r.take().pixels, whole.pixels);
        }
    }
    // A clear texel takes the colour of the painted ones around it, across the rows of a step: the row
    // above a red band is clear red, the rows further up clear black.
    const VectorSprite band = parse_sprite(
        json::parse(
            R"({"size": [8, 8], "shapes": [{"type": "rect", "rect": [0, 4, 8, 4], "fill": "#ff0000"}]})"),
        "band.json");
    for (size_t budget : {size_t(1), std::numeric_limits<size_t>::max()}) {
        SpriteRasterizer r(band, 8, 8);
        while (!r.done()) r.step(budget);
        const SpriteRaster ras = r.take();
        auto texel = [&](int y) {
            return &ras.pixels[size_t(7 - y) * 8 * 4 + 4 * 3];
        };  // x 3, y from the top
        EXPECT_EQ(std::vector<int>(texel(3), texel(3) + 4), (std::vector<int>{255, 0, 0, 0})) << budget;
        EXPECT_EQ(std::vector<int>(texel(2), texel(2) + 4), (std::vector<int>{0, 0, 0, 0})) << budget;
        EXPECT_EQ(texel(4)[3], 255) << budget;
    }
}

// A hidden panel of shipped sprites drawn the four ways an image draws (whole, sliced, filled, radial);
// the label test adds labels.
class SpriteWarmup : public test::UiFixture {
protected:
    using Texture = std::tuple<int, int, std::vector<uint8_t>>;

    void SetUp() override {
        UiFixture::SetUp();
        panel_ = node(canvas_, "Panel", {0, 0}, {0, 0}, vec2(0), vec2(1));
        image("Showcase", "Sprites/MainCabinet", {0, 300}, {280, 237});
        image("Chest", "Sprites/Panel", {-200, -200}, {210, 230})->type = Image::Type::Sliced;
        Image* fill = image("Fill", "Sprites/ProgressFill", {0, -500}, {300, 40});
        fill->type = Image::Type::Filled;
        fill->fill_amount = 0.4f;
        Image* clock = image("Clock", "Sprites/Star", {200, -200}, {120, 120});
        clock->type = Image::Type::Filled;
        clock->fill_method = Image::FillMethod::Radial360;
        clock->fill_amount = 0.3f;
        image("Hidden", "Sprites/Coin", {0, 0}, {100, 100})->game_object()->set_active(false);
    }
    void TearDown() override {
        ui::release_renderer();
        UiFixture::TearDown();
    }
    Image* image(const char* name, const char* sprite, vec2 pos, vec2 size) {
        Image* im = node(panel_, name, pos, size)->add_component<Image>();
        EXPECT_TRUE(im->set_sprite(sprite));
        return im;
    }
    static std::vector<Texture> made(const TextureKeeper& r) {
        std::vector<Texture> out;
        for (const auto& [id, t] : r.textures) out.emplace_back(t.width, t.height, t.pixels);
        std::sort(out.begin(), out.end());
        return out;
    }
    // The textures the panel draws with when shown and nothing was warmed.
    std::vector<Texture> on_demand() {
        TextureKeeper first;
        panel_->set_active(true);
        frame();
        ui::draw(first);
        ui::release_renderer();
        panel_->set_active(false);
        frame();
        return made(first);
    }
    // The most work one row of the panel's textures takes (a step goes beyond its budget by one row).
    size_t costliest_row() {
        size_t most = 0;
        for (const ui::Element& e : ui::walk_as_shown(panel_))
            if (auto* im = dynamic_cast<const Image*>(e.graphic))
                if (auto t = im->sprite_texture(e.draw)) {
                    SpriteRasterizer r(*t->sprite, t->width, t->height);
                    while (!r.done()) most = std::max(most, r.step(1));
                }
        return most;
    }

    Text* label(const char* name, const char* text, vec2 pos, vec2 size, float font_size) {
        Text* t = node(panel_, name, pos, size)->add_component<Text>();
        t->set_text(text);
        t->font_size = font_size;
        return t;
    }

    GameObject* panel_ = nullptr;
    TextureKeeper r;  // the renderer the test draws with (released in TearDown while it lives)
};

TEST_F(SpriteWarmup, AHiddenPanelIsRasterisedWithinTheBudgetIntoTheSameTextures) {
    panel_->set_active(false);
    frame();
    const std::vector<Texture> expected = on_demand();
    ASSERT_EQ(expected.size(), 4u);  // the hidden child draws nothing
    const size_t budget = 200'000, row = costliest_row();

    ui::set_warm_budget(budget);
    ui::warm(panel_);
    int frames = 0;
    do {
        frame();
        ui::draw(r);
        ++frames;
        EXPECT_LE(ui::warm_status().last_frame_work, budget + row) << "frame " << frames;
    } while (ui::warm_status().pending > 0 && frames < 1000);
    EXPECT_GT(frames, 4) << "the work is spread over frames";
    EXPECT_EQ(ui::warm_status().requests, 1u);
    EXPECT_EQ(made(r), expected) << "warmed while hidden";
    // Kept while the panel waits (longer than unused textures are), and drawn as they are once shown.
    for (int i = 0; i < 200; ++i) frame(), ui::draw(r);
    panel_->set_active(true);
    frame();
    ui::draw(r);
    EXPECT_EQ(made(r), expected) << "nothing more was made when the panel showed";
    EXPECT_EQ(ui::warm_status().requests, 0u);
}

TEST_F(SpriteWarmup, APanelShownBeforeItIsWarmMakesTheRestOnDemand) {
    panel_->set_active(false);
    frame();
    const std::vector<Texture> expected = on_demand();
    ui::set_warm_budget(200'000);
    ui::warm(panel_);
    frame();
    ui::draw(r);
    frame();
    ui::draw(r);
    ASSERT_GT(ui::warm_status().pending, 0u);
    panel_->set_active(true);
    frame();
    ui::draw(r);
    EXPECT_EQ(made(r), expected);
    EXPECT_EQ(ui::warm_status().pending, 0u) << "the unfinished work is dropped";
}

TEST_F(SpriteWarmup, AHiddenPanelsLabelsAreMadeWithinTheBudgetIntoTheSameTextures) {
    label("Title", "Cabinet Sort", {0, 700}, {800, 160}, 96)->bold = true;
    Text* outlined = label("Level", "Level 12", {0, 550}, {500, 100}, 64);
    outlined->outline_width = 4;
    label("Tip", "Sort the goods by kind: three alike on a shelf clear it.\nHolzstühle, 木の棚", {0, -700},
          {900, 300}, 40);
    label("Twin", "Level 12", {0, -400}, {500, 100}, 64)->outline_width = 4;  // the same look as "Level"
    label("Empty", "", {0, -300}, {100, 100}, 40);
    panel_->set_active(false);
    frame();
    const std::vector<Texture> expected = on_demand();
    ASSERT_EQ(expected.size(), 4u + 4u);  // four sprites; the title, the tip, "Level 12" and its outline
    ui::text_cache().clear();
    const size_t renders = ui::text_cache().renders();

    const size_t budget = 200'000;
    ui::set_warm_budget(budget);
    ui::warm(panel_);
    int frames = 0;
    size_t most = 0;
    do {
        frame();
        ui::draw(r);
        ++frames;
        most = std::max(most, ui::warm_status().last_frame_work);
    } while (ui::warm_status().pending > 0 && frames < 1000);
    EXPECT_EQ(made(r), expected) << "the same textures, labels' included";
    EXPECT_EQ(ui::text_cache().renders() - renders, 3u) << "each label's look rendered once";
    EXPECT_GT(most, 0u);
    // Once shown nothing is shaped or rasterised.
    panel_->set_active(true);
    frame();
    ui::draw(r);
    EXPECT_EQ(made(r), expected);
    EXPECT_EQ(ui::text_cache().renders() - renders, 3u) << "nothing rendered when the panel showed";
}

TEST_F(SpriteWarmup, LabelsAreMadeOnePieceOfWorkAtATime) {
    // With the smallest budget a frame makes at most one label (after the sprites, a row a frame); a
    // label whose text changes while the panel waits is made again.
    panel_->set_active(false);
    frame();
    Text* a = label("A", "One", {0, 700}, {400, 100}, 48);
    label("B", "Two", {0, 600}, {400, 100}, 48);
    label("C", "Three", {0, 500}, {400, 100}, 48);
    ui::set_warm_budget(1);
    ui::warm(panel_);
    ui::text_cache().clear();
    const size_t start = ui::text_cache().renders();
    auto frames_until_warm = [&] {
        int frames = 0;
        do {
            frame();
            ui::draw(r);
            ++frames;
            EXPECT_LE(ui::text_cache().renders() - start, size_t(frames)) << "one label per frame at most";
        } while (ui::warm_status().pending > 0 && frames < 100000);
        return frames;
    };
    frames_until_warm();
    EXPECT_EQ(ui::text_cache().renders() - start, 3u);
    a->set_text("Uno");
    frame();
    ui::draw(r);
    EXPECT_EQ(ui::text_cache().renders() - start, 4u) << "the changed label is made again behind the panel";
    EXPECT_EQ(ui::warm_status().pending, 0u);
}

}  // namespace
}  // namespace eng
