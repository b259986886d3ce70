#pragma once
// The fonts labels are drawn with, as fallback chains.
//
// Fonts come in roles: the primary font for Latin, Cyrillic and Greek, an Arabic font and a CJK font, each
// with a bold role. Each role is a list of font files; every file that opens joins the chain, in order, so
// a settings file can add a font without removing the defaults. For a character the layout takes the first
// font of the chain that has a glyph for it. The regular chain is Latin, Arabic, CJK; the bold chain is the
// same with each group's bold fonts, or the regular fonts emboldened by the rasteriser where a group has
// no bold font (the CJK fallback has none).
//
// A file that does not open logs one warning naming it; with no font at all the layout is empty. Files
// are opened on first use, so files set before then (the game's settings, the browser's own fonts)
// replace the defaults without the defaults ever being probed.
// Faces are resized per layout: a FontSet belongs to one thread (the main one).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct hb_font_t hb_font_t;

namespace eng {

enum class FontRole { Latin, LatinBold, Arabic, ArabicBold, Cjk, CjkBold };
inline constexpr int font_role_count = 6;

// One entry of a fallback chain.
struct FontSlot {
    FT_Face face = nullptr;       // sized by FontSet::set_size
    hb_font_t* hb = nullptr;      // HarfBuzz font over the same face
    bool synthetic_bold = false;  // regular outlines emboldened at raster time
    float ascent = 0;             // at the current size, pixels above the baseline
    float descent = 0;            // at the current size, pixels below the baseline (positive)
};

// How far synthetic bold widens outlines, in pixels (the advance grows by the same amount).
inline float synthetic_bold_px(float size_px) {
    return size_px / 24.0f;
}

class FontSet {
public:
    // The default Debian font files (fonts-noto-core, fonts-droid-fallback).
    FontSet();
    // Starts with the given files per role instead (indexed by FontRole); empty lists allowed.
    explicit FontSet(const std::vector<std::vector<std::filesystem::path>>& files_by_role);
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    static std::vector<std::filesystem::path> default_files(FontRole role);

    // Replaces the files of one role (the game passes its settings here) and rebuilds the chains.
    void set_fonts(FontRole role, std::vector<std::filesystem::path> files);
    const std::vector<std::filesystem::path>& fonts(FontRole role) const { return files_[int(role)]; }

    // The chain for regular or bold text; empty when no font file opened.
    const std::vector<FontSlot>& chain(bool bold) {
        build();
        return bold ? bold_chain_ : regular_chain_;
    }
    bool empty() {
        build();
        return regular_chain_.empty();
    }
    // Sets every face to SIZE_PX pixels per em and refreshes the slots' metrics.
    void set_size(float size_px);
    // Bumped whenever the fonts change, so caches of rendered labels can drop stale entries.
    uint64_t generation() const { return generation_; }
    FT_Library library() const { return library_; }

private:
    struct LoadedFont;
    void build();  // opens the files when they changed since the last use

    FT_Library library_ = nullptr;
    std::vector<std::filesystem::path> files_[font_role_count];
    std::vector<std::unique_ptr<LoadedFont>> loaded_[font_role_count];
    std::vector<FontSlot> regular_chain_;
    std::vector<FontSlot> bold_chain_;
    std::set<std::string> warned_;  // paths already reported missing
    float size_px_ = 0;
    uint64_t generation_ = 0;
    bool built_ = false;
};

}  // namespace eng
