// Writes a sheet of labels to the PNG named by CS_TEXT_SAMPLES, for looking at by eye
// (baselines, clipping, joining, spacing). Skipped when the variable is not set.
#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstdlib>
#include <vector>

#include "engine/ui/text/text_render.h"

namespace eng {
namespace {

// A fixed list of labels in several scripts, sizes and alignments is rendered and stacked in one
// RGB image, which is written as a PNG. Each sample becomes a TextStyle, render_text turns it into
// separate fill and outline coverage, and the loop blends those over a grey sheet, then marks the
// baselines. The automatic checks are only that each label leaves ink and that the file is
// written; the rest is left to the viewer.
struct Sample {
    const char* text;
    TextBox box;
    float size;
    HAlign h;
    VAlign v;
    bool bold, best_fit;
    float outline;
};

TEST(TextSamples, WritesASampleSheet) {
    const char* path = std::getenv("CS_TEXT_SAMPLES");
    // Skipping returns from the test, so an ordinary run renders nothing.
    if (!path) GTEST_SKIP() << "set CS_TEXT_SAMPLES=file.png to write the sheet";
    const Sample samples[] = {
        {"Play again", {500, 60}, 40, HAlign::Left, VAlign::Middle, false, false, 0},
        {"Играть снова", {500, 60}, 40, HAlign::Center, VAlign::Middle, false, false, 0},
        {"العب المستوى 25 مرة أخرى", {500, 60}, 40, HAlign::Right, VAlign::Middle, false, false, 0},
        {"再玩一次 · 繁體中文", {500, 60}, 40, HAlign::Left, VAlign::Middle, false, false, 0},
        {"もう一度プレイ", {500, 60}, 40, HAlign::Left, VAlign::Middle, false, false, 0},
        {"Einstellungen speichern und zum Hauptmenü zurückkehren",
         {500, 60},
         40,
         HAlign::Center,
         VAlign::Middle,
         false,
         true,
         0},
        {"İstanbul'a hoş geldiniz · Ação · ¿Jugar?",
         {500, 60},
         28,
         HAlign::Left,
         VAlign::Middle,
         false,
         false,
         0},
        {"Gold 1,250  Bold", {500, 60}, 40, HAlign::Left, VAlign::Middle, true, false, 3},
        {"تحدي يومي\nجديد", {240, 110}, 34, HAlign::Center, VAlign::Top, true, false, 2},
        {"Collect three of a kind to clear the box",
         {240, 110},
         26,
         HAlign::Center,
         VAlign::Bottom,
         false,
         false,
         0},
        {"恭喜过关！获得三颗星星和金币奖励。", {240, 110}, 26, HAlign::Left, VAlign::Middle, false, false, 2},
        {"ゲームを始めましょう。「スタート」を押してください。",
         {240, 110},
         26,
         HAlign::Left,
         VAlign::Top,
         false,
         false,
         0},
        {"أكمل ثلاثة من نفس النوع لمسح الصندوق", {240, 110}, 26, HAlign::Right, VAlign::Top, false, false, 0},
        // Small sizes, as labels come out on a 540-pixel-wide screen.
        {"Level 12 · Уровень 12 · المستوى ١٢ · 第12关 · レベル",
         {500, 24},
         14,
         HAlign::Left,
         VAlign::Middle,
         false,
         false,
         0},
        {"Gold 1,250 · Золото · ذهب · 金币 · ゴールド",
         {500, 28},
         16,
         HAlign::Left,
         VAlign::Middle,
         true,
         false,
         1.5f},
    };
    // One font set serves all samples.
    FontSet fonts;
    // 520 is the widest box, 500, plus a pad of 10 on either side. A wider sample needs a larger
    // width here, or its pixels run into the next row.
    const int width = 520, pad = 10;
    int height = pad;
    // Each sample takes its box height plus one pad below, after the pad at the top; the loop
    // below advances y in the same way, so the two must stay in step.
    for (const auto& s : samples) height += s.box.height + pad;
    // Three bytes per pixel, all 70, a dark grey on which both the black outline and the light
    // fill show. The cast makes the product size_t from the first factor on.
    std::vector<uint8_t> rgb(size_t(width) * height * 3, 70);
    int y = pad;
    for (const auto& s : samples) {
        TextStyle style;
        style.size_px = s.size;
        style.h_align = s.h;
        style.v_align = s.v;
        style.bold = s.bold;
        style.best_fit = s.best_fit;
        style.outline_px = s.outline;
        TextImage img = render_text(fonts, s.text, style, s.box);
        // An ASSERT, so a label without ink ends the test before any file is written.
        ASSERT_FALSE(img.ink.empty()) << s.text;
        for (int by = 0; by < img.fill.height; ++by) {
            for (int bx = 0; bx < img.fill.width; ++bx) {
                // Row y + by, column pad + bx, three bytes each: the first sample's corner is (10
                // × 520 + 10) × 3 = 15630.
                uint8_t* p = &rgb[(size_t(y + by) * width + pad + bx) * 3];
                const bool edge = bx == 0 || by == 0 || bx == img.fill.width - 1 || by == img.fill.height - 1;
                // Drawn before the glyphs, so ink that touches the edge covers the frame.
                if (edge) p[0] = p[1] = p[2] = 120;  // the box
                // An empty outline image counts as no coverage and is not read.
                const float o = img.outline.empty() ? 0 : img.outline.at(bx, by) / 255.0f;
                const float f = img.fill.at(bx, by) / 255.0f;
                for (int c = 0; c < 3; ++c) {
                    // The order matters: the outline darkens what is there, then the fill covers
                    // it. On grey 70 with no outline and half fill, red becomes 35 + 127.5, stored
                    // as 162, and blue 35 + 100 = 135. The weights keep the result within 0 to
                    // 255, so the cast cannot overflow.
                    float v = p[c] * (1 - o);  // black outline, then the fill in a warm white
                    const float tint = c == 2 ? 200 : 255;
                    p[c] = uint8_t(v * (1 - f) + tint * f);
                }
            }
        }
        // Baselines in red.
        for (const auto& line : img.layout.lines) {
            // Baselines are measured from the top of the label's image, so the sample's place on
            // the sheet is added.
            const int ly = y + int(line.baseline);
            // Text taller than its box can put a baseline off the sheet, where writing would leave
            // the buffer.
            if (ly < 0 || ly >= height) continue;
            // Every third pixel gives a dotted line, and only the red byte is changed, so the
            // glyphs stay visible beneath it.
            for (int bx = 0; bx < s.box.width; bx += 3) rgb[(size_t(ly) * width + pad + bx) * 3] = 255;
        }
        y += s.box.height + pad;
    }
    // Rows are packed without padding, so the stride is width × 3; the writer returns 0 on
    // failure.
    ASSERT_NE(stbi_write_png(path, width, height, 3, rgb.data(), width * 3), 0);
}

}  // namespace
}  // namespace eng
