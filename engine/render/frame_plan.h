#pragma once
// Turns a list of DrawItems into the draw calls of a frame, without touching GL, so the GL and headless
// backends batch (and count) the same way, and the order rules can be tested without a context.
//
// Passes, in draw order:
//   shadow      casters only, grouped by mesh (only when some item receives shadows)
//   opaque      grouped by mesh and winding (mirrored transforms flip it); one instanced call per group
//   outline     items with "_Outline" > 0, grouped the same way
//   transparent "_Color" alpha < 1, back to front by view depth; neighbours with the same mesh merge
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/core/math.h"  // the engine-wide GLM configuration

#include "engine/render/renderer.h"

namespace eng {

// Per-instance data, laid out as the vertex shader reads it.
struct InstanceData {
    glm::mat4 model;
    glm::vec4 color;
    glm::vec4 outline_color;
    glm::vec4 params;  // x outline width (pixels at 960 tall), y gloss, z emission, w receives shadow
    // Columns of the normal matrix (inverse transpose of the model's 3x3; w unused), worked out once per
    // instance here rather than for every vertex in the shader: the software rasteriser runs vertex
    // shaders on the drawing thread, where they bound the frame.
    glm::vec4 normal[3];
};

struct Batch {
    MeshId mesh = 0;
    bool mirrored = false;  // model matrix has a negative determinant
    uint32_t first = 0;     // range in FramePlan::instances
    uint32_t count = 0;
};

struct FramePlan {
    std::vector<InstanceData> instances;
    std::vector<Batch> shadow, opaque, outline, transparent;
    bool any_receiver = false;
    int items = 0;

    int draw_calls() const {
        return int((any_receiver ? shadow.size() : 0) + opaque.size() + outline.size() + transparent.size());
    }
};

void plan_frame(const RenderCamera& camera, std::span<const DrawItem> items, bool shadows, FramePlan* plan);

// Interface quads grouped into runs that share a texture and clip rectangle, in list order.
struct QuadRun {
    uint32_t first = 0, count = 0;
    TextureId texture = 0;
    bool clipped = false;
    glm::vec4 clip{0.0f};
};
std::vector<QuadRun> plan_quads(std::span<const Quad2D> quads);

// One draw_3d call, kept until end_frame: the plan and what the passes need besides it.
struct Pass3D {
    FramePlan plan;
    RenderCamera camera;
    DirectionalLight light;  // direction normalised by the GL backend
};

// Everything a frame draws, recorded between begin_frame and end_frame. Both backends fingerprint it the
// same way, so a frame that would come out identical to the one on screen is not drawn again; the
// fingerprint covers every value that reaches a pixel (sizes, clear colour, camera, light, instances,
// batches, quads), whether each mesh drawn still exists, and the version of each texture shown (moved by
// every update; 0 once destroyed). Resources the frame does not use do not count.
struct FrameRecord {
    int width = 0, height = 0;
    glm::vec4 clear{0.0f};
    std::vector<Pass3D> passes;
    std::vector<Quad2D> quads;

    void begin(int w, int h, glm::vec4 clear_color);
    uint64_t signature(const std::function<uint64_t(TextureId)>& texture_version,
                       const std::function<bool(MeshId)>& has_mesh) const;
    // The same for the 3D image alone (size, clear colour and passes): when only the interface changed,
    // the last 3D image can be put back instead of drawn again.
    uint64_t scene_signature(const std::function<bool(MeshId)>& has_mesh) const;
};

// What the shadow map of a pass depends on: the casters (mesh, placement), the light, the items the map is
// fitted around and the map's size. Equal signatures mean the map drawn last is still right.
uint64_t shadow_signature(const Pass3D& pass, int map_size);

}  // namespace eng
