// Shaping, layout and rasterising of labels with the system fonts the game ships against.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/text/text_cache.h"
#include "engine/ui/text/text_render.h"

namespace eng {
namespace {

// Sends strings through layout_text and render_text with real fonts and checks glyph ids,
// positions, line breaks, ink bounds and pixel coverage. The fixture's tests share a single
// FontSet, built before the first of them and deleted after the last, so a test must not change
// its fonts. The TextFonts tests build their own sets from chosen paths and swap the log sink to
// count or silence warnings; they put the old sink back before they end. Many expectations are
// ranges or tolerances, because exact advances and heights depend on the font files.
class TextTest : public ::testing::Test {
protected:
    // Googletest makes a new fixture object for each test, so the set has to be static to outlive
    // one test and load its fonts once.
    static void SetUpTestSuite() { fonts_ = new FontSet(); }
    static void TearDownTestSuite() {
        delete fonts_;
        fonts_ = nullptr;
    }
    static FontSet& fonts() { return *fonts_; }

    // Only size and alignment are set here; the other fields keep TextStyle's defaults, and tests
    // that need bold, outline or best fit set them on the returned copy.
    static TextStyle style(float size, HAlign h = HAlign::Left, VAlign v = VAlign::Top) {
        TextStyle s;
        s.size_px = size;
        s.h_align = h;
        s.v_align = v;
        return s;
    }
    // The threshold of 64 out of 255 leaves out faint antialiased edges, so the count follows the
    // solid area of the letters.
    static int covered(const AlphaBitmap& b) {
        return int(std::count_if(b.pixels.begin(), b.pixels.end(), [](uint8_t p) { return p > 64; }));
    }
    // The glyph drawing the character at BYTE of the source text.
    static const PlacedGlyph* glyph_at_byte(const TextLayout& l, uint32_t byte) {
        // Clusters are byte offsets into the UTF-8 source, not character indices. The first match
        // in glyph order wins.
        for (const auto& g : l.glyphs)
            if (g.cluster == byte) return &g;
        // A byte has no glyph of its own when shaping merged its character into a neighbour, so
        // callers must handle null.
        return nullptr;
    }

    static FontSet* fonts_;
};
FontSet* TextTest::fonts_ = nullptr;

// Latin, Cyrillic, Arabic, Chinese and Japanese go through the same call with no script hint, so
// the font for each label must be found from the text itself.
TEST_F(TextTest, EveryScriptDrawsRealGlyphs) {
    const char* labels[] = {"Play again", "Играть снова", "العب مرة أخرى", "再玩一次", "もう一度プレイ"};
    for (const char* label : labels) {
        SCOPED_TRACE(label);
        TextImage image = render_text(fonts(), label, style(32), TextBox{400, 60});
        ASSERT_FALSE(image.layout.glyphs.empty());
        // Glyph 0 is the font format's "missing glyph" box. It would still leave ink, so the
        // coverage check below could not tell it from a real letter.
        for (const auto& g : image.layout.glyphs)
            EXPECT_NE(g.glyph_id, 0u) << "missing glyph at byte " << g.cluster;
        EXPECT_EQ(image.fill.width, 400);
        EXPECT_EQ(image.fill.height, 60);
        // Catches glyphs that were found and placed but never drawn into the bitmap.
        EXPECT_GT(covered(image.fill), 100);
        // Nothing clipped at the top or bottom of a one-line box.
        EXPECT_GE(image.ink.y0, 0);
        EXPECT_LE(image.ink.y1, 60);
    }
}

TEST_F(TextTest, ArabicLettersJoinAndRunRightToLeft) {
    // Shaped alone each letter takes its isolated form; in a word the joining forms differ.
    const std::string word = "سلام";
    TextLayout joined = layout_text(fonts(), word, style(32), TextBox{});
    std::vector<uint32_t> isolated;
    // Each of these Arabic letters takes two bytes in UTF-8, so the offsets 0, 2, 4 and 6 cut the
    // eight-byte word into its four letters.
    for (size_t i = 0; i < word.size(); i += 2) {
        TextLayout one = layout_text(fonts(), word.substr(i, 2), style(32), TextBox{});
        ASSERT_EQ(one.glyphs.size(), 1u);
        isolated.push_back(one.glyphs[0].glyph_id);
    }
    std::vector<uint32_t> joined_logical;
    for (size_t i = 0; i < word.size(); i += 2) {
        // Lam and alef may fuse into one glyph that carries the lam's cluster, leaving byte 4
        // without a glyph. The list is then shorter, which still counts as different from the
        // isolated forms.
        const PlacedGlyph* g = glyph_at_byte(joined, uint32_t(i));
        if (g) joined_logical.push_back(g->glyph_id);
    }
    EXPECT_NE(joined_logical, isolated);

    // The first letter is the rightmost one.
    ASSERT_EQ(joined.lines.size(), 1u);
    EXPECT_TRUE(joined.lines[0].rtl);
    const PlacedGlyph* first = glyph_at_byte(joined, 0);
    ASSERT_NE(first, nullptr);
    // The comparison allows equality because the loop also meets the first letter itself.
    for (const auto& g : joined.glyphs) EXPECT_LE(g.x, first->x);
}

TEST_F(TextTest, NumbersAndLatinInsideArabicKeepTheirOrder) {
    // "level 25 Cabinet" in an Arabic sentence: the words read right to left, "25" and "OK" left to right.
    const std::string text = "المستوى 25 OK";
    TextLayout l = layout_text(fonts(), text, style(32), TextBox{});
    const PlacedGlyph* arabic = glyph_at_byte(l, 0);
    // find returns a byte offset, the same unit as a cluster: seven two-byte letters and a space
    // put the "2" at byte 15 and the "5" at 16.
    const PlacedGlyph* two = glyph_at_byte(l, uint32_t(text.find('2')));
    const PlacedGlyph* five = glyph_at_byte(l, uint32_t(text.find('5')));
    const PlacedGlyph* o = glyph_at_byte(l, uint32_t(text.find('O')));
    const PlacedGlyph* k = glyph_at_byte(l, uint32_t(text.find('K')));
    // All five pointers are dereferenced below, so the test has to stop here if one is null.
    ASSERT_TRUE(arabic && two && five && o && k);
    EXPECT_LT(two->x, five->x);
    EXPECT_LT(o->x, k->x);
    EXPECT_LT(k->x, two->x);  // later logical text sits further left
    EXPECT_LT(five->x, arabic->x);
}

// The line count is a range where it depends on the font's letter widths, and min equals max where
// the text alone fixes it.
struct WrapCase {
    const char* text;
    int width;
    size_t min_lines, max_lines;
};

TEST_F(TextTest, WrapsToTheBoxWidthAndHonoursNewlines) {
    // Twelve ideographs at 32 px each fit three to a 100 px line (96 px), which gives four lines.
    // "one\n\ntwo\n" also gives four: "one", an empty line, "two" and the empty line after the
    // last newline.
    const WrapCase cases[] = {
        {"Collect three of a kind to clear the box", 160, 3, 6},
        {"one\ntwo", 1000, 2, 2},
        {"one\n\ntwo\n", 1000, 4, 4},                       // empty lines keep their height
        {"Unbelievablylongwordwithoutspaces", 120, 3, 10},  // no space: breaks between letters
        {"开始游戏开始游戏开始游戏", 100, 4, 4},            // any two ideographs
        {"Нажмите, чтобы продолжить игру", 150, 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A box height of 0 does not cut lines off; the cases expect up to ten.
        TextLayout l = layout_text(fonts(), c.text, style(32), TextBox{c.width, 0});
        EXPECT_GE(l.lines.size(), c.min_lines);
        EXPECT_LE(l.lines.size(), c.max_lines);
        // The 0.01 absorbs float rounding when advances are summed.
        for (const auto& line : l.lines) EXPECT_LE(line.width, float(c.width) + 0.01f);
        // Strictly growing baselines prove that empty lines take up height instead of collapsing
        // onto the line before.
        for (size_t i = 1; i < l.lines.size(); ++i) EXPECT_GT(l.lines[i].baseline, l.lines[i - 1].baseline);
    }

    TextStyle no_wrap = style(32);
    no_wrap.wrap = false;
    EXPECT_EQ(layout_text(fonts(), "Collect three of a kind", no_wrap, TextBox{100, 0}).lines.size(), 1u);
}

TEST_F(TextTest, JapaneseLinesNeverStartWithClosingMarks) {
    // Three ideographs per line would leave "。" or "、" at a line start.
    const std::string text = "今日は、良い天気です。明日も晴れ。";
    // Three 32 px characters fill 96 of the 100 px, so plain filling would put "今日は" on the first
    // line and "、" at the start of the second. The break has to move earlier, since the width
    // check rules out letting the mark overhang.
    TextLayout l = layout_text(fonts(), text, style(32), TextBox{100, 0});
    ASSERT_GT(l.lines.size(), 2u);
    for (const auto& line : l.lines) {
        // begin is a byte offset and each character in this text is three bytes long, so three
        // bytes give the line's first character.
        const std::string start = text.substr(line.begin, 3);
        EXPECT_NE(start, "。");
        EXPECT_NE(start, "、");
        EXPECT_LE(line.width, 100.01f);
    }
}

TEST_F(TextTest, AlignmentPlacesTheInkInTheBox) {
    const TextBox box{300, 120};
    struct Case {
        HAlign h;
        VAlign v;
    };
    // Six of the nine combinations are enough to bring in each horizontal and each vertical value
    // at least once.
    const Case cases[] = {{HAlign::Left, VAlign::Top},     {HAlign::Center, VAlign::Middle},
                          {HAlign::Right, VAlign::Bottom}, {HAlign::Right, VAlign::Top},
                          {HAlign::Left, VAlign::Bottom},  {HAlign::Center, VAlign::Top}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "h " << int(c.h) << " v " << int(c.v));
        TextImage img = render_text(fonts(), "Level 12", style(36, c.h, c.v), box);
        ASSERT_FALSE(img.ink.empty());
        const float ink_mid_x = (img.ink.x0 + img.ink.x1) / 2.0f;
        const TextLine& line = img.layout.lines[0];
        // Horizontal checks use the ink, with a few pixels of slack for the blank side bearings
        // that a font leaves around its letters.
        switch (c.h) {
            case HAlign::Left:
                EXPECT_LE(img.ink.x0, 5);
                break;
            case HAlign::Center:
                EXPECT_NEAR(ink_mid_x, box.width / 2.0f, 3);
                break;
            case HAlign::Right:
                EXPECT_GE(img.ink.x1, box.width - 5);
                break;
        }
        // Vertical checks use the line box rather than the ink: "Level 12" has nothing below the
        // baseline, so its ink is not centred in the line.
        switch (c.v) {
            case VAlign::Top:
                EXPECT_NEAR(line.top, 0, 1);
                break;
            case VAlign::Middle:
                EXPECT_NEAR(line.top + line.height / 2, box.height / 2.0f, 1);
                break;
            case VAlign::Bottom:
                EXPECT_NEAR(line.top + line.height, box.height, 1);
                break;
        }
        EXPECT_GE(img.ink.y0, 0);
        EXPECT_LE(img.ink.y1, box.height);
    }
}

TEST_F(TextTest, BestFitShrinksALongGermanLabelIntoItsBox) {
    const std::string label = "Einstellungen speichern und zum Hauptmenü zurückkehren";
    const TextBox box{260, 80};
    TextStyle s = style(40);
    s.best_fit = true;
    s.min_size_px = 10;
    TextImage img = render_text(fonts(), label, s, box);
    EXPECT_TRUE(img.layout.fits);
    // A size below 40 proves that the text was really shrunk and did not fit from the start.
    EXPECT_LT(img.layout.size_px, 40);
    EXPECT_GE(img.layout.size_px, 10);
    EXPECT_GE(img.ink.x0, 0);
    EXPECT_LE(img.ink.x1, box.width);
    EXPECT_LE(img.ink.y1, box.height);
    // The largest size that fits: one pixel more does not.
    TextStyle bigger = style(img.layout.size_px + 1);
    // bigger leaves best fit off, so the layout keeps the given size and reports that it overflows
    // instead of shrinking again.
    EXPECT_FALSE(layout_text(fonts(), label, bigger, box).fits);

    // A label that fits keeps its size; one that cannot fit stops at the minimum.
    EXPECT_EQ(render_text(fonts(), "OK", s, box).layout.size_px, 40);
    TextLayout tiny = layout_text(fonts(), label, s, TextBox{30, 10});
    EXPECT_FALSE(tiny.fits);
    EXPECT_EQ(tiny.size_px, 10);
}

TEST_F(TextTest, BoldAndOutlineWidenTheInk) {
    for (const char* label : {"Shop", "商店"}) {  // the CJK font has no bold face: emboldened outlines
        SCOPED_TRACE(label);
        TextStyle regular = style(40), bold = style(40);
        bold.bold = true;
        const int regular_ink = covered(render_text(fonts(), label, regular, TextBox{200, 60}).fill);
        // Multiplying before dividing matters in integer arithmetic: 1000 * 11 / 10 asks for more
        // than 1100 pixels, while 11 / 10 alone would be 1.
        EXPECT_GT(covered(render_text(fonts(), label, bold, TextBox{200, 60}).fill), regular_ink * 11 / 10);

        TextStyle outlined = style(40);
        outlined.outline_px = 3;
        // Tight crops the image to its ink, which is why the bitmap width must equal the ink width
        // below.
        TextImage img = render_text(fonts(), label, outlined, TextBox{}, ImageSize::Tight);
        // The pixel loop uses one index for both bitmaps, so their sizes must match before it
        // runs.
        ASSERT_EQ(img.outline.width, img.fill.width);
        ASSERT_EQ(img.outline.height, img.fill.height);
        EXPECT_EQ(img.fill.width, img.ink.width());
        EXPECT_GT(covered(img.outline), covered(img.fill) * 13 / 10);
        // The outline lies under the whole fill, so the fill never pokes out of it.
        for (size_t i = 0; i < img.fill.pixels.size(); ++i) {
            // Only the solid core of the fill is compared; its soft edge pixels carry partial
            // coverage that says little about the outline.
            if (img.fill.pixels[i] > 200) {
                ASSERT_GT(img.outline.pixels[i], 200) << "pixel " << i;
            }
        }
        // The margin for the stroke is kept inside an unbounded box.
        EXPECT_GE(img.ink.x0, 0);
        EXPECT_GE(img.ink.y0, 0);
        EXPECT_LE(img.ink.x1, img.layout.box.width);
    }
}

TEST_F(TextTest, OddInputStillGivesASaneImage) {
    struct Case {
        const char* name;
        std::string text;
        float size;
        TextBox box;
        bool ink;
    };
    // The broken string is built with an explicit length of 6: G, o, C3, 28, FF and "!". C3 opens
    // a two-byte sequence that 28 does not continue, and FF is never valid in UTF-8, yet the sound
    // letters must still be drawn.
    const Case cases[] = {
        {"empty text", "", 30, {100, 40}, false},
        {"only spaces and newlines", "  \n \n", 30, {100, 40}, false},
        {"broken UTF-8", std::string("Go\xC3\x28\xFF!", 6), 30, {100, 40}, true},
        {"zero size", "Play", 0, {100, 40}, true},
        {"NaN size", "Play", std::numeric_limits<float>::quiet_NaN(), {100, 40}, true},
        {"negative box", "Play", 30, {-5, -5}, true},
        {"box narrower than a letter", "Play", 30, {3, 200}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextStyle s = style(c.size);
        TextImage img = render_text(fonts(), c.text, s, c.box);
        EXPECT_EQ(size_t(img.fill.width) * img.fill.height, img.fill.pixels.size());
        // Zero and NaN sizes must both end up as at least 1; a NaN carried through would fail this
        // comparison.
        EXPECT_GE(img.layout.size_px, 1);
        EXPECT_EQ(!img.ink.empty(), c.ink);
        // Line ends stay byte offsets into the caller's text even when it held invalid bytes.
        for (const auto& line : img.layout.lines) EXPECT_LE(line.end, c.text.size());
    }
}

TEST_F(TextTest, CacheRendersEachLabelOnce) {
    // The second argument is the capacity, so a third distinct entry pushes one out.
    TextCache cache(fonts(), 2);
    auto a = cache.get("Gold", style(30), TextBox{100, 40});
    EXPECT_EQ(cache.get("Gold", style(30), TextBox{100, 40}), a);
    EXPECT_EQ(cache.renders(), 1u);
    // The alignment is part of the key, though the letters are the same; this is the second
    // render.
    EXPECT_NE(cache.get("Gold", style(30, HAlign::Right), TextBox{100, 40}), a);
    EXPECT_NE(cache.get("Gold", style(30), TextBox{120, 40}), a);  // evicts the oldest
    EXPECT_EQ(cache.size(), 2u);
    // The first entry was evicted by the third, so asking for it again is a miss: renders go 1, 2,
    // 3 and now 4.
    cache.get("Gold", style(30), TextBox{100, 40});
    EXPECT_EQ(cache.renders(), 4u);
}

TEST(TextFonts, MissingFontWarnsOnceAndFallsBack) {
    std::vector<std::string> warnings;
    LogSink old = set_log_sink([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Warning) warnings.emplace_back(text);
    });
    const std::string missing = "/nonexistent/fonts/Missing-Regular.ttf";
    // One list of paths per role, indexed by the role's value. Roles not filled in below have no
    // files.
    std::vector<std::vector<std::filesystem::path>> files(font_role_count);
    files[int(FontRole::Latin)] = {missing};
    files[int(FontRole::Cjk)] = FontSet::default_files(FontRole::Cjk);
    FontSet fonts(files);
    TextImage img = render_text(fonts, "Play", TextStyle{}, TextBox{200, 50});
    fonts.set_fonts(FontRole::Arabic, {});  // rebuilding retries the file without a second warning
    render_text(fonts, "Play", TextStyle{}, TextBox{200, 50});
    // The sink refers to the local vector, so it is replaced before the assertions, one of which
    // can return early.
    set_log_sink(old);

    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(missing), std::string::npos);
    EXPECT_FALSE(img.ink.empty());  // drawn with the fallback font's Latin glyphs
}

// The browser replaces every role with its own files before the first label: the desktop paths of the
// defaults are never opened, so a clean start logs nothing.
TEST(TextFonts, FilesSetBeforeFirstUseReplaceTheDefaultsUnprobed) {
    std::vector<std::string> warnings;
    LogSink old = set_log_sink([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Warning) warnings.emplace_back(text);
    });
    // Each role starts with a path that does not exist, so opening even one of them would show up
    // as a warning.
    std::vector<std::vector<std::filesystem::path>> missing(font_role_count, {"/nonexistent/desktop.ttf"});
    FontSet fonts(missing);
    // The roles are replaced one after another before anything is drawn, with files for Latin
    // alone.
    for (int r = 0; r < font_role_count; ++r)
        fonts.set_fonts(FontRole(r), r == int(FontRole::Latin) ? FontSet::default_files(FontRole::Latin)
                                                               : std::vector<std::filesystem::path>{});
    TextImage img = render_text(fonts, "Play", TextStyle{}, TextBox{200, 50});
    set_log_sink(old);
    EXPECT_EQ(warnings, std::vector<std::string>{});
    EXPECT_FALSE(img.ink.empty());
}

TEST(TextFonts, NoFontAtAllGivesABlankBitmap) {
    LogSink old = set_log_sink([](LogLevel, std::string_view) {});
    FontSet fonts(std::vector<std::vector<std::filesystem::path>>(font_role_count, {"/nonexistent/x.ttf"}));
    EXPECT_TRUE(fonts.empty());
    set_log_sink(old);
    // Best fit and outline are switched on so that the size search and the stroke also run without
    // font metrics, for both image sizes.
    for (ImageSize size : {ImageSize::Box, ImageSize::Tight}) {
        TextStyle s;
        s.best_fit = true;
        s.outline_px = 2;
        TextImage img = render_text(fonts, "Play", s, TextBox{100, 40}, size);
        EXPECT_TRUE(img.ink.empty());
        EXPECT_TRUE(img.layout.glyphs.empty());
        // Counting zeros against the full area proves each pixel blank, and it also holds for an
        // image of zero size.
        EXPECT_EQ(std::count(img.fill.pixels.begin(), img.fill.pixels.end(), 0),
                  img.fill.width * img.fill.height);
    }
}

}  // namespace
}  // namespace eng
