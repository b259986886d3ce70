/*
 * Opens font files with FreeType, pairs each face with a HarfBuzz font and lines them up as
 * fallback chains for regular and bold text. File lists are only stored at first; build() opens
 * them when a chain or size is next needed, and set_size() then scales each open face and copies
 * its metrics into the slots. LoadedFont owns the handles while the chains hold plain pointers to
 * them, so chains are emptied before the fonts they point into.
 */
#include "engine/ui/text/font_set.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cmath>

#include "engine/core/log.h"

namespace eng {

namespace {
const char* const noto_dir = "/usr/share/fonts/truetype/noto/";
const char* const droid_dir = "/usr/share/fonts/truetype/droid/";
}  // namespace

struct FontSet::LoadedFont {
    FT_Face face = nullptr;
    hb_font_t* hb = nullptr;
    ~LoadedFont() {
        if (hb) hb_font_destroy(hb);  // drops its reference on the face
        if (face) FT_Done_Face(face);
    }
};

std::vector<std::filesystem::path> FontSet::default_files(FontRole role) {
    std::filesystem::path noto = noto_dir, droid = droid_dir;
    switch (role) {
        case FontRole::Latin:
            return {noto / "NotoSans-Regular.ttf"};
        case FontRole::LatinBold:
            return {noto / "NotoSans-Bold.ttf"};
        case FontRole::Arabic:
            return {noto / "NotoSansArabic-Regular.ttf"};
        case FontRole::ArabicBold:
            return {noto / "NotoSansArabic-Bold.ttf"};
        case FontRole::Cjk:
            return {droid / "DroidSansFallbackFull.ttf"};
        case FontRole::CjkBold:
            return {};
    }
    return {};
}

FontSet::FontSet() {
    FT_Init_FreeType(&library_);
    for (int r = 0; r < font_role_count; ++r) files_[r] = default_files(FontRole(r));
}

// Roles beyond the end of the list stay without files, and entries past the last role are ignored.
FontSet::FontSet(const std::vector<std::vector<std::filesystem::path>>& files_by_role) {
    FT_Init_FreeType(&library_);
    for (int r = 0; r < font_role_count && r < int(files_by_role.size()); ++r) files_[r] = files_by_role[r];
}

FontSet::~FontSet() {
    // Order matters: the faces must go before the library, because FT_Done_FreeType destroys any
    // face still open and LoadedFont would then release it a second time.
    regular_chain_.clear();
    bold_chain_.clear();
    for (auto& role : loaded_) role.clear();
    if (library_) FT_Done_FreeType(library_);
}

void FontSet::set_fonts(FontRole role, std::vector<std::filesystem::path> files) {
    files_[int(role)] = std::move(files);
    // Nothing is reopened here, so several roles can be set in a row for the cost of one rebuild.
    built_ = false;
    ++generation_;
}

void FontSet::build() {
    if (built_) return;
    built_ = true;
    regular_chain_.clear();
    bold_chain_.clear();
    for (int r = 0; r < font_role_count; ++r) {
        loaded_[r].clear();
        for (const auto& path : files_[r]) {
            FT_Face face = nullptr;
            if (!library_ || FT_New_Face(library_, path.c_str(), 0, &face) != 0) {
                // The set outlives rebuilds, so a path that keeps failing is logged once per
                // FontSet.
                if (warned_.insert(path.string()).second)
                    log_warning("text: cannot open font file " + path.string() + ", using the next font");
                continue;
            }
            auto font = std::make_unique<LoadedFont>();
            font->face = face;
            font->hb = hb_ft_font_create_referenced(face);
            // Unhinted outlines keep advances linear, so text measures the same at every position.
            hb_ft_font_set_load_flags(font->hb, FT_LOAD_NO_HINTING);
            loaded_[r].push_back(std::move(font));
        }
    }
    const FontRole groups[3][2] = {{FontRole::Latin, FontRole::LatinBold},
                                   {FontRole::Arabic, FontRole::ArabicBold},
                                   {FontRole::Cjk, FontRole::CjkBold}};
    for (const auto& group : groups) {
        const auto& regular = loaded_[int(group[0])];
        const auto& bold = loaded_[int(group[1])];
        for (const auto& f : regular) regular_chain_.push_back(FontSlot{f->face, f->hb, false});
        // Tests the fonts that opened, not the files listed, so a bold file that fails to open
        // also falls back to emboldened regular faces. Each group decides for itself.
        if (!bold.empty()) {
            for (const auto& f : bold) bold_chain_.push_back(FontSlot{f->face, f->hb, false});
        } else {
            for (const auto& f : regular) bold_chain_.push_back(FontSlot{f->face, f->hb, true});
        }
    }
    // New faces have no size yet; zero makes the next set_size() apply one even if it asks for the
    // same size as before.
    size_px_ = 0;
}

void FontSet::set_size(float size_px) {
    build();
    if (size_px == size_px_) return;
    size_px_ = size_px;
    // FreeType takes 26.6 fixed point, so 13.5 px becomes 864. At 72 dpi one point is one pixel.
    const FT_F26Dot6 size = FT_F26Dot6(std::lround(size_px * 64));
    for (auto& role : loaded_) {
        for (auto& f : role) {
            FT_Set_Char_Size(f->face, 0, size, 72, 72);
            // HarfBuzz keeps its own copy of the scale and must be told that the face was resized.
            hb_ft_font_changed(f->hb);
        }
    }
    auto refresh = [](std::vector<FontSlot>& chain) {
        for (auto& slot : chain) {
            // Scaled design metrics: the typographic line box, not hinted pixel metrics.
            const FT_Size_Metrics& m = slot.face->size->metrics;
            // y_scale is 16.16 fixed point and yields 1/64 pixels, hence both divisions. With 1000
            // units per em at 20 px the scale is about 0.02, so an ascender of 900 gives 18 px.
            float scale = float(m.y_scale) / 65536.0f / 64.0f;
            slot.ascent = float(slot.face->ascender) * scale;
            slot.descent = -float(slot.face->descender) * scale;
        }
    };
    refresh(regular_chain_);
    refresh(bold_chain_);
}

}  // namespace eng
