// The headless backend: keeps resource tables and plans frames exactly like the GL backend, so draw
// calls and triangles are counted the same, but draws nothing.
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/render/frame_plan.h"
#include "engine/render/renderer.h"

namespace eng {

namespace {

// Takes the renderer calls for a frame and turns them into counts instead of pixels. Between
// begin_frame and end_frame, draw_3d and draw_2d only add to frame_; end_frame compares signatures
// with those of earlier frames and counts draw calls and triangles for what would be drawn again.
// Meshes shrink to a triangle count and textures to a version number, which is all that the
// counting and the signatures take from them.
class HeadlessRenderer final : public Renderer {
public:
    MeshId create_mesh(const MeshData& data) override {
        // A mesh that validates but has no indices is refused too, with its own message. Ids start
        // at 1, so the 0 returned here can't be mistaken for a fresh mesh.
        if (std::string why = data.validate(); !why.empty() || data.indices.empty()) {
            log_error("create_mesh: " + (why.empty() ? std::string("no triangles") : why));
            return 0;
        }
        MeshId id = next_mesh_++;
        meshes_[id] = int(data.triangle_count());
        return id;
    }
    void destroy_mesh(MeshId mesh) override { meshes_.erase(mesh); }

    TextureId create_texture(int width, int height, TextureFormat, const uint8_t*) override {
        if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return 0;
        TextureId id = next_texture_++;
        textures_[id] = 1;
        return id;
    }
    void update_texture(TextureId texture, int, int, int, int, const uint8_t*) override {
        // Each update moves the version, even if the pixels are the same; an unknown id is
        // ignored.
        if (auto it = textures_.find(texture); it != textures_.end()) ++it->second;
    }
    void destroy_texture(TextureId texture) override { textures_.erase(texture); }

    void begin_frame(int width, int height, glm::vec4 clear_color) override {
        stats_ = FrameStats{};
        frame_.begin(width, height, clear_color);
    }
    void draw_3d(const RenderCamera& camera, std::span<const DrawItem> items,
                 const DirectionalLight& light) override {
        // The pass is built in place, and its batches are counted only in end_frame, once it is
        // known whether the scene changed.
        Pass3D& pass = frame_.passes.emplace_back();
        plan_frame(camera, items, light.shadows, &pass.plan);
        pass.camera = camera;
        pass.light = light;
        stats_.items_3d += pass.plan.items;
    }
    void draw_2d(std::span<const Quad2D> quads) override {
        frame_.quads.insert(frame_.quads.end(), quads.begin(), quads.end());
    }
    void end_frame() override {
        stats_.quads_2d = int(frame_.quads.size());
        const auto texture_version = [this](TextureId t) {
            auto it = textures_.find(t);
            // Live textures start at version 1, so 0 marks an unknown one.
            return it == textures_.end() ? uint64_t(0) : it->second;
        };
        const auto has_mesh = [this](MeshId m) { return meshes_.count(m) != 0; };
        // Leaving here keeps draw calls and triangles at the zero set by begin_frame, while
        // items_3d and quads_2d are still reported.
        if (!needs_drawing(frame_.signature(texture_version, has_mesh))) {
            stats_.redrawn = false;
            return;
        }
        const uint64_t scene = frame_.scene_signature(has_mesh);
        // If only the quads changed, the 3D passes add nothing and just the 2D work below is
        // counted.
        if (!skip_unchanged_ || scene != last_scene_) {
            stats_.scene_redrawn = true;
            for (const Pass3D& pass : frame_.passes) count(pass);
        }
        last_scene_ = scene;
        stats_.draw_calls += int(plan_quads(frame_.quads).size());
        stats_.triangles += int(frame_.quads.size()) * 2;
    }
    std::vector<uint8_t> read_pixels(int, int, int width, int height) override {
        if (width <= 0 || height <= 0) return {};
        std::vector<uint8_t> out(size_t(width) * height * 4);
        const glm::vec4 k = frame_.clear;
        // Adding 0.5 rounds to the nearest byte: 0.5 * 255 + 0.5 gives 128. Components are
        // expected in 0..1.
        const uint8_t c[4] = {uint8_t(k.x * 255 + 0.5f), uint8_t(k.y * 255 + 0.5f), uint8_t(k.z * 255 + 0.5f),
                              uint8_t(k.w * 255 + 0.5f)};
        for (size_t i = 0; i < out.size(); ++i) out[i] = c[i % 4];
        return out;
    }

private:
    std::unordered_map<MeshId, int> meshes_;            // id → triangle count
    std::unordered_map<TextureId, uint64_t> textures_;  // id → version (moves on update)
    MeshId next_mesh_ = 1;
    TextureId next_texture_ = 1;
    FrameRecord frame_;
    uint64_t shadow_signature_ = 0;
    uint64_t last_scene_ = 0;  // scene signature of the last frame drawn

    // Batches whose mesh is unknown are skipped by the GL backend too; so is a shadow map whose casters
    // stand still.
    void count(const Pass3D& pass) {
        // This lambda hides the member of the same name, so the calls below reach it. A batch with
        // count 10 of a 12-triangle mesh adds one draw call and 120 triangles.
        auto count = [&](const std::vector<Batch>& list, bool triangles) {
            for (const Batch& b : list) {
                auto it = meshes_.find(b.mesh);
                if (it == meshes_.end()) continue;
                ++stats_.draw_calls;
                (triangles ? stats_.triangles : stats_.shadow_triangles) += int(b.count) * it->second;
            }
        };
        if (pass.plan.any_receiver && !pass.plan.shadow.empty()) {
            const uint64_t signature = shadow_signature(pass, 0);
            // The signature outlives the frame, so unchanged shadows add no calls even when the
            // rest of the pass is counted again.
            if (signature != shadow_signature_) {
                shadow_signature_ = signature;
                stats_.shadow_redrawn = true;
                count(pass.plan.shadow, false);
            }
        }
        count(pass.plan.opaque, true);
        count(pass.plan.outline, true);
        count(pass.plan.transparent, true);
    }
};

}  // namespace

std::unique_ptr<Renderer> create_headless_renderer() {
    return std::make_unique<HeadlessRenderer>();
}

}  // namespace eng
