#include "engine/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "engine/core/app.h"
#include "engine/core/context.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/text/text_cache.h"

namespace eng {

// Calls into the renderer, so the renderer must still exist here unless forget() has emptied the
// map.
UiTextures::~UiTextures() {
    for (auto& [key, e] : entries_) renderer_.destroy_texture(e.id);
}

// On a hit neither make nor pin is used; the entry is just stamped with the current frame. A make
// that reports an empty size is stored with id 0, so it is not run again while the entry lives.
TextureId UiTextures::get(const std::string& key, const Make& make, std::shared_ptr<const void> pin) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        int w = 0, h = 0;
        TextureFormat format = TextureFormat::Rgba8;
        std::vector<uint8_t> pixels;
        make(w, h, format, pixels);
        const TextureId id = w > 0 && h > 0 ? renderer_.create_texture(w, h, format, pixels.data()) : 0;
        it = entries_.emplace(key, Entry{id, frame_, std::move(pin)}).first;
    }
    it->second.last_used = frame_;
    return it->second.id;
}

bool UiTextures::touch(const std::string& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    it->second.last_used = frame_;
    return true;
}

// With keep_frames 120, an entry last used in frame 10 survives the end of frame 130 and is freed
// at the end of frame 131. The counter advances after the sweep.
void UiTextures::end_frame(int keep_frames) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.last_used > keep_frames) {
            if (it->second.id) renderer_.destroy_texture(it->second.id);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    ++frame_;
}

// Drops quads that would show nothing. A partly clipped quad keeps its full rectangle and uv and
// carries the clip along.
void UiBatch::add(const DrawParams& p, Rect r, vec4 c, TextureId tex, vec4 uv) {
    if (r.w <= 0 || r.h <= 0) return;
    c *= p.tint;
    if (c.w <= 0.0f) return;
    Quad2D q;
    q.rect = {r.x, r.y, r.w, r.h};
    q.color = c;
    q.texture = tex;
    q.uv = uv;
    q.clipped = p.clipped;
    q.clip = {p.clip.x, p.clip.y, p.clip.w, p.clip.h};
    if (p.clipped) {
        const Rect in = p.clip.intersect(r);
        if (in.w <= 0 || in.h <= 0) return;  // wholly clipped away
    }
    quads.push_back(q);
}

namespace ui {
namespace {

// Takes all four corners because under rotation any of them can be the extreme one.
Rect bounds(const mat4& m, const Rect& r) {
    vec2 lo{1e30f}, hi{-1e30f};
    const vec2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}};
    for (vec2 c : corners) {
        const vec4 p = m * vec4(c, 0, 1);
        lo = glm::min(lo, vec2(p));
        hi = glm::max(hi, vec2(p));
    }
    return Rect::from_min_max(lo, hi);
}

struct WalkState {
    mat4 to_screen{1};
    float alpha = 1;
    vec4 tint{1};
    bool clipped = false;
    Rect clip;
    bool blocked = false;
    float look_scale = 1;  // pressed look: p' = p * look_scale + look_offset
    vec2 look_offset{0};
};

vec2 look(const WalkState& s, vec2 p) {
    return p * s.look_scale + s.look_offset;
}

// AS_SHOWN: O is walked even while it is switched off (its children still need their own flag).
void visit(GameObject* o, const Canvas* root, WalkState st, std::vector<Element>& out,
           bool as_shown = false) {
    if ((!as_shown && !o->active_self()) || o->is_destroyed()) return;
    if (auto* c = o->get_component<Canvas>(); c && c != root && c->is_active_and_enabled() && c->is_root())
        return;  // draws on its own
    if (auto* g = o->get_component<CanvasGroup>(); g && g->enabled()) {
        st.alpha = g->ignore_parent_groups ? g->alpha : st.alpha * g->alpha;
        if (!g->blocks_raycasts) st.blocked = true;
    }
    const mat4 m = st.to_screen * o->transform().local_to_world();
    const Rect sr = bounds(m, local_rect(o));
    const float scale = glm::length(vec2(m[0]));
    if (auto* s = o->get_component<Selectable>(); s && s->enabled()) {
        if (!s->is_interactable()) {
            st.tint *= s->disabled_tint;
        } else if (s->pressed()) {
            st.tint *= s->pressed_tint;
            const vec2 c = look(st, sr.center());
            st.look_offset = c + (st.look_offset - c) * s->pressed_scale;
            st.look_scale *= s->pressed_scale;
        }
    }
    const vec2 lo = look(st, sr.min()), hi = look(st, sr.max());
    Element e;
    e.object = o;
    e.draw.rect = Rect::from_min_max(lo, hi);
    e.draw.scale = scale * st.look_scale;
    e.draw.tint = st.tint * vec4(1, 1, 1, st.alpha);
    e.draw.clipped = st.clipped;
    e.draw.clip = st.clip;
    e.hit_rect = sr;
    bool any = false;
    for (auto& comp : o->components()) {
        auto* g = dynamic_cast<Graphic*>(comp.get());
        if (!g || !g->enabled() || g->is_destroyed()) continue;
        e.graphic = g;
        e.raycastable = g->raycast_target && !st.blocked;
        out.push_back(e);
        any = true;
    }
    if (!any) out.push_back(e);
    if (auto* mask = o->get_component<RectMask>(); mask && mask->enabled()) {
        st.clip = st.clipped ? st.clip.intersect(e.draw.rect) : e.draw.rect;
        st.clipped = true;
    }
    Transform& t = o->transform();
    for (int i = 0; i < t.child_count(); ++i) visit(t.child(i)->game_object(), root, st, out);
}

std::unique_ptr<UiTextures>& textures_slot() {
    static std::unique_ptr<UiTextures> t;
    return t;
}

// The run's warm-up: the subtrees asked for and the textures being rasterised, in the order wanted.
struct Warmup {
    struct Job {
        SpriteTexture texture;
        std::optional<SpriteRasterizer> raster;  // made on the job's first step
    };
    std::vector<Ref<GameObject>> roots;
    std::vector<Job> jobs;
    size_t budget = kDefaultWarmBudget;
    size_t last_frame_work = 0;
    size_t labels_pending = 0;
};
Warmup& warmup() {
    return context().slot<Warmup>();
}

// The work of shaping and rasterising a label, in the warm-up's units (about a nanosecond): a glyph's
// shaping and outline rendering, and each pixel of its bitmaps (cleared, drawn, flipped and uploaded).
size_t label_work(const TextImage& img) {
    constexpr size_t kGlyph = 20'000, kPixel = 4;
    const size_t pixels = img.fill.pixels.size() + img.outline.pixels.size();
    return img.layout.glyphs.size() * kGlyph * (img.outline.empty() ? 1 : 2) + pixels * kPixel;
}

// A frame's share of the warm-up, after the frame's own drawing (which made what it needed already).
void step_warmup(UiTextures& textures) {
    Warmup& w = warmup();
    w.last_frame_work = 0;
    w.labels_pending = 0;
    if (w.roots.empty() && w.jobs.empty()) return;
    // A subtree that is gone or shown now draws as usual.
    std::erase_if(w.roots, [](const Ref<GameObject>& r) { return !r || r->active_in_hierarchy(); });
    // The textures the subtrees would draw with now: the made ones are kept, the missing ones wanted.
    std::vector<SpriteTexture> missing;
    std::vector<std::pair<const Text*, DrawParams>> labels;
    std::set<std::string> seen;
    for (const Ref<GameObject>& root : w.roots)
        for (const Element& e : walk_as_shown(root.get())) {
            if (const auto* text = dynamic_cast<const Text*>(e.graphic)) {
                if (!text->is_made(textures, e.draw)) labels.emplace_back(text, e.draw);
                continue;
            }
            const auto* image = dynamic_cast<const Image*>(e.graphic);
            if (!image) continue;
            std::optional<SpriteTexture> t = image->sprite_texture(e.draw);
            if (!t || !seen.insert(t->key).second || textures.touch(t->key)) continue;
            missing.push_back(std::move(*t));
        }
    std::erase_if(w.jobs, [&](const Warmup::Job& j) {
        return std::none_of(missing.begin(), missing.end(),
                            [&](const SpriteTexture& t) { return t.key == j.texture.key; });
    });
    for (SpriteTexture& t : missing)
        if (std::none_of(w.jobs.begin(), w.jobs.end(),
                         [&](const Warmup::Job& j) { return j.texture.key == t.key; }))
            w.jobs.push_back({std::move(t), std::nullopt});
    // The budget, spent on the jobs in order; a job's last row may take it a little beyond.
    while (!w.jobs.empty() && w.last_frame_work < w.budget) {
        Warmup::Job& job = w.jobs.front();
        if (!job.raster) job.raster.emplace(*job.texture.sprite, job.texture.width, job.texture.height);
        w.last_frame_work += job.raster->step(w.budget - w.last_frame_work);
        if (!job.raster->done()) break;
        SpriteRaster ras = job.raster->take();
        if (job.texture.radial_step > 0) cut_radial(ras, job.texture.radial_step, job.texture.clockwise);
        textures.get(job.texture.key, [&](int& tw, int& th, TextureFormat& f, std::vector<uint8_t>& px) {
            tw = ras.width, th = ras.height, f = TextureFormat::Rgba8, px = std::move(ras.pixels);
        });
        w.jobs.erase(w.jobs.begin());
    }
    // Then the labels, whole ones (shaping and rasterising a label is one piece of work), while budget is
    // left: the last may take it beyond by one label. Two labels with the same look share their image.
    size_t made = 0;
    for (; made < labels.size() && w.last_frame_work < w.budget; ++made) {
        const Text::Made m = labels[made].first->make(textures, labels[made].second);
        if (m.rendered) w.last_frame_work += label_work(*m.image);
    }
    w.labels_pending = labels.size() - made;
}

}  // namespace

std::vector<Element> walk_as_shown(GameObject* root) {
    std::vector<Element> out;
    Canvas* c = root ? canvas_of(root) : nullptr;
    WalkState st;
    if (!c || root->is_destroyed() || !c->world_to_screen_mapping(&st.to_screen)) return out;
    visit(root, c, st, out, true);
    return out;
}

void warm(GameObject* root) {
    if (!root) return;
    Warmup& w = warmup();
    if (std::none_of(w.roots.begin(), w.roots.end(),
                     [&](const Ref<GameObject>& r) { return r.get() == root; }))
        w.roots.push_back(root);
}

void set_warm_budget(size_t work) {
    warmup().budget = std::max<size_t>(1, work);
}

WarmStatus warm_status() {
    const Warmup& w = warmup();
    return {w.roots.size(), w.jobs.size() + w.labels_pending, w.last_frame_work, w.budget};
}

std::vector<Element> walk() {
    std::vector<Element> out;
    for (Canvas* c : Canvas::sorted_roots()) {
        WalkState st;
        if (!c->world_to_screen_mapping(&st.to_screen)) continue;
        // Groups above the canvas still count.
        for (GameObject* p = c->game_object()->parent(); p; p = p->parent())
            if (auto* g = p->get_component<CanvasGroup>(); g && g->enabled()) {
                st.alpha *= g->alpha;
                if (!g->blocks_raycasts) st.blocked = true;
            }
        visit(c->game_object(), c, st, out);
    }
    return out;
}

// Leaves out untouched when it returns false. The pressed look is not applied.
bool screen_rect(const GameObject* obj, Rect* out) {
    Canvas* c = canvas_of(obj);
    mat4 m;
    if (!c || !c->world_to_screen_mapping(&m)) return false;
    *out = bounds(m * obj->transform().local_to_world(), local_rect(obj));
    return true;
}

namespace {
// PARENT is O's parent's rectangle; O's own is worked out once for all its children (an object's
// layout moves it, which changes no rectangle).
void layout_tree(GameObject* o, const Rect& parent) {
    if (auto* rt = o->get_component<RectTransform>()) rt->apply_layout(parent);
    const Rect own = local_rect_in(o, parent);
    Transform& t = o->transform();
    for (int i = 0; i < t.child_count(); ++i) layout_tree(t.child(i)->game_object(), own);
}
}  // namespace

void layout() {
    for (Canvas* c : Canvas::sorted_roots()) {
        c->refresh();
        layout_tree(c->game_object(), parent_rect(c->game_object()));
    }
}

void install(App& app) {
    app.add_hook(Phase::Input, [] { layout(); });
    app.add_hook(Phase::Events, [] { event_system().process(); });
}

std::vector<Quad2D> collect(UiTextures* textures) {
    UiBatch batch;
    batch.textures = textures;
    for (const Element& e : walk())
        if (e.graphic && e.draw.tint.w > 0) e.graphic->draw(batch, e.draw);
    return std::move(batch.quads);
}

void draw(Renderer& renderer) {
    auto& t = textures_slot();
    if (!t || &t->renderer() != &renderer) {
        if (t) t->forget();  // a previous renderer's textures go with it
        t = std::make_unique<UiTextures>(renderer);
    }
    const std::vector<Quad2D> quads = collect(t.get());
    renderer.draw_2d(quads);
    step_warmup(*t);
    t->end_frame();
}

void release_renderer() {
    textures_slot().reset();
}

FontSet& fonts() {
    static FontSet* f = new FontSet();  // lives to the end of the process (labels may draw at exit)
    return *f;
}

TextCache& text_cache() {
    static TextCache* c = new TextCache(fonts(), 512);
    return *c;
}

}  // namespace ui
}  // namespace eng
