#pragma once
// Procedural meshes. Goods models are composed from these in templates, so a model is data, not art files.
//
// Winding: every generator emits triangles (a, b, c) whose cross product (b - a) × (c - a) points out of
// the surface. In the game's left-handed world (camera looking toward +z) those triangles appear clockwise
// on screen, which is what the GL backend treats as front-facing.
//
// Descriptors name a mesh in one line of text, as templates write them:
//   box W H D [gG]                    rounded_box W H D [rR] [sN] [gG] cylinder R H [bBEVEL] [sN]
//   cone R H [sN]                     sphere R [sN]                    hemisphere R [sN]
//   torus R r [sN]                    capsule R H [sN]                 lathe r,y r,y ... [sN]
//   star POINTS OUTER INNER DEPTH     heart SIZE DEPTH [sN]            extrude x,y x,y ... dDEPTH
//   blob R [sN]  a flat disc facing up whose vertex alpha falls from 1 at the centre to 0 at the rim
//                (a soft contact shadow, drawn dark and transparent under an object)
// Sizes are full extents (W H D, H), radii are radii; sN sets the segment count around or along curves
// (3 to 256; a rounded box's corner segments 1 to 256, default 4); gG cuts a box's flat faces into cells
// no longer than G (see MeshGroup's bake).
// Shapes are centred on the origin; turned shapes stand on the y axis.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"  // the engine-wide GLM configuration

namespace eng {

constexpr glm::vec4 kPlainSurface{-1.0f, -1.0f, 1.0f, 1.0f};  // the item's gloss and emission, nothing baked

struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;  // one per position, unit length
    std::vector<glm::vec4> colors;   // empty, or one per position
    std::vector<glm::vec2> uvs;      // empty, or one per position
    // Empty, or one per position: gloss, emission (below 0: the drawn item's own), then the share of the
    // key light and of the ambient light that reach the vertex (1 = all; baked occlusion).
    std::vector<glm::vec4> surfaces;
    std::vector<uint32_t> indices;  // triangles

    size_t vertex_count() const { return positions.size(); }
    size_t triangle_count() const { return indices.size() / 3; }
    // Appends another mesh moved by transform (normals follow); attribute sets stay consistent.
    void append(const MeshData& other, const glm::mat4& transform = glm::mat4(1.0f));
    // Axis-aligned bounds of the positions; both zero for an empty mesh.
    glm::vec3 bounds_min() const;
    glm::vec3 bounds_max() const;
    // Empty string when the arrays agree in size and every index is in range; otherwise what is wrong.
    std::string validate() const;
};

namespace meshgen {

// SPAN above 0 cuts the flat part of each face into a grid of cells no longer than it (for shading
// baked into the vertices); 0 leaves it one quad.
MeshData box(glm::vec3 size, float span = 0.0f);
MeshData rounded_box(glm::vec3 size, float radius, int segments = 4, float span = 0.0f);
MeshData cylinder(float radius, float height, int segments = 32, float bevel = 0.0f);
MeshData cone(float radius, float height, int segments = 32);
MeshData sphere(float radius, int segments = 32);
MeshData hemisphere(float radius, int segments = 32);  // dome up, flat base at y = 0
MeshData torus(float radius, float tube_radius, int segments = 32);
MeshData capsule(float radius, float height, int segments = 32);  // height includes both caps
// Surface of revolution about the y axis. profile holds (radius, y) points from bottom to top; start and
// end on the axis (radius 0) for a closed solid. Corners sharper than about 40° keep split normals.
MeshData lathe(std::span<const glm::vec2> profile, int segments = 32, bool closed_loop = false);
// A flat 2D outline (any winding, concave allowed, no self-crossings) extruded along z by depth.
MeshData extrude(std::span<const glm::vec2> outline, float depth);
// A disc of RADIUS in the xz plane facing +y, vertex colours white with alpha falling smoothly from 1 at
// the centre to 0 at the rim.
MeshData blob(float radius, int segments = 24);

std::vector<glm::vec2> star_outline(int points, float outer_radius, float inner_radius);
std::vector<glm::vec2> heart_outline(float size, int segments = 48);

}  // namespace meshgen

// Builds the mesh a descriptor names (grammar above). nullopt and *error naming the descriptor and the
// offending token when it does not parse.
std::optional<MeshData> mesh_from_descriptor(std::string_view descriptor, std::string* error);
// Level of detail: curved meshes may be drawn with fewer segments than their descriptor gives (its sN, or
// the default) when their curves are small on screen, never with more: a rounded box's corners (1 to 4)
// and the turned shapes (sphere, hemisphere, cylinder, cone, capsule, torus, lathe: 8 up, around).
constexpr int kRoundedBoxSegments = 4, kRoundSegments = 32;
struct LodShape {
    float radius = 0;      // of the curve that sets the segments, in mesh units
    bool corners = false;  // a rounded box's corners (else a turned shape)
    int segments = 0;      // what the descriptor gives: the most detail
};
// The shape's curve for a curved mesh, else nullopt.
std::optional<LodShape> lod_shape(std::string_view descriptor);
// The fewest segments (of the steps above, at most the shape's own) that keep a curve of RADIUS_PX
// pixels within half a pixel of the true one.
int lod_segments_for(const LodShape& shape, float radius_px);

// The descriptor with its whitespace normalised, used as a cache key ("sphere  0.5" == "sphere 0.5").
std::string normalize_descriptor(std::string_view descriptor);

}  // namespace eng
