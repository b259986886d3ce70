// MeshGroup: the parts of a composed object drawn as one mesh (colours and gloss in its vertices, copies
// sharing it), worked out again when a part changes and only then, the baked inner shading of a hollow
// shape, and the contact shadow under a group. No GL: the headless renderer takes the meshes.
#include <gtest/gtest.h>

#include <functional>

#include <glm/gtc/matrix_transform.hpp>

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
    // A two-part model (a red ball on a green stem, the stem on a holder) at X, drawn as one mesh.
    static GameObject* model(float x) {
        GameObject* m = GameObject::create("model");
        m->transform().set_position({x, 0, 0});
        m->add_component<MeshGroup>();
        part(m, "ball", "sphere 0.3 s12", {0, 0.3f, 0}, {1, 0, 0, 1}, 0.8f);
        part(GameObject::create("holder", m), "stem", "cylinder 0.05 0.3 s8", {0, 0.7f, 0}, {0, 1, 0, 1},
             0.1f);
        return m;
    }
    static GameObject* child(GameObject* m, const char* path) {
        return m->transform().find(path)->game_object();
    }
    static MeshRenderer* renderer(GameObject* m, const char* path) {
        return child(m, path)->get_component<MeshRenderer>();
    }
    std::vector<DrawItem> collect(const LodView* lod = nullptr) {
        std::vector<DrawItem> items;
        collect_draw_items(scene(), cache_, &items, lod);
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
    MeshRenderer* ball = renderer(a, "ball");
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

// Each change to a part (its place or one above it, its showing, its material, mesh or shadow flags) and
// to the group's bake makes the group work its parts out again, into what a copy changed so from the
// start draws; a value set to what it was, or the group moving, does not, and neither does a frame
// without a change.
TEST_F(MeshGroupTest, AGroupWorksItsPartsOutAgainWhenOneChangesAndOnlyThen) {
    struct Case {
        const char* what;
        std::function<void(GameObject*)> change;
        bool rebuilds;
    };
    const Case cases[] = {
        {"a part moved",
         [](GameObject* m) {
             child(m, "ball")->transform().set_local_position({0.2f, 0.3f, 0});
         },
         true},
        {"a part turned",
         [](GameObject* m) {
             child(m, "ball")->transform().set_local_euler_angles({0, 0, 30});
         },
         true},
        {"a part grown", [](GameObject* m) { child(m, "ball")->transform().set_local_scale(vec3(1.5f)); },
         true},
        {"the object between a part and the group moved",
         [](GameObject* m) {
             child(m, "holder")->transform().set_local_position({0, 0.2f, 0});
         },
         true},
        {"a part moved to another parent",
         [](GameObject* m) { child(m, "holder/stem")->transform().set_parent(&m->transform(), false); },
         true},
        {"a part hidden", [](GameObject* m) { child(m, "ball")->set_active(false); }, true},
        {"an object above a part hidden", [](GameObject* m) { child(m, "holder")->set_active(false); }, true},
        {"a part's renderer switched off", [](GameObject* m) { renderer(m, "ball")->set_enabled(false); },
         true},
        {"a part recoloured",
         [](GameObject* m) {
             renderer(m, "ball")->material.set_color("_Color", {0.5f, 0.5f, 0.5f, 1});
         },
         true},
        {"a part's gloss",
         [](GameObject* m) { renderer(m, "holder/stem")->material.set_float("_Gloss", 0.9f); }, true},
        {"a part's mesh", [](GameObject* m) { renderer(m, "ball")->set_mesh("sphere 0.4 s12"); }, true},
        {"a part added",
         [](GameObject* m) {
             part(m, "cap", "box 0.2 0.1 0.2", {0, 1, 0}, {0, 0, 1, 1});
         },
         true},
        {"every part's shadow flags",
         [](GameObject* m) {
             for (MeshRenderer* r : m->get_components_in_children<MeshRenderer>())
                 r->cast_shadows = r->receive_shadows = false;
         },
         true},
        {"the group's bake", [](GameObject* m) { m->get_component<MeshGroup>()->bake = true; }, true},
        {"a part set to where it is",
         [](GameObject* m) {
             child(m, "ball")->transform().set_local_position({0, 0.3f, 0});
         },
         false},
        {"a part given its own colour",
         [](GameObject* m) {
             renderer(m, "ball")->material.set_color("_Color", {1, 0, 0, 1});
         },
         false},
        {"the group moved",
         [](GameObject* m) {
             m->transform().set_position({0, 2, 0});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* a = model(-1);
        const MeshGroup& group = *a->get_component<MeshGroup>();
        const MeshId before = collect()[0].mesh;
        const uint64_t built = group.rebuilds();
        EXPECT_EQ(collect()[0].mesh, before);
        EXPECT_EQ(group.rebuilds(), built) << "a frame without a change";
        c.change(a);
        collect();
        EXPECT_EQ(group.rebuilds(), built + (c.rebuilds ? 1 : 0));
        c.change(model(1));
        const std::vector<DrawItem> items = collect();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].mesh, items[1].mesh) << "the changed model draws as one made so";
        EXPECT_EQ(items[0].cast_shadow, items[1].cast_shadow);
        EXPECT_EQ(items[0].receive_shadow, items[1].receive_shadow);
        if (!c.rebuilds) {
            EXPECT_EQ(items[0].mesh, before);
        }
        scene().clear();
    }
}

// The level of detail follows the camera: the group is worked out again when a part's segments change
// with its size on screen, not while they stay.
TEST_F(MeshGroupTest, AGroupTakesFewerSegmentsWhenItIsSmallOnScreen) {
    GameObject* m = model(0);
    const MeshGroup& group = *m->get_component<MeshGroup>();
    const LodView near{glm::translate(mat4(1.0f), {0, 0, 2}), 2000}, far{near.view, 20};
    const MeshId detailed = collect(&near)[0].mesh;
    const uint64_t built = group.rebuilds();
    EXPECT_EQ(collect(&near)[0].mesh, detailed);
    EXPECT_EQ(group.rebuilds(), built);
    const MeshId small = collect(&far)[0].mesh;
    EXPECT_NE(small, detailed);
    EXPECT_EQ(group.rebuilds(), built + 1);
    EXPECT_EQ(collect(&far)[0].mesh, small);
    EXPECT_EQ(collect(&near)[0].mesh, detailed) << "back near, the detailed mesh the cache still has";
    EXPECT_EQ(group.rebuilds(), built + 2);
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
