// Procedural meshes: shape, winding and the descriptor language.
#include "engine/render/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/mesh_cache.h"
#include "engine/render/mesh_renderer.h"

namespace eng {
namespace {

// Signed volume by the divergence theorem: positive only when every triangle winds outward, and close to
// the true volume only when the surface is closed.
float signed_volume(const MeshData& m) {
    // Summed in double because many small, partly cancelling terms would lose precision in float.
    double v = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        glm::vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                  c = m.positions[m.indices[i + 2]];
        // One sixth of the triple product is the signed volume of the tetrahedron from the origin
        // to the triangle: 1/6 for (1,0,0), (0,1,0), (0,0,1), and -1/6 with two corners swapped.
        // Over a closed surface the parts outside the solid cancel, so the origin may lie
        // anywhere.
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return float(v);
}

// Share of triangles whose stored normals agree with their winding.
float normals_agreeing(const MeshData& m) {
    int good = 0, total = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        uint32_t ia = m.indices[i], ib = m.indices[i + 1], ic = m.indices[i + 2];
        glm::vec3 face = glm::cross(m.positions[ib] - m.positions[ia], m.positions[ic] - m.positions[ia]);
        // The cross product's length is twice the triangle's area; a collapsed triangle has no
        // direction to compare, so it is left out of the total.
        if (glm::length(face) < 1e-9f) continue;
        ++total;
        glm::vec3 n = m.normals[ia] + m.normals[ib] + m.normals[ic];
        good += glm::dot(face, n) > 0;
    }
    // With no usable triangle the share is 0, so the 0.99 checks fail instead of dividing by zero.
    return total ? float(good) / total : 0.0f;
}

// One row of the shape table. A volume of 0 skips the size comparison, while the winding and
// normal checks still run.
struct ShapeCase {
    const char* name;
    std::function<MeshData()> build;
    float volume;     // expected
    float tolerance;  // relative
};

TEST(MeshGen, ShapesAreClosedOutwardAndTheRightSize) {
    // Each triangle has sides 1 and 0.5 meeting at 36 degrees, so its area is 0.147. Ten make
    // 1.469, and the 0.4 extrusion gives a volume of about 0.588.
    const float star_area = 5 * 0.5f * 1.0f * 0.5f * std::sin(kPi / 5) * 2;  // 10 triangles centre-tip-notch
    // Volumes are those of the ideal solids, though the meshes are faceted: a 64-sided polygon
    // covers about 99.84% of its circle, well within 1%. The bevelled cylinder is compared with
    // the plain one's volume, so its 3% also covers what the bevel removes.
    const ShapeCase cases[] = {
        {"box",
         [] {
             return meshgen::box({2, 3, 4});
         },
         24.0f, 1e-4f},
        {"rounded_box",
         [] {
             // The pieces add up to 1 + 3 + 2.356 + 0.524, about 6.88. The 2% tolerance is about
             // 0.14, so a sharp cube, at 8, would fail.
             return meshgen::rounded_box({2, 2, 2}, 0.5f, 6);
         },
         // inner cube + six slabs + twelve quarter-cylinder edges + eight sphere-eighth corners
         1.0f + 2 * 0.5f * 3 + kPi * 0.25f * 3 + 4.0f / 3 * kPi * 0.125f, 0.02f},
        {"rounded box cut into a grid",
         [] {
             return meshgen::rounded_box({2, 2, 2}, 0.5f, 6, 0.3f);
         },
         1.0f + 2 * 0.5f * 3 + kPi * 0.25f * 3 + 4.0f / 3 * kPi * 0.125f, 0.02f},
        {"box cut into a grid",
         [] {
             // 0.3 divides none of the sides 2, 1 and 0.5 evenly, so the cells must be fitted to
             // the box for its volume to stay 1.
             return meshgen::box({2, 1, 0.5f}, 0.3f);
         },
         1.0f, 0.001f},
        {"cylinder", [] { return meshgen::cylinder(1, 2, 64); }, 2 * kPi, 0.01f},
        {"bevelled cylinder", [] { return meshgen::cylinder(1, 2, 64, 0.2f); }, 2 * kPi, 0.03f},
        {"cone", [] { return meshgen::cone(1, 3, 64); }, kPi, 0.01f},
        {"sphere", [] { return meshgen::sphere(1, 64); }, 4.0f / 3 * kPi, 0.01f},
        {"hemisphere", [] { return meshgen::hemisphere(1, 64); }, 2.0f / 3 * kPi, 0.02f},
        {"torus", [] { return meshgen::torus(2, 0.5f, 64); }, 2 * kPi * kPi * 2 * 0.25f, 0.02f},
        {"capsule", [] { return meshgen::capsule(0.5f, 3, 64); }, kPi * 0.25f * 2 + 4.0f / 3 * kPi * 0.125f,
         0.01f},
        {"star", [] { return meshgen::extrude(meshgen::star_outline(5, 1, 0.5f), 0.4f); }, star_area * 0.4f,
         0.01f},
        {"heart", [] { return meshgen::extrude(meshgen::heart_outline(1, 64), 0.2f); }, 0, 0},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeshData m = c.build();
        // Fatal, because the helpers below use the indices to read positions and normals directly.
        // It ends the whole test, so later shapes are not tried.
        ASSERT_EQ(m.validate(), "");
        ASSERT_GT(m.triangle_count(), 0u);
        const float v = signed_volume(m);
        EXPECT_GT(v, 0.0f) << "triangles wind inward";
        if (c.volume > 0) {
            EXPECT_NEAR(v, c.volume, c.volume * c.tolerance);
        }
        EXPECT_GT(normals_agreeing(m), 0.99f);
    }
}

TEST(MeshGen, RoundedBoxKeepsItsOuterSize) {
    // The size given is the outer one, with the rounding cut into it. Were the radius added
    // outside, the minimum x would be -0.8.
    MeshData m = meshgen::rounded_box({1, 2, 3}, 0.3f, 4);
    EXPECT_NEAR(m.bounds_min().x, -0.5f, 1e-5f);
    EXPECT_NEAR(m.bounds_max().y, 1.0f, 1e-5f);
    EXPECT_NEAR(m.bounds_max().z, 1.5f, 1e-5f);
}

TEST(MeshGen, BlobFacesUpAndFadesFromItsCentreToNothingAtItsRim) {
    MeshData m = meshgen::blob(0.5f, 16);
    ASSERT_EQ(m.validate(), "");
    ASSERT_EQ(m.colors.size(), m.positions.size());
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const glm::vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                        c = m.positions[m.indices[i + 2]];
        EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f) << "triangle " << i / 3 << " faces down";
    }
    for (size_t i = 0; i < m.positions.size(); ++i) {
        const float r = glm::length(m.positions[i]);
        EXPECT_LE(r, 0.5f + 1e-5f);
        if (r < 1e-6f) {
            EXPECT_EQ(m.colors[i].w, 1.0f);
        }
        if (r > 0.5f - 1e-4f) {
            EXPECT_EQ(m.colors[i].w, 0.0f) << "the rim is fully faded";
        }
    }
}

TEST(MeshGen, LatheOfACupProfileStaysOutward) {
    // An open cup (no lid): walls turned from a profile that ends away from the axis.
    const glm::vec2 profile[] = {{0, 0}, {0.4f, 0}, {0.5f, 1}};
    // No volume is checked: an open surface encloses none, and signed_volume would then depend on
    // where the origin lies.
    MeshData m = meshgen::lathe(profile, 24);
    ASSERT_EQ(m.validate(), "");
    EXPECT_GT(normals_agreeing(m), 0.99f);
    // Holds only if a column of vertices lies on the x axis: with 24 segments, a half-step offset
    // would reach just 0.5 * cos(7.5 degrees) = 0.496.
    EXPECT_NEAR(m.bounds_max().x, 0.5f, 1e-4f);
}

TEST(MeshData, AppendWithMirrorKeepsWindingOutward) {
    MeshData m;
    // Scaling x by -1 flips handedness, so append has to reverse the corner order of these
    // triangles to keep them facing outward.
    m.append(meshgen::sphere(1, 16), glm::scale(glm::mat4(1.0f), {-1, 1, 1}));
    m.append(meshgen::box({1, 1, 1}), glm::translate(glm::mat4(1.0f), {3, 0, 0}));
    ASSERT_EQ(m.validate(), "");
    // The sphere adds a little under 4.19 and the box 1. An inverted sphere would bring the sum to
    // about -3.
    EXPECT_GT(signed_volume(m), 4.0f) << "mirrored part turned inside out";
    EXPECT_GT(normals_agreeing(m), 0.99f);
}

TEST(MeshDescriptor, ParsesOrNamesTheFault) {
    struct Case {
        const char* text;
        const char* error;  // empty when it should parse
    };
    const Case cases[] = {
        {"rounded_box 1 1 1 r0.1", ""},
        {"  sphere   0.5 s12 ", ""},
        {"cylinder 0.5 1 b0.05", ""},
        {"lathe 0,0 0.4,0 0.5,1 0,1.2", ""},
        {"star 5 1 0.5 0.2", ""},
        {"heart 1 0.3", ""},
        {"extrude 0,0 1,0 0,1 d0.2", ""},
        {"", "empty descriptor"},
        {"pyramid 1", "unknown kind 'pyramid'"},
        {"sphere", "expects 1 number(s), got 0"},
        {"box 1 1", "expects 3 number(s), got 2"},
        {"box 1 -1 1", "sizes must be positive"},
        {"sphere 1 s2", "segments must be 3..256"},
        {"rounded_box 1 1 1 r0.1 s1", ""},
        {"rounded_box 1 1 1 r0.1 s0", "segments must be 1..256"},
        {"sphere 1 x5", "bad token 'x5'"},
        {"lathe 0,0 a,1", "bad point 'a,1'"},
        {"lathe -1,0 0,1", "must not be negative"},
        {"extrude 0,0 1,0 0,1", "positive depth"},
        {"box 2 1 1 g0.25", ""},
        {"rounded_box 2 1 1 r0.1 s2 g0.5", ""},
        {"box 1 1 1 g0", "grid spans must be at least 0.01"},
        {"blob 0.5 s16", ""},
        {"blob", "expects 1 number(s), got 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        auto mesh = mesh_from_descriptor(c.text, &error);
        if (*c.error == '\0') {
            ASSERT_TRUE(mesh.has_value()) << error;
            EXPECT_EQ(mesh->validate(), "");
            EXPECT_GT(mesh->triangle_count(), 0u);
        } else {
            EXPECT_FALSE(mesh.has_value());
            // The row's text need only appear somewhere in the message, but the message must also
            // quote the whole descriptor, even an empty one.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_NE(error.find(std::string("\"") + c.text + "\""), std::string::npos)
                << "names the descriptor";
        }
    }
}

TEST(MeshCache, SharesMeshesByNormalisedDescriptor) {
    auto renderer = create_headless_renderer();
    MeshCache cache(*renderer);
    MeshId a = cache.get("rounded_box 1 1 1 r0.1");
    EXPECT_NE(a, 0u);
    EXPECT_EQ(cache.get("rounded_box  1 1 1   r0.1"), a);
    EXPECT_NE(cache.get("rounded_box 1 1 1 r0.2"), a);

    std::string error;
    EXPECT_EQ(cache.get("blobby 1", &error), 0u);
    EXPECT_NE(error.find("blobby"), std::string::npos);
    // Cleared so that the check below proves the second request reports the fault itself, rather
    // than finding the first message still there.
    error.clear();
    EXPECT_EQ(cache.get("blobby 1", &error), 0u) << "a bad descriptor stays bad";
    EXPECT_FALSE(error.empty());
    // Two good descriptors plus the failed one; the respaced and the repeated requests add no
    // entry.
    EXPECT_EQ(cache.size(), 3u);
}

TEST(MeshLod, CurvesGetFewerSegmentsOnlyWhenSmallOnScreen) {
    const LodShape corner{0.02f, true, 4}, round{0.5f, false, 32}, authored{0.5f, false, 12};
    const std::pair<float, int> corners[] = {{0.5f, 1}, {1.7f, 1}, {2, 2},  {6.5f, 2},
                                             {7, 3},    {14, 3},   {20, 4}, {500, 4}};
    for (auto [px, segments] : corners)
        EXPECT_EQ(lod_segments_for(corner, px), segments) << px << " px corner";
    const std::pair<float, int> rounds[] = {{2, 8},   {6.5f, 8}, {7, 12},  {14, 12},
                                            {20, 16}, {50, 24},  {500, 32}};
    for (auto [px, segments] : rounds) EXPECT_EQ(lod_segments_for(round, px), segments) << px << " px round";
    EXPECT_EQ(lod_segments_for(authored, 500), 12) << "never more than the descriptor gives";
    EXPECT_EQ(lod_segments_for(authored, 2), 8);

    struct Shape {
        const char* text;
        std::optional<float> radius;
        int segments;
    };
    // The radius is the one that sets the visible curve: the cylinder's own 0.2, not its 0.05
    // bevel, and the torus's 0.4 ring, not its 0.1 tube. Without an s token the count is 4 for a
    // rounded box and 32 for the round kinds listed.
    const Shape shapes[] = {
        {"rounded_box 2.5 0.08 1 r0.02", 0.02f, 4},
        {"rounded_box 1 1 1", 0.1f, 4},  // the default radius
        {"rounded_box 1 1 1 r0.02 s2", 0.02f, 2},
        {"sphere 0.3", 0.3f, 32},
        {"sphere 0.3 s12", 0.3f, 12},
        {"cylinder 0.2 1 b0.05 s24", 0.2f, 24},
        {"torus 0.4 0.1", 0.4f, 32},
        {"lathe 0,0 0.4,0 0.25,1 0,1.2", 0.4f, 32},  // the widest point
        {"box 1 1 1", std::nullopt, 0},
        {"heart 1 0.3", std::nullopt, 0},
    };
    for (const Shape& k : shapes) {
        const std::optional<LodShape> shape = lod_shape(k.text);
        EXPECT_EQ(shape.has_value(), k.radius.has_value()) << k.text;
        // EXPECT does not stop the loop, so this guards the dereferences below. It also means the
        // 0 segments of the shapes without a radius are never compared.
        if (!shape || !k.radius) continue;
        EXPECT_FLOAT_EQ(shape->radius, *k.radius) << k.text;
        EXPECT_EQ(shape->segments, k.segments) << k.text;
    }

    // One plank near the camera, one far: 500 px a unit at depth 1 makes its 0.02 corner 20 px at depth
    // 0.5 and 1 px at depth 10.
    auto renderer = create_headless_renderer();
    MeshCache cache(*renderer);
    for (float depth : {0.5f, 10.0f}) {
        GameObject* plank = GameObject::create("plank");
        plank->transform().set_position({0, 0, depth});
        plank->add_component<MeshRenderer>()->set_mesh("rounded_box 2.5 0.08 1 r0.02");
    }
    const LodView lod{glm::mat4(1.0f), 500};
    std::vector<DrawItem> with_lod, without;
    collect_draw_items(scene(), cache, &with_lod, &lod);
    collect_draw_items(scene(), cache, &without);
    // Cleared before the ASSERT, so a failure there cannot leave the planks in the shared scene
    // for later tests. The draw items are still readable afterwards.
    scene().clear();
    ASSERT_EQ(with_lod.size(), 2u);
    EXPECT_EQ(with_lod[0].mesh, cache.get("rounded_box 2.5 0.08 1 r0.02")) << "near: full detail";
    // The reduced mesh is the cache entry for the same descriptor with s1 added. The near plank
    // keeps the plain descriptor because 4 segments is already its default.
    EXPECT_EQ(with_lod[1].mesh, cache.get("rounded_box 2.5 0.08 1 r0.02 s1")) << "far: one segment";
    EXPECT_EQ(without[1].mesh, without[0].mesh) << "no view, no level of detail";
}

}  // namespace
}  // namespace eng
