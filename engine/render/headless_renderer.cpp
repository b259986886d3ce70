// The headless backend: keeps resource tables and plans frames exactly like the GL backend, so draw
// calls and triangles are counted the same, but draws nothing.
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/render/frame_plan.h"
#include "engine/render/renderer.h"

namespace eng {

namespace {

class HeadlessRenderer final : public Renderer {
public:
    MeshId create_mesh(const MeshData& data) override {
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
        textures_[id] = true;
        return id;
    }
    void update_texture(TextureId, int, int, int, int, const uint8_t*) override {}
    void destroy_texture(TextureId texture) override { textures_.erase(texture); }

    void begin_frame(int width, int height, glm::vec4 clear_color) override {
        stats_ = FrameStats{};
        quads_.clear();
        clear_ = clear_color;
    }
    void draw_3d(const RenderCamera& camera, std::span<const DrawItem> items,
                 const DirectionalLight& light) override {
        plan_frame(camera, items, light.shadows, &plan_);
        stats_.items_3d += plan_.items;
        // Batches whose mesh is unknown are skipped by the GL backend too.
        auto count = [&](const std::vector<Batch>& list, bool triangles) {
            for (const Batch& b : list) {
                auto it = meshes_.find(b.mesh);
                if (it == meshes_.end()) continue;
                ++stats_.draw_calls;
                if (triangles) stats_.triangles += int(b.count) * it->second;
            }
        };
        if (plan_.any_receiver && !plan_.shadow.empty()) count(plan_.shadow, false);
        count(plan_.opaque, true);
        count(plan_.outline, true);
        count(plan_.transparent, true);
    }
    void draw_2d(std::span<const Quad2D> quads) override {
        quads_.insert(quads_.end(), quads.begin(), quads.end());
    }
    void end_frame() override {
        stats_.quads_2d = int(quads_.size());
        stats_.draw_calls += int(plan_quads(quads_).size());
        stats_.triangles += int(quads_.size()) * 2;
        quads_.clear();
    }
    std::vector<uint8_t> read_pixels(int, int, int width, int height) override {
        if (width <= 0 || height <= 0) return {};
        std::vector<uint8_t> out(size_t(width) * height * 4);
        const uint8_t c[4] = {uint8_t(clear_.x * 255 + 0.5f), uint8_t(clear_.y * 255 + 0.5f),
                              uint8_t(clear_.z * 255 + 0.5f), uint8_t(clear_.w * 255 + 0.5f)};
        for (size_t i = 0; i < out.size(); ++i) out[i] = c[i % 4];
        return out;
    }

private:
    std::unordered_map<MeshId, int> meshes_;  // id → triangle count
    std::unordered_map<TextureId, bool> textures_;
    MeshId next_mesh_ = 1;
    TextureId next_texture_ = 1;
    FramePlan plan_;
    std::vector<Quad2D> quads_;
    glm::vec4 clear_{0.0f};
};

}  // namespace

std::unique_ptr<Renderer> create_headless_renderer() {
    return std::make_unique<HeadlessRenderer>();
}

}  // namespace eng
