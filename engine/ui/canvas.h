#pragma once
// Canvas: the root of an interface tree, and the components that shape how a subtree draws.
//
// A screen-space canvas covers the screen. It is laid out in reference pixels (1080×1920) and scaled so
// that the whole reference rectangle fits the screen (Expand: the smaller of width/1080 and height/1920).
// A portrait phone layout therefore fits every aspect: on tall screens (9:19.5, 9:21) the width matches
// and there is extra height, on wide ones (3:4 tablets) the height matches and there is extra width.
// The canvas object's transform sits at the screen centre with that scale, so the world position of any
// object under it is in screen pixels.
//
// A world-space canvas is a small sign in the 3D scene: its transform is in world units and its
// children in canvas pixels; it draws facing the screen at the projection of its position through
// Camera::main(), sized by the projected length of one canvas pixel.
//
// Canvases draw in increasing sorting order (ties: the order they were enabled). A canvas nested under
// another is part of its parent's tree unless override_sorting is set.
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class LoadContext;

class Canvas : public Component {
public:
    enum class RenderMode { ScreenSpace, WorldSpace };
    enum class ScaleMode { Expand, MatchWidthOrHeight, ConstantPixelSize };

    RenderMode render_mode = RenderMode::ScreenSpace;
    ScaleMode scale_mode = ScaleMode::Expand;
    vec2 reference_resolution{1080, 1920};
    float match_width_or_height = 0;  // MatchWidthOrHeight: 0 = width, 1 = height, blended between
    int sorting_order = 0;
    bool override_sorting = false;  // a nested canvas that sorts on its own
    vec2 world_size{400, 200};      // world-space canvas: its size in canvas pixels

    // Screen pixels per reference pixel.
    float scale_factor() const;
    // The canvas rectangle's size in its own (reference) pixels.
    vec2 canvas_size() const;
    // A canvas that draws on its own (not nested, or nested with override_sorting).
    bool is_root() const;
    // Maps a point of the canvas subtree's world space to screen pixels (identity for screen space).
    // False when a world-space canvas has no camera or is behind it.
    bool world_to_screen_mapping(mat4* out) const;

    // Places the canvas object on the screen (screen space); run by ui::layout each frame.
    void refresh();

    // Root canvases that are active, in draw order.
    static std::vector<Canvas*> sorted_roots();

    // {"type": "Canvas", "renderMode": "screen"|"world", "sortingOrder": 0, "referenceResolution": [w, h],
    //  "scaleMode": "expand"|"match"|"constant", "match": 0, "overrideSorting": false, "worldSize": [w, h]}
    void load(const nlohmann::json& j, LoadContext& ctx);

protected:
    void awake() override;
    void on_enable() override;
    void on_disable() override;

private:
    long long enable_order_ = 0;
};

// Multiplies the alpha of everything below it; can switch off interaction and ray casts for the subtree.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocks_raycasts = true;
    bool ignore_parent_groups = false;

    // {"type": "CanvasGroup", "alpha": 1, "interactable": true, "blocksRaycasts": true}
    void load(const nlohmann::json& j, LoadContext& ctx);
};

// Clips the subtree (drawing and ray casts) to this object's rectangle: scroll view viewports.
class RectMask : public Component {
public:
    void load(const nlohmann::json&, LoadContext&) {}
};

// The canvas an object draws in: the nearest root canvas among it and its ancestors.
Canvas* canvas_of(const GameObject* obj);
// True when the subtree is interactable (no CanvasGroup above with interactable off).
bool groups_allow_interaction(const GameObject* obj);

}  // namespace eng
