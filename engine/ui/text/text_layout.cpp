#include "engine/ui/text/text_layout.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fribidi.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

namespace {

constexpr float max_size_px = 1024;

// ---- characters -------------------------------------------------------------------------------------

struct Paragraph {
    std::vector<uint32_t> cps;    // code points, no "\n" or "\r"
    std::vector<uint32_t> bytes;  // byte offset of each code point in the source
    uint32_t end_byte = 0;        // byte offset just past the paragraph's last character

    uint32_t byte_at(size_t i) const { return i < bytes.size() ? bytes[i] : end_byte; }
};

// Decodes UTF-8 (malformed bytes become U+FFFD) and splits at "\n"; "\r" is dropped.
std::vector<Paragraph> split_paragraphs(std::string_view text) {
    std::vector<Paragraph> out(1);
    size_t i = 0;
    while (i < text.size()) {
        const uint32_t at = uint32_t(i);
        const unsigned char c = text[i];
        uint32_t cp = 0xFFFD;
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 1) {
            cp = c;
        } else if (len > 1 && i + len <= text.size()) {
            uint32_t v = c & (0x7F >> len);
            bool ok = true;
            for (int k = 1; k < len; ++k) {
                const unsigned char cc = text[i + k];
                ok = ok && (cc & 0xC0) == 0x80;
                v = (v << 6) | (cc & 0x3F);
            }
            const uint32_t min_for_len[5] = {0, 0, 0x80, 0x800, 0x10000};
            if (ok && v >= min_for_len[len] && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF))
                cp = v;
            else
                len = 1;
        } else {
            len = 1;
        }
        i += len;
        if (cp == '\n') {
            out.back().end_byte = at;
            out.emplace_back();
            continue;
        }
        if (cp == '\r') continue;
        out.back().cps.push_back(cp == '\t' ? ' ' : cp);
        out.back().bytes.push_back(at);
    }
    out.back().end_byte = uint32_t(text.size());
    return out;
}

bool is_space(uint32_t cp) {
    return cp == ' ' || cp == 0x3000;
}

// Ideographs, kana, Hangul and full-width forms: a line may break between any two of them.
bool is_cjk(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

// Characters that must not start a line (closing punctuation, small kana, the prolonged sound mark)...
bool no_line_start(uint32_t cp) {
    static const std::u32string chars =
        U"!%),.:;?]}\u00BB\u2019\u201D\u2026\u3001\u3002\u3005\u3009\u300B\u300D\u300F\u3011\u3015\u3017"
        U"\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E\u309D\u309E\u30A1\u30A3\u30A5\u30A7"
        U"\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6\u30FB\u30FC\u30FD\u30FE\uFF01\uFF09\uFF0C\uFF0E"
        U"\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D";
    return chars.find(char32_t(cp)) != std::u32string::npos;
}
// ...and that must not end one (opening punctuation).
bool no_line_end(uint32_t cp) {
    static const std::u32string chars =
        U"([{\u00AB\u2018\u201C\u3008\u300A\u300C\u300E\u3010\u3014\u3016\uFF08\uFF3B\uFF5B";
    return chars.find(char32_t(cp)) != std::u32string::npos;
}

bool can_break_before(const std::vector<uint32_t>& cps, size_t i) {
    const uint32_t prev = cps[i - 1], cur = cps[i];
    if (is_space(cur)) return false;  // breaks come after the spaces
    if (is_space(prev)) return true;
    if (no_line_start(cur) || no_line_end(prev)) return false;
    return is_cjk(prev) || is_cjk(cur);
}

// ---- shaping ----------------------------------------------------------------------------------------

struct ShapedGlyph {
    uint32_t gid;
    uint32_t cluster;  // code point index in the paragraph
    float advance, dx, dy;
    float ink_top, ink_bottom;  // ink extent above and below the baseline
};

struct Run {
    size_t begin, end;                // code point range
    int level;                        // bidi embedding level; odd = right to left
    int font;                         // chain slot
    std::vector<ShapedGlyph> glyphs;  // visual order within the run
};

struct ShapedParagraph {
    std::vector<Run> runs;
    std::vector<float> advance;       // per code point (a cluster's advance sits on its first character)
    std::vector<bool> cluster_start;  // a line may be cut before this code point
    bool rtl = false;
};

bool is_weak_script(hb_script_t s) {
    return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

int pick_font(const std::vector<FontSlot>& chain, uint32_t cp, bool weak, int prev) {
    if (weak && prev >= 0 && FT_Get_Char_Index(chain[prev].face, cp) != 0) return prev;
    for (size_t f = 0; f < chain.size(); ++f)
        if (FT_Get_Char_Index(chain[f].face, cp) != 0) return int(f);
    return prev >= 0 ? prev : 0;  // no font has it: the run's font draws its missing-glyph box
}

ShapedParagraph shape_paragraph(const std::vector<FontSlot>& chain, const Paragraph& para, float size_px,
                                hb_language_t language, hb_buffer_t* buffer) {
    ShapedParagraph out;
    const size_t n = para.cps.size();
    out.advance.assign(n, 0.0f);
    out.cluster_start.assign(n, false);
    if (n == 0) return out;

    // Bidi levels and paragraph direction.
    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    std::vector<FriBidiLevel> levels(n, 0);
    const auto* str = reinterpret_cast<const FriBidiChar*>(para.cps.data());
    fribidi_get_bidi_types(str, FriBidiStrIndex(n), types.data());
    fribidi_get_bracket_types(str, FriBidiStrIndex(n), types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), FriBidiStrIndex(n), &direction,
                                             levels.data()))
        std::fill(levels.begin(), levels.end(), FriBidiLevel(0));
    out.rtl = FRIBIDI_IS_RTL(direction);

    // Scripts: common and inherited characters take the script around them.
    hb_unicode_funcs_t* ufuncs = hb_unicode_funcs_get_default();
    std::vector<hb_script_t> scripts(n);
    std::vector<bool> weak(n);
    hb_script_t last = HB_SCRIPT_INVALID;
    for (size_t i = 0; i < n; ++i) {
        const hb_script_t s = hb_unicode_script(ufuncs, para.cps[i]);
        weak[i] = is_weak_script(s);
        if (!weak[i]) last = s;
        scripts[i] = weak[i] ? last : s;
    }
    hb_script_t first = last == HB_SCRIPT_INVALID ? HB_SCRIPT_COMMON : HB_SCRIPT_INVALID;
    for (size_t i = 0; i < n && first == HB_SCRIPT_INVALID; ++i)
        if (!weak[i]) first = scripts[i];
    for (size_t i = 0; i < n && scripts[i] == HB_SCRIPT_INVALID; ++i) scripts[i] = first;

    // Fonts, then runs of equal level, script and font.
    std::vector<int> fonts(n);
    int prev = -1;
    for (size_t i = 0; i < n; ++i) prev = fonts[i] = pick_font(chain, para.cps[i], weak[i], prev);
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && levels[j] == levels[i] && scripts[j] == scripts[i] && fonts[j] == fonts[i]) ++j;
        out.runs.push_back(Run{i, j, int(levels[i]), fonts[i], {}});
        i = j;
    }

    for (Run& run : out.runs) {
        const FontSlot& slot = chain[run.font];
        hb_buffer_clear_contents(buffer);
        // The whole paragraph goes in as context so joining looks across run edges.
        hb_buffer_add_utf32(buffer, para.cps.data(), int(n), unsigned(run.begin), int(run.end - run.begin));
        hb_buffer_set_direction(buffer, (run.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, scripts[run.begin]);
        hb_buffer_set_language(buffer, language);
        hb_shape(slot.hb, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
        const float extra = slot.synthetic_bold ? synthetic_bold_px(size_px) : 0.0f;
        run.glyphs.reserve(count);
        for (unsigned g = 0; g < count; ++g) {
            float advance = float(pos[g].x_advance) / 64.0f;
            if (advance > 0) advance += extra;
            hb_glyph_extents_t ext{};
            hb_font_get_glyph_extents(slot.hb, info[g].codepoint, &ext);
            const float top = float(ext.y_bearing + pos[g].y_offset) / 64.0f;
            const float bottom = -float(ext.y_bearing + ext.height + pos[g].y_offset) / 64.0f;
            run.glyphs.push_back(ShapedGlyph{info[g].codepoint, info[g].cluster, advance,
                                             float(pos[g].x_offset) / 64.0f, float(pos[g].y_offset) / 64.0f,
                                             top + extra, bottom});
            out.advance[info[g].cluster] += advance;
            out.cluster_start[info[g].cluster] = true;
        }
    }
    return out;
}

// ---- lines ------------------------------------------------------------------------------------------

struct LineRange {
    size_t begin, end;  // code points; end excludes trailing spaces
};

std::vector<LineRange> break_lines(const Paragraph& para, const ShapedParagraph& shaped, float max_width) {
    const auto& cps = para.cps;
    const size_t n = cps.size();
    std::vector<LineRange> lines;
    auto push = [&](size_t b, size_t e) {
        while (e > b && is_space(cps[e - 1])) --e;
        lines.push_back(LineRange{b, e});
    };
    size_t start = 0;
    float width = 0;
    size_t candidate = 0;  // last allowed break after start (0 = none)
    for (size_t i = 0; i < n; ++i) {
        if (i > start && can_break_before(cps, i)) candidate = i;
        const float next = width + shaped.advance[i];
        if (next > max_width + 0.01f && i > start && !is_space(cps[i])) {
            size_t cut = candidate > start ? candidate : i;
            while (cut > start + 1 && !shaped.cluster_start[cut]) --cut;  // never split a cluster
            push(start, cut);
            start = cut;
            while (start < n && is_space(cps[start])) ++start;
            width = 0;
            candidate = 0;
            i = start - 1;  // the loop's ++i resumes at start
            if (start >= n) break;
            continue;
        }
        width = next;
    }
    if (start < n || lines.empty()) push(start, n);
    return lines;
}

// Visual order of a line's pieces (rule L2: reverse runs from the highest level down to the lowest odd one).
void reorder(std::vector<std::pair<int, int>>& pieces /* (run index, level) */) {
    int max_level = 0, min_odd = std::numeric_limits<int>::max();
    for (const auto& p : pieces) {
        max_level = std::max(max_level, p.second);
        if (p.second & 1) min_odd = std::min(min_odd, p.second);
    }
    for (int level = max_level; level >= min_odd && level > 0; --level) {
        for (size_t i = 0; i < pieces.size();) {
            if (pieces[i].second < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < pieces.size() && pieces[j].second >= level) ++j;
            std::reverse(pieces.begin() + i, pieces.begin() + j);
            i = j;
        }
    }
}

TextLayout build(FontSet& fonts, const std::vector<Paragraph>& paragraphs, const TextStyle& style,
                 TextBox box, float size_px, hb_buffer_t* buffer) {
    TextLayout out;
    out.size_px = size_px;
    out.bold = style.bold;
    out.outline_px = std::max(0.0f, style.outline_px);
    out.box = box;
    const auto& chain = fonts.chain(style.bold);
    if (chain.empty()) return out;
    fonts.set_size(size_px);
    const float margin = std::ceil(out.outline_px);
    const float inner_w = box.width > 0 ? std::max(0.0f, float(box.width) - 2 * margin) : 0.0f;
    const float inner_h = box.height > 0 ? std::max(0.0f, float(box.height) - 2 * margin) : 0.0f;
    const float wrap_width = style.wrap && box.width > 0 ? inner_w : std::numeric_limits<float>::infinity();
    const hb_language_t language =
        style.language.empty() ? HB_LANGUAGE_INVALID : hb_language_from_string(style.language.c_str(), -1);
    const float spacing = style.line_spacing > 0 ? style.line_spacing : 1.0f;

    float y = 0;
    for (const Paragraph& para : paragraphs) {
        const ShapedParagraph shaped = shape_paragraph(chain, para, size_px, language, buffer);
        for (const LineRange& range : break_lines(para, shaped, wrap_width)) {
            std::vector<std::pair<int, int>> pieces;
            for (size_t r = 0; r < shaped.runs.size(); ++r) {
                const Run& run = shaped.runs[r];
                if (run.begin < range.end && run.end > range.begin) pieces.emplace_back(int(r), run.level);
            }
            reorder(pieces);
            // The line box: the first font's metrics, so lines keep one rhythm in every language, grown
            // only where a glyph's ink passes them (Arabic marks and descenders) so nothing is clipped.
            // The fallback fonts' own metrics would not do: the Arabic one's line is half again as tall.
            float ascent = chain[0].ascent, descent = chain[0].descent;
            TextLine line;
            line.begin = para.byte_at(range.begin);
            line.end = para.byte_at(range.end);
            line.rtl = shaped.rtl;
            const size_t first_glyph = out.glyphs.size();
            float pen = 0;
            for (const auto& piece : pieces) {
                const Run& run = shaped.runs[piece.first];
                for (const ShapedGlyph& g : run.glyphs) {
                    if (g.cluster < range.begin || g.cluster >= range.end) continue;
                    ascent = std::max(ascent, g.ink_top);
                    descent = std::max(descent, g.ink_bottom);
                    out.glyphs.push_back(
                        PlacedGlyph{g.gid, run.font, pen + g.dx, -g.dy, para.byte_at(g.cluster)});
                    pen += g.advance;
                }
            }
            line.glyph_begin = uint32_t(first_glyph);
            line.glyph_end = uint32_t(out.glyphs.size());
            line.width = pen;
            line.height = (ascent + descent) * spacing;
            line.top = y;
            line.baseline = y + (line.height - (ascent + descent)) / 2 + ascent;
            y += line.height;
            // Glyphs hold line-relative positions until the line is placed below.
            for (size_t g = first_glyph; g < out.glyphs.size(); ++g) out.glyphs[g].y += line.baseline;
            out.lines.push_back(line);
            out.content_width = std::max(out.content_width, line.width);
        }
    }
    out.content_height = y;

    out.fits = (box.width <= 0 || out.content_width <= inner_w + 0.01f) &&
               (box.height <= 0 || out.content_height <= inner_h + 0.01f);
    if (box.width <= 0) out.box.width = int(std::ceil(out.content_width + 2 * margin));
    if (box.height <= 0) out.box.height = int(std::ceil(out.content_height + 2 * margin));
    const float area_w = float(out.box.width) - 2 * margin, area_h = float(out.box.height) - 2 * margin;

    // Placement in the box; whole-pixel line origins and baselines keep stems crisp.
    const float slack_v = area_h - out.content_height;
    const float dy = margin + std::round(style.v_align == VAlign::Top      ? 0.0f
                                         : style.v_align == VAlign::Middle ? slack_v / 2
                                                                           : slack_v);
    for (TextLine& line : out.lines) {
        const float slack_h = area_w - line.width;
        const float dx = margin + std::round(style.h_align == HAlign::Left     ? 0.0f
                                             : style.h_align == HAlign::Center ? slack_h / 2
                                                                               : slack_h);
        const float baseline = std::round(line.baseline + dy);
        const float shift = baseline - line.baseline;
        line.x = dx;
        line.top += shift;
        line.baseline = baseline;
        for (uint32_t g = line.glyph_begin; g < line.glyph_end; ++g) {
            out.glyphs[g].x += dx;
            out.glyphs[g].y += shift;
        }
    }
    return out;
}

}  // namespace

TextLayout layout_text(FontSet& fonts, std::string_view text, const TextStyle& style, TextBox box) {
    const std::vector<Paragraph> paragraphs = split_paragraphs(text);
    // Sizes from settings or data: keep them in a range FreeType and the bitmaps can take.
    TextStyle s = style;
    s.size_px = std::isfinite(s.size_px) ? std::clamp(s.size_px, 1.0f, max_size_px) : 1.0f;
    s.min_size_px = std::isfinite(s.min_size_px) ? std::clamp(s.min_size_px, 1.0f, s.size_px) : 1.0f;
    s.outline_px = std::isfinite(s.outline_px) ? std::clamp(s.outline_px, 0.0f, s.size_px) : 0.0f;
    if (!std::isfinite(s.line_spacing) || s.line_spacing <= 0) s.line_spacing = 1.0f;
    box.width = std::max(0, box.width);
    box.height = std::max(0, box.height);
    hb_buffer_t* buffer = hb_buffer_create();
    TextLayout result = build(fonts, paragraphs, s, box, s.size_px, buffer);
    if (s.best_fit && !result.fits) {
        // Fit is near enough monotonic in the size that a binary search over whole pixels finds the largest.
        int lo = int(std::ceil(s.min_size_px));
        int hi = int(std::ceil(s.size_px)) - 1;
        bool found = false;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            TextLayout attempt = build(fonts, paragraphs, s, box, float(mid), buffer);
            if (attempt.fits) {
                result = std::move(attempt);
                found = true;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        if (!found && s.min_size_px < s.size_px)
            result = build(fonts, paragraphs, s, box, s.min_size_px, buffer);
    }
    hb_buffer_destroy(buffer);
    return result;
}

}  // namespace eng
