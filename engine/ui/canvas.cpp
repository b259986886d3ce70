/*
 * Derives a scale from the screen size and places root screen-space canvases at the screen centre
 * with it, so that their children can work in reference pixels. Canvases join a per-context list
 * when enabled and leave it when disabled, and the draw order is built from that list on request.
 * Size and placement both go through scale_factor, so they agree for a given screen. Walks up the
 * parents decide which canvas is a root and whether the groups above allow interaction.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/template.h"
#include "engine/core/context.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/render/camera.h"

namespace eng {
namespace {

// The enabled canvases of the current context, and the count that orders their enabling.
struct EnabledCanvases {
    std::vector<Canvas*> list;
    long long next_order = 0;
};
std::vector<Canvas*>& enabled_canvases() {
    return context().slot<EnabledCanvases>().list;
}

}  // namespace

float Canvas::scale_factor() const {
    if (render_mode == RenderMode::WorldSpace) return 1;
    // The nested canvas's own scale mode and reference resolution are ignored here. canvas_of
    // returns a root, so the recursion goes one level deep.
    if (!is_root()) {
        // A nested canvas takes its parent's scale through the transform tree.
        if (GameObject* p = game_object()->parent())
            if (Canvas* c = canvas_of(p)) return c->scale_factor();
    }
    const Screen& s = screen();
    // The divisor is held at 1 or more, so a zero reference size cannot divide by zero.
    const float sx = float(s.width) / std::max(1.0f, reference_resolution.x);
    const float sy = float(s.height) / std::max(1.0f, reference_resolution.y);
    switch (scale_mode) {
        case ScaleMode::Expand:
            // On a 1080×2400 screen with the default reference, sx is 1 and sy is 1.25, so the
            // scale is 1. The floor keeps it above zero because canvas_size divides by it.
            return std::max(1e-4f, std::min(sx, sy));
        case ScaleMode::MatchWidthOrHeight: {
            // Blend in log space so that halfway between is the geometric mean.
            const float t = clamp01(match_width_or_height);
            // With the same 1 and 1.25, a match of 0.5 gives the square root of 1.25, about 1.118.
            return std::max(1e-4f, std::exp2(lerp(std::log2(sx), std::log2(sy), t)));
        }
        case ScaleMode::ConstantPixelSize:
            return 1;
    }
    return 1;
}

vec2 Canvas::canvas_size() const {
    if (render_mode == RenderMode::WorldSpace) return world_size;
    const Screen& s = screen();
    // A 2160×4800 screen at scale 2 gives a canvas of 1080×2400 reference pixels.
    return vec2(float(s.width), float(s.height)) / scale_factor();
}

bool Canvas::is_root() const {
    if (override_sorting || render_mode == RenderMode::WorldSpace) return true;
    for (GameObject* p = game_object()->parent(); p; p = p->parent())
        if (p->get_component<Canvas>()) return false;
    return true;
}

bool Canvas::world_to_screen_mapping(mat4* out) const {
    if (render_mode == RenderMode::ScreenSpace) {
        *out = mat4(1);
        return true;
    }
    const Camera* cam = Camera::main();
    if (!cam) return false;
    const Transform& t = game_object()->transform();
    const vec3 centre = cam->world_to_screen(t.position());
    // On failure the output matrix is left unwritten, so callers must check the result before
    // using it.
    if (centre.z <= cam->near_clip) return false;
    const vec3 one = cam->world_to_screen(t.transform_point({1, 0, 0}));
    // If local x = 1 lands 2 pixels from the centre, k is 2, and a canvas-local point at x = 10 is
    // drawn 20 pixels to the right of the centre.
    const float k = glm::length(vec2(one) - vec2(centre));
    // Screen = centre + (canvas-local point) * k, facing the screen.
    mat4 m = glm::translate(mat4(1), vec3(centre.x, centre.y, 0));
    m = glm::scale(m, vec3(k, k, 1));
    *out = m * t.world_to_local();
    return true;
}

void Canvas::refresh() {
    // A nested canvas already inherits placement and scale from its parent, so setting them here
    // would apply the scale twice.
    if (render_mode != RenderMode::ScreenSpace || !is_root()) return;
    const Screen& s = screen();
    Transform& t = game_object()->transform();
    const float f = scale_factor();
    t.set_local_position({s.width * 0.5f, s.height * 0.5f, 0});
    t.set_local_rotation(quat(1, 0, 0, 0));
    t.set_local_scale({f, f, 1});
}

std::vector<Canvas*> Canvas::sorted_roots() {
    std::vector<Canvas*> out;
    for (Canvas* c : enabled_canvases())
        if (c->is_active_and_enabled() && !c->is_destroyed() && c->is_root()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        // Equal sorting orders fall back to the enable order, so a canvas that is disabled and
        // enabled again moves behind its equals in the list and draws after them.
        if (a->sorting_order != b->sorting_order) return a->sorting_order < b->sorting_order;
        return a->enable_order_ < b->enable_order_;
    });
    return out;
}

void Canvas::awake() {
    refresh();
}

void Canvas::on_enable() {
    enable_order_ = ++context().slot<EnabledCanvases>().next_order;
    enabled_canvases().push_back(this);
    refresh();
}

void Canvas::on_disable() {
    auto& l = enabled_canvases();
    // The list holds raw pointers, so a canvas has to take itself out here.
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

void Canvas::load(const nlohmann::json& j, LoadContext& ctx) {
    std::string mode = "screen";
    ctx.read(j, "renderMode", mode);
    if (mode == "screen")
        render_mode = RenderMode::ScreenSpace;
    else if (mode == "world")
        render_mode = RenderMode::WorldSpace;
    else
        ctx.fail("field 'renderMode': expected \"screen\" or \"world\", got \"" + mode + "\"");
    std::string scale = "expand";
    ctx.read(j, "scaleMode", scale);
    if (scale == "expand")
        scale_mode = ScaleMode::Expand;
    else if (scale == "match")
        scale_mode = ScaleMode::MatchWidthOrHeight;
    else if (scale == "constant")
        scale_mode = ScaleMode::ConstantPixelSize;
    else
        ctx.fail("field 'scaleMode': expected \"expand\", \"match\" or \"constant\", got \"" + scale + "\"");
    ctx.read(j, "referenceResolution", reference_resolution);
    ctx.read(j, "match", match_width_or_height);
    ctx.read(j, "sortingOrder", sorting_order);
    ctx.read(j, "overrideSorting", override_sorting);
    ctx.read(j, "worldSize", world_size);
}

void CanvasGroup::load(const nlohmann::json& j, LoadContext& ctx) {
    ctx.read(j, "alpha", alpha);
    ctx.read(j, "interactable", interactable);
    ctx.read(j, "blocksRaycasts", blocks_raycasts);
    ctx.read(j, "ignoreParentGroups", ignore_parent_groups);
}

Canvas* canvas_of(const GameObject* obj) {
    // The search begins at the object itself and passes over nested canvases that are not roots.
    // The result is null when no root is found.
    for (const GameObject* o = obj; o; o = o->parent())
        if (auto* c = o->get_component<Canvas>(); c && c->is_root()) return c;
    return nullptr;
}

bool groups_allow_interaction(const GameObject* obj) {
    for (const GameObject* o = obj; o; o = o->parent()) {
        if (auto* g = o->get_component<CanvasGroup>(); g && g->enabled()) {
            // This test comes before ignore_parent_groups, so a group that is switched off blocks
            // its subtree even when it ignores its parents. One that is on and ignores its parents
            // allows interaction under a blocked parent. Disabled groups have no say.
            if (!g->interactable) return false;
            if (g->ignore_parent_groups) return true;
        }
    }
    return true;
}

}  // namespace eng
