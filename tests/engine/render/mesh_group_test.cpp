// MeshGroup: the parts of a composed object drawn as one mesh (colours and gloss in its vertices, copies
// sharing it), the baked inner shading of a hollow shape, and the contact shadow under a group. No GL: the
// headless renderer takes the meshes.
#include <gtest/gtest.h>

#include "engine/core/context.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/mesh_cache.h"
#include "engine/render/mesh_group.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"

namespace eng {
namespace {

class MeshGroupTest : public ::testing::Test {
protected:
    std::unique_ptr<Renderer> renderer_ = create_headless_renderer();
    MeshCache cache_{*renderer_};
    ContextScope world_;

    static MeshRenderer* part(GameObject* parent, const std::string& name, const std::string& mesh, vec3 at,
                              vec4 colour, float gloss = 0.3f) {
        GameObject* o = GameObject::create(name, parent);
        o->transform().set_local_position(at);
        auto* r = o->add_component<MeshRenderer>();
        r->set_mesh(mesh);
        r->material.set_color("_Color", colour);
        r->material.set_float("_Gloss", gloss);
        return r;
    }
    // A two-part model (a red ball on a green stem) at X, drawn as one mesh.
    static GameObject* model(float x) {
        GameObject* m = GameObject::create("model");
        m->transform().set_position({x, 0, 0});
        m->add_component<MeshGroup>();
        part(m, "ball", "sphere 0.3 s12", {0, 0.3f, 0}, {1, 0, 0, 1}, 0.8f);
        part(m, "stem", "cylinder 0.05 0.3 s8", {0, 0.7f, 0}, {0, 1, 0, 1}, 0.1f);
        return m;
    }
    std::vector<DrawItem> collect() {
        std::vector<DrawItem> items;
        collect_draw_items(scene(), cache_, &items);
        return items;
    }
    // The merged mesh's data, built again as the group built it.
    static MeshData merged(GameObject* g) {
        std::vector<MeshGroup::Part> parts;
        for (MeshRenderer* r : g->get_components_in_children<MeshRenderer>())
            parts.push_back(
                {r, r->mesh(), g->transform().world_to_local() * r->transform().local_to_world()});
        std::optional<MeshData> data = merge_parts(parts, *g->get_component<MeshGroup>());
        return data ? *data : MeshData{};
    }
};

TEST_F(MeshGroupTest, CopiesOfAComposedModelAreOneMeshWithTheirPartsColoursInTheVertices) {
    GameObject* a = model(-1);
    model(1);
    std::vector<DrawItem> items = collect();
    ASSERT_EQ(items.size(), 2u) << "one item per model, not per part";
    EXPECT_EQ(items[0].mesh, items[1].mesh) << "copies share the merged mesh";
    EXPECT_EQ(items[0].model[3].x, -1.0f);
    EXPECT_EQ(items[0].material->color(), vec4(1)) << "the colour is in the vertices";

    const MeshData m = merged(a);
    ASSERT_EQ(m.colors.size(), m.positions.size());
    ASSERT_EQ(m.surfaces.size(), m.positions.size());
    int red = 0, green = 0;
    for (size_t i = 0; i < m.positions.size(); ++i) {
        if (m.colors[i] == vec4(1, 0, 0, 1)) {
            ++red;
            EXPECT_FLOAT_EQ(m.surfaces[i].x, 0.8f) << "the ball's gloss";
            EXPECT_LT(m.positions[i].y, 0.61f) << "the ball stays where it was placed";
        } else if (m.colors[i] == vec4(0, 1, 0, 1)) {
            ++green;
            EXPECT_FLOAT_EQ(m.surfaces[i].x, 0.1f) << "the stem's gloss";
            EXPECT_GT(m.positions[i].y, 0.54f);
        }
    }
    EXPECT_GT(red, 0);
    EXPECT_GT(green, 0);
    EXPECT_EQ(red + green, int(m.positions.size()));
}

TEST_F(MeshGroupTest, APartChangingColourOrOutlineAndATransparentPartAreDrawnAsTheyShouldBe) {
    GameObject* a = model(-1);
    GameObject* b = model(1);
    const MeshId shared = collect()[0].mesh;
    // Greyed: another mesh for that copy alone; back to its colour: the shared one again.
    MeshRenderer* ball = a->transform().child(0)->game_object()->get_component<MeshRenderer>();
    ball->material.set_color("_Color", {0.5f, 0.5f, 0.5f, 1});
    std::vector<DrawItem> items = collect();
    EXPECT_NE(items[0].mesh, shared);
    EXPECT_EQ(items[1].mesh, shared);
    ball->material.set_color("_Color", {1, 0, 0, 1});
    EXPECT_EQ(collect()[0].mesh, shared);

    // An outline on a part outlines the merged item, without a new mesh.
    ball->material.set_float("_Outline", 3);
    ball->material.set_color("_OutlineColor", {1, 1, 0, 1});
    items = collect();
    EXPECT_EQ(items[0].mesh, shared);
    EXPECT_EQ(items[0].material->outline_width(), 3.0f);
    EXPECT_EQ(items[0].material->outline_color(), vec4(1, 1, 0, 1));
    EXPECT_EQ(items[1].material->outline_width(), 0.0f);

    // A see-through part is drawn on its own, blended; the rest still merges.
    part(b, "glass", "sphere 0.2", {0, 1, 0}, {1, 1, 1, 0.4f});
    items = collect();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[2].material->transparent());
}

TEST_F(MeshGroupTest, ABakedHollowBoxIsDarkInsideUnderItsRoofAndLitOnTop) {
    // An open-fronted box: floor, roof and back; light falling steeply in from the front.
    GameObject* box = GameObject::create("box");
    auto* g = box->add_component<MeshGroup>();
    g->bake = true;
    g->bake_light = {0, -1, 0.6f};
    part(box, "floor", "box 2 0.1 1 g0.2", {0, -0.55f, 0}, vec4(1));
    part(box, "roof", "box 2 0.1 1 g0.2", {0, 0.55f, 0}, vec4(1));
    part(box, "back", "box 2 1 0.1 g0.2", {0, 0, 0.45f}, vec4(1));
    const MeshData m = merged(box);
    ASSERT_EQ(m.surfaces.size(), m.positions.size());
    int inside = 0, top = 0;
    for (size_t i = 0; i < m.positions.size(); ++i) {
        const vec3 p = m.positions[i], n = m.normals[i];
        const vec4 s = m.surfaces[i];
        if (n.z < -0.9f && std::abs(p.z - 0.4f) < 1e-3f && std::abs(p.y) < 0.3f && std::abs(p.x) < 0.6f) {
            ++inside;  // the back's inner face, in the middle: under the roof and closed in
            EXPECT_LT(s.z, 0.2f) << "key light on the back at " << p.y;
            EXPECT_LT(s.w, 0.97f) << "sky on the back at " << p.y;
        }
        if (n.y > 0.9f && p.y > 0.59f && std::abs(p.x) < 0.9f) {
            ++top;  // the roof's top: open to light and sky
            EXPECT_EQ(s.z, 1.0f);
            EXPECT_GT(s.w, 0.99f);
        }
    }
    EXPECT_GT(inside, 3) << "the back's inner face is cut into a grid of vertices (g0.2)";
    EXPECT_GT(top, 3);
}

TEST_F(MeshGroupTest, AContactShadowLiesUnderTheGroupsLowestPointAsWideAsItIs) {
    GameObject* m = model(2);
    m->get_component<MeshGroup>()->contact_shadow = 0.5f;
    std::vector<DrawItem> items = collect();
    ASSERT_EQ(items.size(), 2u);
    const DrawItem& blob = items[1];
    EXPECT_TRUE(blob.material->transparent());
    EXPECT_FALSE(blob.cast_shadow);
    EXPECT_NEAR(blob.model[3].x, 2.0f, 1e-4f);
    EXPECT_NEAR(blob.model[3].y, 0.0f, 0.01f) << "at the ball's bottom";
    EXPECT_NEAR(glm::length(vec3(blob.model[0])), 0.372f, 0.02f) << "a little wider than the ball (0.3)";
}

}  // namespace
}  // namespace eng
