#pragma once
// Shaping and line layout of a label inside a box.
//
// The text (UTF-8) is split into paragraphs at "\n". Per paragraph FriBiDi resolves the base direction
// (from the first strong character) and the embedding levels; the characters are then cut into runs of
// one level, one script and one font (the first font of the chain with the glyph; spaces, punctuation and
// combining marks stay with the font before them so a run is not broken mid-word) and each run is shaped
// by HarfBuzz in logical order with its script and direction. Lines break at spaces, or between two
// ideographs or kana (not before closing or after opening punctuation); a word wider than the box breaks
// between characters. Each line's runs are put in visual order by the bidi reordering rule.
//
// Coordinates are pixels with the origin at the box's top-left corner and y down, as bitmap rows are
// stored. Alignment is absolute: Left means the left edge in every language.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/text/font_set.h"

namespace eng {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
    float size_px = 32;         // em size in pixels
    bool bold = false;          // the bold chain (emboldened where a script has no bold font)
    float line_spacing = 1.0f;  // multiplier of the font's line height
    HAlign h_align = HAlign::Left;
    VAlign v_align = VAlign::Top;
    bool wrap = true;       // break lines to the box width (a box width of 0 never wraps)
    bool best_fit = false;  // shrink to the largest whole pixel size that fits the box...
    float min_size_px = 8;  // ...but not below this
    float outline_px = 0;   // stroke width of the outline; the layout keeps this margin inside the box
    std::string language;   // BCP 47 tag for shaping ("ja", "zh-Hant", "tr"); empty = none
};

// The box a label sits in, in whole pixels. 0 = unbounded in that direction (the text's own size).
struct TextBox {
    int width = 0;
    int height = 0;
    bool operator==(const TextBox&) const = default;
};

struct PlacedGlyph {
    uint32_t glyph_id = 0;  // in the face of chain slot `font`
    int font = 0;           // index into FontSet::chain(bold)
    float x = 0;            // pen position of the glyph origin (left side bearing not included)
    float y = 0;            // baseline
    uint32_t cluster = 0;   // byte offset of the first character it draws, in the source text
};

struct TextLine {
    uint32_t begin = 0, end = 0;  // byte range in the source text, trailing spaces and "\n" excluded
    uint32_t glyph_begin = 0, glyph_end = 0;  // its glyphs in TextLayout::glyphs, left to right
    float x = 0;                              // left edge of the line's advance box
    float width = 0;                          // advance width
    float top = 0;                            // top of the line box
    float baseline = 0;
    float height = 0;  // line box height including line spacing
    bool rtl = false;  // base direction of its paragraph
};

struct TextLayout {
    float size_px = 0;  // the size laid out (after best fit)
    bool bold = false;
    float outline_px = 0;
    TextBox box;  // the box given, or the text's own size where the box was 0
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;
    float content_width = 0;   // widest line
    float content_height = 0;  // sum of the line heights
    bool fits = true;          // content (plus outline margin) within the box
};

// Lays TEXT out in BOX. Never fails: with no fonts the layout has no glyphs and no lines.
TextLayout layout_text(FontSet& fonts, std::string_view text, const TextStyle& style, TextBox box);

}  // namespace eng
