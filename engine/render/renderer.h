#pragma once
// The drawing interface the scene uses, with two backends: OpenGL ES 3.0 (GLSL ES 3.00 only, so the
// browser's WebGL2 can run the same shaders) and a headless one that draws nothing but plans and counts
// exactly as the GL one does, so draw-call figures match between them.
//
// A frame is begin_frame → any number of draw_3d → draw_2d → end_frame. Everything is recorded and drawn
// at end_frame: the 3D passes in call order, then the interface quads in list order over the 3D image.
// With skip_unchanged on, a frame identical to the last one drawn is not drawn again: the target keeps
// the last picture (the caller then skips the buffer swap too), and a window that lost its back buffer's
// contents calls invalidate() first. The shadow map is drawn again only when a caster or the light moves,
// and a frame in which only the interface changed puts the last 3D image back and draws the interface.
//
// Conventions: world space is left-handed, +y up, +x right, the camera looks toward +z. The view and
// projection come from the camera (a left-handed perspective with clip z in [-w, w]); clip space is used
// as is, so a point the camera projects to pixel (x, y) is drawn at framebuffer pixel (x, y), origin
// bottom-left. Triangles that appear clockwise on screen are front faces (see mesh.h).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/math.h"  // the engine-wide GLM configuration

#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace eng {

using MeshId = uint32_t;     // 0 = no mesh
using TextureId = uint32_t;  // 0 = no texture (plain colour)

enum class TextureFormat { Rgba8, Alpha8 };  // Alpha8: one channel, sampled as white with that alpha

struct RenderCamera {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 position{0.0f};
};

struct DirectionalLight {
    glm::vec3 direction{0.4f, -1.0f, 0.6f};  // the way the light travels (need not be unit length)
    glm::vec3 color{0.85f, 0.82f, 0.78f};    // key light
    glm::vec3 ambient{0.55f, 0.58f, 0.65f};  // sky half of the hemispherical ambient
    glm::vec3 ground{0.32f, 0.29f, 0.27f};   // ground half
    glm::vec3 rim{0.35f, 0.38f, 0.45f};      // rim light that separates models from the background
    bool shadows = true;                     // draw the shadow map at all
};

struct DrawItem {
    MeshId mesh = 0;
    glm::mat4 model{1.0f};
    const Material* material = nullptr;  // null draws plain white; must outlive the draw_3d call
    bool cast_shadow = true;
    bool receive_shadow = true;
};

struct Quad2D {
    glm::vec4 rect{0.0f};   // x, y, width, height in framebuffer pixels, origin bottom-left
    glm::vec4 color{1.0f};  // multiplied with the texture; alpha blends
    TextureId texture = 0;
    glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};  // u0, v0 (bottom-left corner), u1, v1 (top-right)
    bool clipped = false;
    glm::vec4 clip{0.0f};  // x, y, width, height; pixels outside are not drawn when clipped
};

struct FrameStats {
    int draw_calls = 0;        // every glDraw* of the frame, shadow and outline passes included
    int triangles = 0;         // of the lit, outline, transparent and interface passes
    int shadow_triangles = 0;  // of the shadow pass, in frames that draw the shadow map again
    int items_3d = 0;          // items drawn (after skipping those with no mesh)
    int quads_2d = 0;
    bool redrawn = true;          // false: the frame matched the last one drawn and was not drawn again
    bool shadow_redrawn = false;  // the shadow map was drawn this frame (else the last one was reused)
    bool scene_redrawn =
        false;  // the 3D image was drawn (else, with skip_unchanged, the last one was put back)
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // Uploads a mesh; 0 when the data is invalid (see MeshData::validate).
    virtual MeshId create_mesh(const MeshData& data) = 0;
    virtual void destroy_mesh(MeshId mesh) = 0;
    // pixels: width×height texels, rows bottom-up, 4 bytes (Rgba8) or 1 byte (Alpha8) each; may be null
    // (contents undefined until updated). 0 on bad sizes.
    virtual TextureId create_texture(int width, int height, TextureFormat format, const uint8_t* pixels) = 0;
    // Replaces a sub-rectangle; ignored when it does not fit the texture.
    virtual void update_texture(TextureId texture, int x, int y, int width, int height,
                                const uint8_t* pixels) = 0;
    virtual void destroy_texture(TextureId texture) = 0;

    virtual void begin_frame(int width, int height, glm::vec4 clear_color) = 0;
    virtual void draw_3d(const RenderCamera& camera, std::span<const DrawItem> items,
                         const DirectionalLight& light) = 0;
    virtual void draw_2d(std::span<const Quad2D> quads) = 0;
    virtual void end_frame() = 0;

    // RGBA8, rows bottom-up, of the current target. The headless backend returns the clear colour.
    virtual std::vector<uint8_t> read_pixels(int x, int y, int width, int height) = 0;
    // The framebuffer object frames are drawn into (0 = the window's). Ignored by the headless backend.
    virtual void set_target_framebuffer(uint32_t framebuffer) {}

    // Figures of the frame being drawn (after end_frame: of the frame just finished). A frame that was not
    // drawn again counts no draw calls and no triangles.
    const FrameStats& frame_stats() const { return stats_; }

    // Off by default: every frame is drawn. On: an unchanged frame is skipped (see above).
    void set_skip_unchanged(bool on) { skip_unchanged_ = on; }
    bool skip_unchanged() const { return skip_unchanged_; }
    // The next frame is drawn even when it matches the last one.
    void invalidate() { last_signature_ = 0; }
    // The 3D scene's resolution as a share of the frame's (0.1 to 1): below 1 the 3D passes draw smaller
    // and are stretched over the frame; the interface is always drawn at the frame's full size, so text
    // stays sharp. The headless backend ignores it.
    void set_scene_scale(float scale) { scene_scale_ = std::clamp(scale, 0.1f, 1.0f); }
    float scene_scale() const { return scene_scale_; }

protected:
    // True when the frame with this signature must be drawn; remembers it as the last one drawn.
    bool needs_drawing(uint64_t signature) {
        if (skip_unchanged_ && signature != 0 && signature == last_signature_) return false;
        last_signature_ = signature;
        return true;
    }

    FrameStats stats_;
    bool skip_unchanged_ = false;
    float scene_scale_ = 1.0f;
    uint64_t last_signature_ = 0;  // of the frame in the target; 0 = none or unknown
};

// Needs a current GLES 3.0 context (a Window or an OffscreenContext). Null and *error when the shaders
// do not compile or the context is not GLES 3.
std::unique_ptr<Renderer> create_gl_renderer(std::string* error);
std::unique_ptr<Renderer> create_headless_renderer();

}  // namespace eng
