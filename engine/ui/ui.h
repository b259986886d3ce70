#pragma once
// The interface as a whole: the frame hooks, the walk over every canvas in draw order, drawing through
// the renderer, and the textures the interface made.
//
// Draw order: canvases by sorting order; inside a canvas depth first, parent before children, later
// siblings on top. The same walk, read from the top, answers ray casts.
//
// The app owns the renderer: it calls ui::draw(renderer) after its 3D pass each frame. ui::install adds
// the layout pass (before events) and the event system (Phase::Events) to the frame loop; both run
// headless too, so layout, events and clicks work with no GL (the headless renderer draws nothing).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/ui/graphic.h"

namespace eng {

class App;
class FontSet;
class TextCache;

// Textures made for the interface (sprite rasters, label bitmaps), kept while they are used and freed
// once unused for a while.
class UiTextures {
public:
    explicit UiTextures(Renderer& r) : renderer_(r) {}
    ~UiTextures();
    UiTextures(const UiTextures&) = delete;
    UiTextures& operator=(const UiTextures&) = delete;

    using Make = std::function<void(int& w, int& h, TextureFormat& format, std::vector<uint8_t>& pixels)>;
    // The texture under KEY, made by MAKE when absent. PIN keeps an object alive while the entry lives.
    TextureId get(const std::string& key, const Make& make, std::shared_ptr<const void> pin = nullptr);
    // Marks KEY's texture as used this frame; false when there is none.
    bool touch(const std::string& key);
    // Frees textures not used in the last KEEP_FRAMES frames.
    void end_frame(int keep_frames = 120);
    size_t size() const { return entries_.size(); }
    // Drops every entry without touching the renderer (it is gone or will free its own textures).
    void forget() { entries_.clear(); }
    Renderer& renderer() { return renderer_; }

private:
    struct Entry {
        TextureId id = 0;
        long long last_used = 0;
        std::shared_ptr<const void> pin;
    };
    Renderer& renderer_;
    std::map<std::string, Entry> entries_;
    long long frame_ = 0;
};

namespace ui {

// Adds the layout pass (Phase::Input, after pointer events) and the event system (Phase::Events).
void install(App& app);
// Places canvases on the screen and re-applies anchored positions whose parents changed size.
void layout();
// The frame's quads, in draw order. With textures, sprites and labels are rasterised and uploaded;
// without, only plain-colour quads are produced (for tests and headless runs).
std::vector<Quad2D> collect(UiTextures* textures);
// Collects and draws the frame's interface with RENDERER (between begin_frame and end_frame).
void draw(Renderer& renderer);
// Frees the textures made for RENDERER (call before destroying it).
void release_renderer();

// One visited element of the walk.
struct Element {
    GameObject* object = nullptr;
    Graphic* graphic = nullptr;  // null for objects that draw nothing
    DrawParams draw;             // where it draws (pressed buttons scaled down)
    Rect hit_rect;               // where it takes ray casts (not scaled by the pressed look)
    bool raycastable = false;
};
// Every active element in draw order.
std::vector<Element> walk();
// The elements of ROOT's subtree in draw order as they would draw if ROOT were shown now: ROOT's own
// switch (and its parents') is ignored, its children keep theirs. Empty when ROOT is on no canvas.
std::vector<Element> walk_as_shown(GameObject* root);

// Warm-up: the sprites and labels of a panel that is about to show are made ahead of time, a bounded amount
// of work per frame (ui::draw spends it after the frame's own drawing), so that the frame that first shows
// the panel does not rasterise them all at once. A request lasts while ROOT exists and is not shown: each
// frame its images' textures are looked up as they would draw now (so a layout change is followed), the
// ones made are kept, and the missing ones are rasterised a few rows at a time, in draw order; then its
// labels are shaped and rasterised (whole, one after another) into the text images and textures their
// draw would make, while the frame's budget lasts. Once ROOT shows (or is destroyed) the request ends; a
// texture or label that is not warm yet is made when it is drawn, as always, and a warmed texture has the
// same key and bytes as one made on demand.
void warm(GameObject* root);
// Work per frame, in SpriteRasterizer's units (about 0.5-1 ns each on a desktop core).
constexpr size_t kDefaultWarmBudget = 4'000'000;
void set_warm_budget(size_t work);
struct WarmStatus {
    size_t requests = 0;         // subtrees waiting to show
    size_t pending = 0;          // textures and labels wanted and not made yet (after the last frame)
    size_t last_frame_work = 0;  // work spent in the last frame
    size_t budget = 0;
};
WarmStatus warm_status();

// The object's rectangle on the screen (axis-aligned bounds of its corners); false when it is on no
// drawable canvas.
bool screen_rect(const GameObject* obj, Rect* out);

// The fonts labels use (the default Debian fonts, replaceable through FontSet::set_fonts) and the cache
// of rendered labels.
FontSet& fonts();
TextCache& text_cache();

}  // namespace ui
}  // namespace eng
