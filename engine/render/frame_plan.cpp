/*
 * Sorts the items of a 3D call into instanced batches and condenses what a frame draws into 64-bit
 * fingerprints. plan_frame copies an item's data into one shared instance array once for each pass
 * that draws it; batches are index ranges into that array, so its order must not change after
 * planning. Quads are not reordered: only neighbours with matching state join a run. The signature
 * functions hash the recorded values in a fixed order, so a new field that affects the picture has
 * to be added there as well.
 */
#include "engine/render/frame_plan.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/matrix.hpp>

#include "engine/render/hasher.h"

namespace eng {

namespace {

const Material& default_material() {
    static const Material m(glm::vec4(1.0f));
    return m;
}

InstanceData make_instance(const DrawItem& item) {
    const Material& mat = item.material ? *item.material : default_material();
    // The inverse transpose keeps normals perpendicular to their surface under uneven scale: a
    // scale of (2, 1, 1) stretches positions in x but multiplies the normal's x by 0.5.
    const glm::mat3 n = glm::inverseTranspose(glm::mat3(item.model));
    return {item.model,
            mat.color(),
            mat.outline_color(),
            glm::vec4(mat.outline_width(), mat.gloss(), mat.emission(), item.receive_shadow ? 1.0f : 0.0f),
            {glm::vec4(n[0], 0.0f), glm::vec4(n[1], 0.0f), glm::vec4(n[2], 0.0f)}};
}

// Negating one axis or three gives a negative determinant and flips the winding; negating two, as
// (-1, -1, 1) does, is a rotation and does not.
bool is_mirrored(const glm::mat4& m) {
    return glm::determinant(glm::mat3(m)) < 0.0f;
}

// Groups the chosen items by (mesh, winding) in order of first appearance and appends their instances.
template <class Pick>
void group(std::span<const DrawItem> items, Pick pick, FramePlan* plan, std::vector<Batch>* out) {
    std::map<std::pair<MeshId, bool>, std::vector<uint32_t>> groups;
    // The map iterates by mesh id, so this keeps the order of first appearance. Meshes 7, 3, 7
    // give a batch of two 7s, then one 3.
    std::vector<std::pair<MeshId, bool>> order;
    for (uint32_t i = 0; i < items.size(); ++i) {
        if (items[i].mesh == 0 || !pick(items[i])) continue;
        auto key = std::make_pair(items[i].mesh, is_mirrored(items[i].model));
        auto [it, inserted] = groups.try_emplace(key);
        if (inserted) order.push_back(key);
        it->second.push_back(i);
    }
    for (const auto& key : order) {
        Batch b{key.first, key.second, uint32_t(plan->instances.size()), 0};
        for (uint32_t i : groups[key]) plan->instances.push_back(make_instance(items[i]));
        b.count = uint32_t(plan->instances.size()) - b.first;
        out->push_back(b);
    }
}

bool transparent(const DrawItem& item) {
    return item.material && item.material->transparent();
}

}  // namespace

// Discards what the plan held before. An item can be appended up to three times: as a caster, as
// opaque or transparent, and as an outline.
void plan_frame(const RenderCamera& camera, std::span<const DrawItem> items, bool shadows, FramePlan* plan) {
    *plan = FramePlan{};
    for (const DrawItem& item : items) {
        if (item.mesh == 0) continue;
        ++plan->items;
        plan->any_receiver |= shadows && item.receive_shadow;
    }
    if (plan->any_receiver)
        group(
            items, [](const DrawItem& i) { return i.cast_shadow; }, plan, &plan->shadow);
    // Opaque and transparent together hold each item with a mesh exactly once; the shadow fitting
    // and shadow_signature rely on this split.
    group(
        items, [](const DrawItem& i) { return !transparent(i); }, plan, &plan->opaque);
    group(
        items, [](const DrawItem& i) { return i.material && i.material->outline_width() > 0; }, plan,
        &plan->outline);

    // Transparent items, farthest first (view-space z grows away from a left-handed camera).
    std::vector<std::pair<float, uint32_t>> order;
    for (uint32_t i = 0; i < items.size(); ++i) {
        if (items[i].mesh == 0 || !transparent(items[i])) continue;
        // Column 3 of the model is its translation, so items are ordered by their origin, not by
        // their nearest point.
        float depth = (camera.view * items[i].model[3]).z;
        order.emplace_back(depth, i);
    }
    // Stable, so items at equal depth keep the caller's order and do not swap between frames.
    std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (auto [depth, i] : order) {
        const DrawItem& item = items[i];
        bool mirrored = is_mirrored(item.model);
        // Only the last batch may grow, since joining an earlier one would break the depth order.
        // A, A, B, A from far to near becomes batches of 2, 1 and 1.
        if (!plan->transparent.empty() && plan->transparent.back().mesh == item.mesh &&
            plan->transparent.back().mirrored == mirrored) {
            ++plan->transparent.back().count;
        } else {
            plan->transparent.push_back({item.mesh, mirrored, uint32_t(plan->instances.size()), 1});
        }
        plan->instances.push_back(make_instance(item));
    }
}

std::vector<QuadRun> plan_quads(std::span<const Quad2D> quads) {
    std::vector<QuadRun> runs;
    for (uint32_t i = 0; i < quads.size(); ++i) {
        const Quad2D& q = quads[i];
        if (!runs.empty()) {
            QuadRun& r = runs.back();
            // The clip rectangle counts only when clipping is on. Comparing with the last run
            // alone keeps overlapping quads in drawing order.
            if (r.texture == q.texture && r.clipped == q.clipped && (!q.clipped || r.clip == q.clip)) {
                ++r.count;
                continue;
            }
        }
        runs.push_back({i, 1, q.texture, q.clipped, q.clip});
    }
    return runs;
}

namespace {

void hash_batches(Hasher& h, const std::vector<Batch>& list, const std::function<bool(MeshId)>& has_mesh) {
    // The length goes first, so a batch moving from one list to the next changes the hash.
    h.put(list.size());
    for (const Batch& b : list) {
        h.put(b.mesh);
        // Batches of a destroyed mesh are skipped when drawn, so the same id can give a different
        // picture.
        h.put(has_mesh(b.mesh));
        h.put(b.mirrored);
        h.put(b.first);
        h.put(b.count);
    }
}

}  // namespace

void FrameRecord::begin(int w, int h, glm::vec4 clear_color) {
    width = w;
    height = h;
    clear = clear_color;
    passes.clear();
    quads.clear();
}

uint64_t FrameRecord::signature(const std::function<uint64_t(TextureId)>& texture_version,
                                const std::function<bool(MeshId)>& has_mesh) const {
    Hasher h;
    h.put(scene_signature(has_mesh));
    h.put(quads.size());
    for (const Quad2D& q : quads) {
        h.put(q.rect);
        h.put(q.color);
        h.put(q.texture);
        if (q.texture) h.put(texture_version(q.texture));
        h.put(q.uv);
        h.put(q.clipped);
        if (q.clipped) h.put(q.clip);
    }
    return h.h;
}

uint64_t FrameRecord::scene_signature(const std::function<bool(MeshId)>& has_mesh) const {
    Hasher h;
    h.put(width);
    h.put(height);
    h.put(clear);
    h.put(passes.size());
    for (const Pass3D& p : passes) {
        h.put(p.camera.view);
        h.put(p.camera.projection);
        h.put(p.camera.position);
        h.put(p.light.direction);
        h.put(p.light.color);
        h.put(p.light.ambient);
        h.put(p.light.ground);
        h.put(p.light.rim);
        h.put(p.light.shadows);
        h.put(p.plan.any_receiver);
        // Raw bytes may be hashed only because there is no padding: 16 + 4 + 4 + 4 + 12 = 40
        // floats.
        static_assert(sizeof(InstanceData) == 40 * sizeof(float), "InstanceData is plain floats");
        h.bytes(p.plan.instances.data(), p.plan.instances.size() * sizeof(InstanceData));
        for (const auto* list : {&p.plan.shadow, &p.plan.opaque, &p.plan.outline, &p.plan.transparent})
            hash_batches(h, *list, has_mesh);
    }
    return h.h;
}

// The camera is left out, so moving it alone keeps the map. Outlines are left out because their
// items already stand in the opaque or transparent list.
uint64_t shadow_signature(const Pass3D& pass, int map_size) {
    Hasher h;
    h.put(map_size);
    h.put(pass.light.direction);
    // The casters, and every item the map is fitted around.
    for (const auto* list : {&pass.plan.shadow, &pass.plan.opaque, &pass.plan.transparent}) {
        h.put(list->size());
        for (const Batch& b : *list) {
            h.put(b.mesh);
            h.put(b.count);
            for (uint32_t i = b.first; i < b.first + b.count; ++i) h.put(pass.plan.instances[i].model);
        }
    }
    return h.h;
}

}  // namespace eng
