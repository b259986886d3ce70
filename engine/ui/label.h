#pragma once
// Text: a label widget over the text engine (shaping, bidi, fallback fonts). The string is laid out in
// the element's rectangle at the drawn pixel size and rasterised once per change (the text cache keeps
// the image); setting `text` from code lays out again at the next draw. "\n" breaks lines.
// Labels do not take ray casts by default, so a button's caption does not hide the button.
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/text/text_render.h"

namespace eng {

class LoadContext;

class Text : public Graphic {
public:
    Text() { raycast_target = false; }

    const std::string& text() const { return text_; }
    void set_text(std::string s) { text_ = std::move(s); }

    float font_size = 36;  // reference pixels
    bool bold = false;
    HAlign h_align = HAlign::Center;
    VAlign v_align = VAlign::Middle;
    bool wrap = true;
    bool best_fit = false;
    float min_font_size = 10;
    float line_spacing = 1;
    vec4 outline_color{0, 0, 0, 1};
    float outline_width = 0;  // reference pixels; 0 = none
    std::string language;     // BCP 47 tag for shaping ("ja", "zh-Hans"); empty = none

    void draw(UiBatch& batch, const DrawParams& p) const override;

    // What the label draws with at P: its image (shaped and rasterised through the text cache) and the
    // image's textures in TEXTURES, made now when missing. Draw uses it, and so does the warm-up ahead of
    // a panel's first draw. The image is null when the label draws nothing.
    struct Made {
        std::shared_ptr<const TextImage> image;
        TextureId fill = 0, outline = 0;
        bool rendered = false;  // the image was shaped and rasterised by this call
    };
    Made make(UiTextures& textures, const DrawParams& p) const;
    // True when the image and textures for P are made already (they are marked as used), or the label
    // draws nothing; nothing is made.
    bool is_made(UiTextures& textures, const DrawParams& p) const;

    // {"type": "Text", "text": "Play", "fontSize": 48, "bold": false, "color": "#ffffff",
    //  "alignment": "center"|"left"|"right"|"topLeft"|..., "wrap": true, "bestFit": false, "minSize": 10,
    //  "lineSpacing": 1, "outlineColor": "#000000", "outlineWidth": 0, "language": "", "raycastTarget":
    //  false}
    void load(const nlohmann::json& j, LoadContext& ctx);

private:
    // The text engine's style and box at P; false when the label draws nothing.
    bool style_at(const DrawParams& p, TextStyle& style, TextBox& box) const;

    std::string text_;
};

}  // namespace eng
