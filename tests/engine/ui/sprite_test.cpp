// Vector sprites: parse errors that name the place, anti-aliased coverage, fill rules, and the shipped set.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/assets/resources.h"
#include "engine/ui/vector_sprite.h"

namespace eng {
namespace {

using nlohmann::json;

// Sprite descriptions in JSON are parsed into a VectorSprite, rasterised at a chosen pixel size
// and judged by the alpha of the result; bad descriptions must end in a SpriteError. No fixture is
// used, and the tests are independent except for the resource root, which the last one replaces
// and puts back. This first test runs a table of faulty documents and looks for a telling part of
// the message in each error.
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
    // Each document has to be well-formed JSON, because json::parse runs inside the same try and
    // its own exception type is not caught here. A case that throws nothing records a failure and
    // the loop goes on to the next.
    for (const Case& c : cases) {
        try {
            parse_sprite(json::parse(c.doc), "x.json");
            ADD_FAILURE() << "no error for " << c.doc;
        } catch (const SpriteError& e) {
            // A substring match, so a row pins just the part that matters; the first row also
            // checks that the name passed in is reported.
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

}  // namespace
}  // namespace eng
