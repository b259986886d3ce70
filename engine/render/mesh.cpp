/*
 * Builds triangle meshes from formulas or from one-line text descriptors, and joins them together.
 * mesh_from_descriptor splits the text into words, sorts them into typed arguments, checks them
 * against the kind and calls a generator. The turned shapes prepare a 2D profile and hand it to
 * lathe, outlines go to extrude, and both boxes share one grid builder. Generators fill the
 * parallel arrays of a MeshData, with indices pointing into them. lod_shape reads the same text
 * without building a mesh, and lod_segments_for turns its answer and an on-screen radius into a
 * segment count, so the defaults used on both paths have to agree.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/parse.h"

namespace eng {

// ---------------------------------------------------------------------------------------------------------
// MeshData

void MeshData::append(const MeshData& other, const glm::mat4& transform) {
    // Taken before the loop grows positions: the other mesh's indices count from its own vertex 0,
    // so each is shifted by the number of vertices already here.
    const uint32_t base = uint32_t(positions.size());
    // The inverse transpose keeps normals perpendicular to the surface under uneven scaling, where
    // the plain matrix would tilt them. It needs an invertible transform, so no axis may be scaled
    // to 0.
    const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    // Keep optional attributes aligned: fill whichever side lacks them with neutral values.
    const bool want_colors = !colors.empty() || !other.colors.empty();
    const bool want_uvs = !uvs.empty() || !other.uvs.empty();
    const bool want_surfaces = !surfaces.empty() || !other.surfaces.empty();
    // These fills must run before the loop, while positions.size() is still the old vertex count.
    // Appending 3 coloured vertices to 4 uncoloured ones first writes 4 whites, then copies 3
    // colours, giving 7 of each. When neither side has the attribute it stays empty.
    if (want_colors && colors.empty()) colors.assign(positions.size(), glm::vec4(1.0f));
    if (want_uvs && uvs.empty()) uvs.assign(positions.size(), glm::vec2(0.0f));
    if (want_surfaces && surfaces.empty()) surfaces.assign(positions.size(), kPlainSurface);
    for (size_t i = 0; i < other.positions.size(); ++i) {
        positions.push_back(glm::vec3(transform * glm::vec4(other.positions[i], 1.0f)));
        normals.push_back(glm::normalize(normal_matrix * other.normals[i]));
        if (want_colors) colors.push_back(other.colors.empty() ? glm::vec4(1.0f) : other.colors[i]);
        if (want_uvs) uvs.push_back(other.uvs.empty() ? glm::vec2(0.0f) : other.uvs[i]);
        if (want_surfaces) surfaces.push_back(other.surfaces.empty() ? kPlainSurface : other.surfaces[i]);
    }
    // A mirroring transform turns the surface inside out; swap two corners to keep the winding outward.
    const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
    // Whole triples are read, so a trailing incomplete triangle in the other mesh is left out.
    for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
        indices.push_back(base + other.indices[i]);
        indices.push_back(base + other.indices[i + (mirrored ? 2 : 1)]);
        indices.push_back(base + other.indices[i + (mirrored ? 1 : 2)]);
    }
}

// Starts from a real vertex rather than from zero, so a mesh lying wholly on one side of the
// origin does not get the origin pulled into its bounds.
glm::vec3 MeshData::bounds_min() const {
    if (positions.empty()) return glm::vec3(0.0f);
    glm::vec3 m = positions[0];
    for (const auto& p : positions) m = glm::min(m, p);
    return m;
}

glm::vec3 MeshData::bounds_max() const {
    if (positions.empty()) return glm::vec3(0.0f);
    glm::vec3 m = positions[0];
    for (const auto& p : positions) m = glm::max(m, p);
    return m;
}

// Reports the first mismatch found, sizes before indices. Normals are mandatory, while the other
// attributes may be empty but not partly filled. An empty mesh passes.
std::string MeshData::validate() const {
    if (normals.size() != positions.size()) return "normals do not match positions";
    if (!colors.empty() && colors.size() != positions.size()) return "colours do not match positions";
    if (!uvs.empty() && uvs.size() != positions.size()) return "uvs do not match positions";
    if (!surfaces.empty() && surfaces.size() != positions.size()) return "surfaces do not match positions";
    if (indices.size() % 3 != 0) return "index count is not a multiple of 3";
    for (uint32_t i : indices)
        if (i >= positions.size()) return "index " + std::to_string(i) + " out of range";
    return {};
}

namespace meshgen {

namespace {

// Grows three arrays in step, so a caller can read positions.size() as the index of the next
// vertex. Colours and surfaces stay empty, which MeshData allows.
void add_vertex(MeshData& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
}

// One ring of a lathe: a profile point with the 2D normal it is swept with.
struct Ring {
    glm::vec2 point;   // (radius, y)
    glm::vec2 normal;  // (radial, y), unit
    float v;           // texture v along the profile
};

// Turns the segment's direction a quarter turn clockwise, so the normal lies to the right of
// travel. A wall going up, (0, 1), gives (1, 0), away from the axis; a base running outward, (1,
// 0), gives (0, -1), down. This is why profiles must run from bottom to top. A zero-length segment
// falls back to (1, 0).
glm::vec2 segment_normal(glm::vec2 a, glm::vec2 b) {
    glm::vec2 d = b - a;
    float len = glm::length(d);
    return len > 0 ? glm::vec2(d.y, -d.x) / len : glm::vec2(1, 0);
}

// Arc points (inclusive) around centre from angle a0 to a1 (radians, in the (radius, y) plane).
void push_arc(std::vector<glm::vec2>& out, glm::vec2 centre, float radius, float a0, float a1, int steps) {
    // Writes steps + 1 points, both ends included, so steps must be at least 1 for the division.
    for (int i = 0; i <= steps; ++i) {
        float a = a0 + (a1 - a0) * float(i) / float(steps);
        out.push_back(centre + radius * glm::vec2(std::cos(a), std::sin(a)));
    }
}

}  // namespace

// Sweeps the profile around y in two stages: it first turns profile points into rings with
// normals, then places segments + 1 vertices per ring and joins neighbouring rings with strips.
// Splitting corners at the ring stage lets the strip loop treat smooth and sharp profiles alike.
MeshData lathe(std::span<const glm::vec2> profile_in, int segments, bool closed_loop) {
    MeshData m;
    // Drop repeated points: they give zero-length segments with no direction.
    std::vector<glm::vec2> profile;
    for (glm::vec2 p : profile_in)
        if (profile.empty() || glm::distance(profile.back(), p) > 1e-6f) profile.push_back(p);
    // A closed loop joins its last point to the first by itself, so a repeated end point would add
    // a zero-length segment.
    if (closed_loop && profile.size() > 2 && glm::distance(profile.front(), profile.back()) < 1e-6f)
        profile.pop_back();
    const size_t n = profile.size();
    // Too few points or segments give an empty mesh, not an error, and an empty mesh also passes
    // validate.
    if (n < 2 || segments < 3) return m;

    // Rings: smooth corners share one averaged normal, sharp ones get two rings with split normals.
    const float sharp_cos = std::cos(glm::radians(40.0f));
    // Running distance along the profile, so that v on an open profile follows real length and a
    // texture is not squeezed where points lie close together. The floor on the total keeps the
    // division for v from hitting zero.
    std::vector<float> length(n, 0.0f);
    for (size_t i = 1; i < n; ++i) length[i] = length[i - 1] + glm::distance(profile[i - 1], profile[i]);
    const float total = std::max(length[n - 1], 1e-6f);
    std::vector<Ring> rings;
    // A closed loop visits point 0 twice, first with v = 0 and last with v = 1. With 16 points, k
    // = 16 wraps to i = 0. Without the extra ring the last strip would be missing.
    const size_t count = closed_loop ? n + 1 : n;
    for (size_t k = 0; k < count; ++k) {
        size_t i = k % n;
        float v = closed_loop ? float(k) / float(n) : length[i] / total;
        bool has_prev = closed_loop || i > 0;
        bool has_next = closed_loop || i + 1 < n;
        glm::vec2 prev_n = has_prev ? segment_normal(profile[(i + n - 1) % n], profile[i]) : glm::vec2(0);
        glm::vec2 next_n = has_next ? segment_normal(profile[i], profile[(i + 1) % n]) : glm::vec2(0);
        if (!has_prev) {
            rings.push_back({profile[i], next_n, v});
        } else if (!has_next) {
            rings.push_back({profile[i], prev_n, v});
        } else if (glm::dot(prev_n, next_n) >= sharp_cos) {
            // The dot product of unit normals is the cosine of the turn. At most 40 degrees counts
            // as smooth, so the sum cannot be zero and normalize is well defined. A 16-step half
            // circle turns 11.25 degrees per point and is averaged; a cylinder's 90-degree rim has
            // dot 0 and is split.
            rings.push_back({profile[i], glm::normalize(prev_n + next_n), v});
        } else {
            // The order matters: the ring with the earlier segment's normal closes the strip
            // below, and the one with the later normal opens the strip above.
            rings.push_back({profile[i], prev_n, v});
            rings.push_back({profile[i], next_n, v});
        }
    }

    // One column more than there are segments: the last repeats the first column's place with u =
    // 1 instead of 0, so the texture does not run backwards across the seam.
    const uint32_t stride = uint32_t(segments + 1);
    for (const Ring& r : rings) {
        for (int j = 0; j <= segments; ++j) {
            float a = 2.0f * kPi * float(j) / float(segments);
            glm::vec3 dir(std::cos(a), 0.0f, std::sin(a));
            glm::vec3 p = dir * r.point.x + glm::vec3(0, r.point.y, 0);
            glm::vec3 nrm = glm::normalize(dir * r.normal.x + glm::vec3(0, r.normal.y, 0));
            add_vertex(m, p, nrm, {float(j) / float(segments), r.v});
        }
    }
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        // Exact comparison is enough here. Both rings of a pair copy the same profile entry, and
        // neighbouring points that nearly coincide were dropped earlier.
        if (rings[i].point == rings[i + 1].point) continue;  // split-normal pair: no surface between them
        const bool bottom_on_axis = rings[i].point.x <= 1e-6f;
        const bool top_on_axis = rings[i + 1].point.x <= 1e-6f;
        for (int j = 0; j < segments; ++j) {
            // a and b lie on the lower ring, d and c above them, with b and c one step further in
            // angle. On a profile that runs upward, (a, c, b) and (a, d, c) both face away from
            // the axis.
            uint32_t a = uint32_t(i) * stride + j, b = a + 1;
            uint32_t d = a + stride, c = d + 1;
            // On the axis a ring collapses to a point, and the triangle with two corners there is dropped.
            if (!bottom_on_axis) m.indices.insert(m.indices.end(), {a, c, b});
            if (!top_on_axis) m.indices.insert(m.indices.end(), {a, d, c});
        }
    }
    return m;
}

// With radius 0 the rounding is skipped and each face keeps its flat normal. With span 0 as well,
// each face has 4 vertices and 2 triangles: 24 vertices and 12 triangles in all.
MeshData box(glm::vec3 size, float span) {
    return rounded_box(size, 0.0f, 1, span);
}

// Lays a grid on each face of the sharp box, then pulls every grid point onto the rounded surface.
// The nearest point of the inner box, which is smaller by radius on each side, serves as the
// centre, and the vertex sits radius away from it. Flat areas, edges and corners all come out of
// this one rule.
MeshData rounded_box(glm::vec3 size, float radius, int segments, float span) {
    MeshData m;
    const glm::vec3 half = glm::abs(size) * 0.5f;
    // A larger radius would make the inner box negative and leave the clamp below with its limits
    // crossed. At the limit a cube becomes a ball.
    radius = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
    segments = std::max(segments, 1);
    const glm::vec3 inner = half - glm::vec3(radius);
    const bool round = radius > 1e-6f;

    // Grid coordinates along one axis: the rounded band at each end is split by angle, the flat middle is
    // one span (or, with SPAN, as many equal ones as keep each within it), so a box with small corners
    // stays a few dozen triangles a face. Faces sharing an axis cut it alike, so the grids meet.
    auto axis_coords = [&](float h) {
        // Coordinates must rise from -h to h, because the cells take neighbouring entries. At k =
        // 0 the sine is 1, which gives -h exactly at the box edge; the later steps close in on the
        // flat part, whose own ends are added by the middle loop.
        std::vector<float> c;
        const float in = round ? h - radius : h;
        if (round)
            for (int k = 0; k < segments; ++k)
                c.push_back(-(in + radius * std::sin(kPi * 0.5f * (1.0f - float(k) / segments))));
        // A flat length of 1 with span 0.25 gives ceil(4 - 0.0001) = 4. The small slack stops
        // rounding noise from turning an exact fit into 5 spans. The count is capped at 256,
        // beyond which cells may be longer than span.
        const int spans = span > 0 ? std::clamp(int(std::ceil(2.0f * in / span - 1e-4f)), 1, 256) : 1;
        for (int k = 0; k <= spans; ++k) c.push_back(-in + 2.0f * in * float(k) / float(spans));
        if (round)
            for (int k = segments - 1; k >= 0; --k)
                c.push_back(in + radius * std::sin(kPi * 0.5f * (1.0f - float(k) / segments)));
        return c;
    };

    // In each entry u × v equals n. The cell winding below relies on that, so swapping u and v in
    // a row would turn that face inside out.
    struct Face {
        glm::vec3 n, u, v;
    };
    const Face faces[6] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                           {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    for (const Face& f : faces) {
        // Each axis vector has a single nonzero part, so the dot product picks the matching half
        // extent without a branch per axis.
        const float hu = glm::dot(glm::abs(f.u), half), hv = glm::dot(glm::abs(f.v), half);
        const float hn = glm::dot(glm::abs(f.n), half);
        const std::vector<float> cu = axis_coords(hu), cv = axis_coords(hv);
        const uint32_t base = uint32_t(m.positions.size());
        for (float y : cv) {
            for (float x : cu) {
                glm::vec3 p = f.n * hn + f.u * x + f.v * y;
                glm::vec3 nrm = f.n, pos = p;
                if (round) {
                    // p lies on the outer face, a full radius beyond the inner box along n, so p -
                    // c is not zero and can be normalised. At a box edge p - c is (radius,
                    // radius), which is 45 degrees: two neighbouring faces each cover half of the
                    // rounding and meet there.
                    glm::vec3 c = glm::clamp(p, -inner, inner);
                    nrm = glm::normalize(p - c);
                    pos = c + nrm * radius;
                }
                // The uv comes from the flat grid coordinate rather than the rounded position, so
                // it spans 0 to 1 over the whole face.
                add_vertex(m, pos, nrm, {(x + hu) / (2 * hu), (y + hv) / (2 * hv)});
            }
        }
        const uint32_t w = uint32_t(cu.size());
        for (uint32_t j = 0; j + 1 < cv.size(); ++j) {
            for (uint32_t i = 0; i + 1 < w; ++i) {
                uint32_t p00 = base + j * w + i, p10 = p00 + 1, p01 = p00 + w, p11 = p01 + 1;
                // When radius uses up a whole half extent, the flat middle has zero width and its
                // two coordinates coincide. Cells between them have no area and are skipped.
                if (m.positions[p00] == m.positions[p10] || m.positions[p00] == m.positions[p01]) continue;
                m.indices.insert(m.indices.end(), {p00, p10, p11, p00, p11, p01});
            }
        }
    }
    return m;
}

// The profile starts and ends on the axis, so lathe closes both caps. With a bevel, each rim
// becomes an arc of 4 steps of 22.5 degrees, below lathe's 40-degree limit, so it shades smoothly.
// Without one, the right-angled rim gets split normals.
MeshData cylinder(float radius, float height, int segments, float bevel) {
    const float h = height * 0.5f;
    // A bevel wider than the radius or taller than half the height would make the arcs cross the
    // axis or each other.
    bevel = std::clamp(bevel, 0.0f, std::min(radius, h));
    std::vector<glm::vec2> p{{0, -h}};
    if (bevel > 0) {
        push_arc(p, {radius - bevel, -h + bevel}, bevel, -kPi * 0.5f, 0.0f, 4);
        push_arc(p, {radius - bevel, h - bevel}, bevel, 0.0f, kPi * 0.5f, 4);
    } else {
        p.insert(p.end(), {{radius, -h}, {radius, h}});
    }
    p.push_back({0, h});
    return lathe(p, segments);
}

// At the base rim the downward normal and the slant normal are more than 90 degrees apart, so
// lathe splits them and the base keeps a hard edge. The tip ring has one vertex per column, each
// with its own side's slant normal.
MeshData cone(float radius, float height, int segments) {
    const glm::vec2 p[] = {{0, -height * 0.5f}, {radius, -height * 0.5f}, {0, height * 0.5f}};
    return lathe(p, segments);
}

MeshData sphere(float radius, int segments) {
    std::vector<glm::vec2> p;
    // The profile covers half a turn, so half the segments give the same angular step as around
    // the axis: 32 segments make 16 steps of 11.25 degrees. At 8 segments a step is 45 degrees,
    // past lathe's limit, so the rings get split normals.
    push_arc(p, {0, 0}, radius, -kPi * 0.5f, kPi * 0.5f, std::max(segments / 2, 2));
    // The float cosine of a quarter turn is not exactly 0, and the remainder grows with the
    // radius. Setting it to 0 puts the poles on the axis, where lathe drops the zero-area
    // triangles.
    p.front().x = p.back().x = 0;
    return lathe(p, segments);
}

MeshData hemisphere(float radius, int segments) {
    // The extra point at the origin closes the flat base: the first segment runs from the axis to
    // the start of the arc at (radius, 0).
    std::vector<glm::vec2> p{{0, 0}};
    push_arc(p, {0, 0}, radius, 0.0f, kPi * 0.5f, std::max(segments / 4, 2));
    p.back().x = 0;
    return lathe(p, segments);
}

MeshData torus(float radius, float tube_radius, int segments) {
    std::vector<glm::vec2> p;
    const int steps = std::max(segments / 2, 6);
    // Stops one step short of a full turn, since the closed loop joins the end to the start. The
    // angle rises, so the tube's outer side is walked upward and its normals point out of the
    // tube.
    for (int i = 0; i < steps; ++i) {
        float a = -kPi + 2.0f * kPi * float(i) / float(steps);  // start at the inner equator
        p.push_back(glm::vec2(radius, 0) + tube_radius * glm::vec2(std::cos(a), std::sin(a)));
    }
    return lathe(p, segments, true);
}

// Vertex 0 is the centre, followed by three rings of segments vertices each: 73 vertices for 24
// segments. Unlike lathe there is no repeated seam column, as the uv is the same everywhere and
// the indices can wrap around.
MeshData blob(float radius, int segments) {
    MeshData m;
    constexpr int kRings = 3;
    m.positions.push_back({0, 0, 0});
    m.normals.push_back({0, 1, 0});
    m.colors.push_back({1, 1, 1, 1});
    for (int r = 1; r <= kRings; ++r) {
        const float t = float(r) / kRings;
        // With the square taken below, alpha is about 0.79 on the first ring, 0.31 on the second
        // and exactly 0 on the rim, so no edge shows.
        const float fall = 1.0f - t * t;  // a soft hump: dark in the middle, fading out before the rim
        for (int i = 0; i < segments; ++i) {
            const float a = 2.0f * kPi * float(i) / float(segments);
            m.positions.push_back({radius * t * std::cos(a), 0, radius * t * std::sin(a)});
            m.normals.push_back({0, 1, 0});
            m.colors.push_back({1, 1, 1, fall * fall});
        }
    }
    // Outward (+y) winding: (b - a) x (c - a) points up for a, then the point at the smaller angle.
    auto ring = [&](int r, int i) { return uint32_t(1 + (r - 1) * segments + (i % segments)); };
    for (int i = 0; i < segments; ++i) m.indices.insert(m.indices.end(), {0, ring(1, i + 1), ring(1, i)});
    for (int r = 1; r < kRings; ++r)
        for (int i = 0; i < segments; ++i) {
            // a and b lie on the inner ring, c and d on the outer one. The modulo in ring() brings
            // i + 1 back to 0 at the last segment.
            const uint32_t a = ring(r, i), b = ring(r, i + 1), c = ring(r + 1, i), d = ring(r + 1, i + 1);
            m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
        }
    m.uvs.assign(m.positions.size(), glm::vec2(0.5f));
    return m;
}

MeshData capsule(float radius, float height, int segments) {
    // Half the length of the straight part: height 2 and radius 0.5 give 0.5, so the caps are
    // centred at y = -0.5 and 0.5 and the ends reach -1 and 1. If height is below twice the radius
    // this is 0 and the result is a full sphere, taller than height.
    const float body = std::max(height * 0.5f - radius, 0.0f);
    const int steps = std::max(segments / 4, 2);
    std::vector<glm::vec2> p;
    push_arc(p, {0, -body}, radius, -kPi * 0.5f, 0.0f, steps);
    // No separate wall points are needed: the segment from the end of the lower arc to the start
    // of this one is the wall. With no straight part those two points coincide and lathe drops
    // one.
    push_arc(p, {0, body}, radius, 0.0f, kPi * 0.5f, steps);
    p.front().x = p.back().x = 0;
    return lathe(p, segments);
}

namespace {

// The shoelace sum: positive for a counter-clockwise outline, negative for a clockwise one.
// extrude needs just the sign.
float signed_area(std::span<const glm::vec2> poly) {
    float a = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        glm::vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a * 0.5f;
}

float cross2(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Holds for a counter-clockwise triangle, where an inside point is left of all three edges. Points
// on an edge count as inside, so an ear is refused if another corner touches it.
bool inside_triangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    return cross2(b - a, p - a) >= 0 && cross2(c - b, p - b) >= 0 && cross2(a - c, p - c) >= 0;
}

// Ear clipping of a counter-clockwise simple polygon; returns index triples (counter-clockwise).
std::vector<uint32_t> triangulate(std::span<const glm::vec2> poly) {
    // idx holds the corners not yet cut off, in outline order, and its entries keep pointing into
    // poly, so the triangles can index the caller's vertices directly.
    std::vector<uint32_t> out, idx(poly.size());
    for (uint32_t i = 0; i < idx.size(); ++i) idx[i] = i;
    // Each pass removes one corner or stops, so this bound is far above what a valid outline needs
    // and serves as a backstop.
    size_t guard = idx.size() * idx.size() + 8;
    while (idx.size() > 3 && guard-- > 0) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            uint32_t ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
            glm::vec2 a = poly[ia], b = poly[ib], c = poly[ic];
            if (cross2(b - a, c - b) <= 0) continue;  // reflex or flat corner
            bool blocked = false;
            for (uint32_t j : idx) {
                // Corners that share a position with one of the ear's own are skipped, because the
                // edge-inclusive test would otherwise count them as blocking.
                if (j == ia || j == ib || j == ic || poly[j] == a || poly[j] == b || poly[j] == c) continue;
                if (inside_triangle(poly[j], a, b, c)) {
                    blocked = true;
                    break;
                }
            }
            if (blocked) continue;
            // For a square 0, 1, 2, 3 the first ear is (3, 0, 1). Corner 0 is removed and the
            // remaining 1, 2, 3 form the last triangle: n corners give n - 2 triangles.
            out.insert(out.end(), {ia, ib, ic});
            idx.erase(idx.begin() + i);
            clipped = true;
            // The scan restarts from the beginning because removing a corner changes its
            // neighbours' angles and the positions in idx.
            break;
        }
        if (!clipped) break;  // degenerate input: stop rather than loop
    }
    // After an early stop more than three corners remain, and that area gets no triangles.
    if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
    return out;
}

}  // namespace

// Cleans the outline, makes it counter-clockwise, then builds two caps and a wall per edge. Caps
// and walls do not share vertices, so the rims stay hard: a square gives 8 + 16 = 24 vertices.
// Fewer than three distinct points give an empty mesh. depth must be positive, or the two ends
// swap and the faces turn inward.
MeshData extrude(std::span<const glm::vec2> outline_in, float depth) {
    MeshData m;
    std::vector<glm::vec2> poly;
    for (glm::vec2 p : outline_in)
        if (poly.empty() || glm::distance(poly.back(), p) > 1e-6f) poly.push_back(p);
    // An outline that repeats its first point at the end would create a wall of zero length, whose
    // direction cannot be normalised.
    if (poly.size() > 1 && glm::distance(poly.front(), poly.back()) < 1e-6f) poly.pop_back();
    if (poly.size() < 3) return m;
    // Both the ear test and the wall normals assume counter-clockwise order, so this must come
    // before either.
    if (signed_area(poly) < 0) std::reverse(poly.begin(), poly.end());
    const float z0 = -depth * 0.5f, z1 = depth * 0.5f;
    const glm::vec2 lo = [&] {
        glm::vec2 l = poly[0];
        for (auto p : poly) l = glm::min(l, p);
        return l;
    }();
    const glm::vec2 hi = [&] {
        glm::vec2 h = poly[0];
        for (auto p : poly) h = glm::max(h, p);
        return h;
    }();
    // The floor keeps the cap uv division finite when the outline has no width or height.
    const glm::vec2 span = glm::max(hi - lo, glm::vec2(1e-6f));

    const std::vector<uint32_t> tris = triangulate(poly);
    // Caps: the front (toward the camera, -z) reverses the counter-clockwise triangles to face -z.
    for (int side = 0; side < 2; ++side) {
        const uint32_t base = uint32_t(m.positions.size());
        const float z = side == 0 ? z0 : z1;
        for (glm::vec2 p : poly) add_vertex(m, {p, z}, {0, 0, side == 0 ? -1 : 1}, (p - lo) / span);
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            if (side == 0)
                m.indices.insert(m.indices.end(), {base + tris[t], base + tris[t + 2], base + tris[t + 1]});
            else
                m.indices.insert(m.indices.end(), {base + tris[t], base + tris[t + 1], base + tris[t + 2]});
        }
    }
    // Walls, one quad per edge with its own flat normal.
    for (size_t i = 0; i < poly.size(); ++i) {
        glm::vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
        glm::vec2 d = glm::normalize(q - p);
        // On a counter-clockwise outline the outside is to the right of each edge: a bottom edge
        // going (1, 0) gets (0, -1).
        glm::vec3 n(d.y, -d.x, 0);
        const uint32_t base = uint32_t(m.positions.size());
        // Each edge takes an equal share of u whatever its length: with 4 edges, the second runs
        // from 0.25 to 0.5.
        float u0 = float(i) / poly.size(), u1 = float(i + 1) / poly.size();
        add_vertex(m, {p, z0}, n, {u0, 0});
        add_vertex(m, {q, z0}, n, {u1, 0});
        add_vertex(m, {q, z1}, n, {u1, 1});
        add_vertex(m, {p, z1}, n, {u0, 1});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return m;
}

// Tips and notches alternate, so there are twice as many corners as points. Five points give 10
// corners, 36 degrees apart, in counter-clockwise order.
std::vector<glm::vec2> star_outline(int points, float outer_radius, float inner_radius) {
    std::vector<glm::vec2> out;
    points = std::max(points, 2);
    for (int i = 0; i < points * 2; ++i) {
        float a = kPi * 0.5f + kPi * float(i) / float(points);  // first tip straight up
        float r = (i % 2 == 0) ? outer_radius : inner_radius;
        out.push_back(r * glm::vec2(std::cos(a), std::sin(a)));
    }
    return out;
}

std::vector<glm::vec2> heart_outline(float size, int segments) {
    // The classic heart curve, about 34 units tall; scaled so the shape is `size` tall and centred.
    std::vector<glm::vec2> out;
    segments = std::max(segments, 8);
    const float scale = size / 34.0f;
    // Ends before t reaches a full turn, so the first point is not repeated. The curve starts at
    // the notch and runs clockwise, which extrude reverses.
    for (int i = 0; i < segments; ++i) {
        float t = 2.0f * kPi * float(i) / float(segments);
        // The exponent is a whole number, so pow keeps the sign of a negative sine and the left
        // half mirrors the right.
        float x = 16.0f * std::pow(std::sin(t), 3.0f);
        float y = 13.0f * std::cos(t) - 5.0f * std::cos(2 * t) - 2.0f * std::cos(3 * t) - std::cos(4 * t);
        out.push_back(glm::vec2(x, y + 5.5f) * scale);
    }
    return out;
}

}  // namespace meshgen

// ---------------------------------------------------------------------------------------------------------
// Descriptors

namespace {

// The words are views into s, not copies, so the text behind s must outlive them. Leading,
// trailing and repeated whitespace produce no empty words.
std::vector<std::string_view> split_words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace((unsigned char)s[i])) ++i;
        size_t j = i;
        while (j < s.size() && !std::isspace((unsigned char)s[j])) ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// The optionals keep "not given" apart from a given value, since defaults differ by kind: segments
// fall back to 4, 24, 32 or 48.
struct ParsedArgs {
    std::vector<float> numbers;     // plain positional numbers
    std::vector<glm::vec2> points;  // "x,y" pairs
    std::optional<float> radius, bevel, depth, grid;
    std::optional<int> segments;
};

}  // namespace

// Reads what decides the curve's detail and does not check the grammar, so it expects a descriptor
// that mesh_from_descriptor accepts. Flat kinds, and also star, heart and blob, give nullopt.
std::optional<LodShape> lod_shape(std::string_view descriptor) {
    const std::vector<std::string_view> words = split_words(descriptor);
    if (words.empty()) return std::nullopt;
    const std::string_view kind = words[0];
    const bool round = kind == "sphere" || kind == "hemisphere" || kind == "cylinder" || kind == "cone" ||
                       kind == "capsule" || kind == "torus" || kind == "lathe";
    if (kind != "rounded_box" && !round) return std::nullopt;
    // The 0.1 is the corner radius mesh_from_descriptor uses when r is absent. The two must change
    // together, or the detail would be chosen for a different curve than the one drawn.
    LodShape shape{kind == "rounded_box" ? 0.1f : 0.0f, kind == "rounded_box",
                   kind == "rounded_box" ? kRoundedBoxSegments : kRoundSegments};
    bool first_number = true;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string_view w = words[i];
        const std::optional<float> tail = w.size() > 1 ? parse_float(w.substr(1)) : std::nullopt;
        if (tail && w[0] == 's') shape.segments = int(*tail);
        if (tail && shape.corners && w[0] == 'r') shape.radius = *tail;
        // A rounded box's plain numbers are its extents, not radii, so they are not looked at
        // further.
        if (!round) continue;
        // A lathe profile has many radii and the widest needs the most segments: points 0,-1
        // 0.5,-1 0.2,1 give 0.5.
        if (size_t comma = w.find(','); comma != std::string_view::npos) {  // a lathe point: its radius
            if (const auto x = parse_float(w.substr(0, comma))) shape.radius = std::max(shape.radius, *x);
        } else if (const auto n = first_number ? parse_float(w) : std::nullopt) {
            shape.radius = *n;  // R comes first for every other turned shape
            first_number = false;
        }
    }
    // A zero radius, such as a rounded box with r0, has no curve to simplify.
    return shape.radius > 0 ? std::optional<LodShape>(shape) : std::nullopt;
}

int lod_segments_for(const LodShape& shape, float radius_px) {
    // A curve of s chords strays r(1 - cos(a/2s)) from a circle, a being the angle it turns (a quarter for
    // a corner, a whole turn around a turned shape): the fewest steps that keep that within half a pixel.
    if (shape.corners) {
        // For a corner of 10 pixels, 1 step strays 2.9 pixels, 2 stray 0.76 and 3 stray 0.34, so
        // the answer is 3. If no smaller count is close enough, the shape's own count is used.
        for (int s = 1; s < shape.segments; ++s)
            if (radius_px * (1.0f - std::cos(kPi / (4.0f * float(s)))) <= 0.5f) return s;
        return shape.segments;
    }
    // At 20 pixels, 8 steps stray 1.52, 12 stray 0.68 and 16 stray 0.38, so 16 is chosen. A count
    // is tried if it is below the shape's own, so a descriptor with s6 keeps its 6.
    for (int s : {8, 12, 16, 24})
        if (s < shape.segments && radius_px * (1.0f - std::cos(kPi / float(s))) <= 0.5f) return s;
    return shape.segments;
}

// Word order and number spelling are kept, so "sphere 0.5" and "sphere 0.50" remain different
// keys.
std::string normalize_descriptor(std::string_view descriptor) {
    std::string out;
    for (std::string_view w : split_words(descriptor)) {
        if (!out.empty()) out += ' ';
        out += w;
    }
    return out;
}

// Words are sorted by form first and matched to the kind afterwards. An option the kind does not
// use is therefore still checked for syntax but has no further effect, as with b on a sphere.
std::optional<MeshData> mesh_from_descriptor(std::string_view descriptor, std::string* error) {
    // error may be null when the caller just needs to know that it failed. On success *error is
    // left untouched.
    auto fail = [&](const std::string& why) -> std::optional<MeshData> {
        if (error) *error = "mesh \"" + std::string(descriptor) + "\": " + why;
        return std::nullopt;
    };
    const std::vector<std::string_view> words = split_words(descriptor);
    if (words.empty()) return fail("empty descriptor");
    const std::string_view kind = words[0];

    ParsedArgs a;
    for (size_t i = 1; i < words.size(); ++i) {
        std::string_view w = words[i];
        std::optional<float> tail;
        // The forms are tried in order: a comma makes a point, then a plain number, then a letter
        // with a number. A word with a comma is not tried as anything else.
        if (size_t comma = w.find(','); comma != std::string_view::npos) {
            const auto x = parse_float(w.substr(0, comma));
            const auto y = parse_float(w.substr(comma + 1));
            if (!x || !y) return fail("bad point '" + std::string(w) + "'");
            a.points.push_back({*x, *y});
        } else if (const auto n = parse_float(w)) {
            a.numbers.push_back(*n);
        } else if (w.size() > 1 && std::string_view("rbdsg").find(w[0]) != std::string_view::npos &&
                   (tail = parse_float(w.substr(1)))) {
            const float f = *tail;
            switch (w[0]) {
                case 'r':
                    a.radius = f;
                    break;
                case 'b':
                    a.bevel = f;
                    break;
                case 'd':
                    a.depth = f;
                    break;
                case 'g':
                    if (f < 0.01f)
                        return fail("grid spans must be at least 0.01 in '" + std::string(w) + "'");
                    a.grid = f;
                    break;
                case 's':
                    // A rounded box's corners may go down to one segment (a chamfer); curves need three.
                    if (f < (kind == "rounded_box" ? 1 : 3) || f > 256 || f != std::floor(f))
                        return fail("segments must be " + std::string(kind == "rounded_box" ? "1" : "3") +
                                    "..256 in '" + std::string(w) + "'");
                    a.segments = int(f);
                    break;
            }
        } else {
            return fail("bad token '" + std::string(w) + "'");
        }
    }
    // Checks the plain numbers: exactly n of them, all above 0. An empty string means they fit, so
    // the kinds below may index numbers up to n - 1 only after this has passed.
    auto need = [&](size_t n) -> std::string {
        if (a.numbers.size() != n)
            return "expects " + std::to_string(n) + " number(s), got " + std::to_string(a.numbers.size());
        for (float v : a.numbers)
            if (v <= 0) return "sizes must be positive";
        return {};
    };
    // Has to equal kRoundSegments, which lod_shape reports for a turned shape without sN.
    const int seg = a.segments.value_or(32);
    std::string why;

    if (kind == "box") {
        if (!(why = need(3)).empty()) return fail(why);
        return meshgen::box({a.numbers[0], a.numbers[1], a.numbers[2]}, a.grid.value_or(0.0f));
    }
    if (kind == "rounded_box") {
        if (!(why = need(3)).empty()) return fail(why);
        return meshgen::rounded_box({a.numbers[0], a.numbers[1], a.numbers[2]}, a.radius.value_or(0.1f),
                                    a.segments.value_or(kRoundedBoxSegments), a.grid.value_or(0.0f));
    }
    if (kind == "cylinder") {
        if (!(why = need(2)).empty()) return fail(why);
        return meshgen::cylinder(a.numbers[0], a.numbers[1], seg, a.bevel.value_or(0.0f));
    }
    if (kind == "cone") {
        if (!(why = need(2)).empty()) return fail(why);
        return meshgen::cone(a.numbers[0], a.numbers[1], seg);
    }
    if (kind == "sphere" || kind == "hemisphere") {
        if (!(why = need(1)).empty()) return fail(why);
        return kind == "sphere" ? meshgen::sphere(a.numbers[0], seg) : meshgen::hemisphere(a.numbers[0], seg);
    }
    if (kind == "torus") {
        if (!(why = need(2)).empty()) return fail(why);
        return meshgen::torus(a.numbers[0], a.numbers[1], seg);
    }
    if (kind == "blob") {
        if (!(why = need(1)).empty()) return fail(why);
        return meshgen::blob(a.numbers[0], a.segments.value_or(24));
    }
    if (kind == "capsule") {
        if (!(why = need(2)).empty()) return fail(why);
        return meshgen::capsule(a.numbers[0], a.numbers[1], seg);
    }
    if (kind == "lathe") {
        if (a.points.size() < 2 || !a.numbers.empty()) return fail("expects at least two r,y points");
        // A negative radius would carry the profile across the axis, where the sweep faces inward.
        for (glm::vec2 p : a.points)
            if (p.x < 0) return fail("lathe radius must not be negative");
        return meshgen::lathe(a.points, seg);
    }
    if (kind == "star") {
        if (!(why = need(4)).empty()) return fail(why);
        // need() has already ruled out zero and below. The whole-number test comes before the cast
        // to int, so 5.5 is refused instead of being cut to 5.
        if (a.numbers[0] < 2 || a.numbers[0] != std::floor(a.numbers[0]))
            return fail("star needs 2 or more points");
        return meshgen::extrude(meshgen::star_outline(int(a.numbers[0]), a.numbers[1], a.numbers[2]),
                                a.numbers[3]);
    }
    if (kind == "heart") {
        if (!(why = need(2)).empty()) return fail(why);
        return meshgen::extrude(meshgen::heart_outline(a.numbers[0], a.segments.value_or(48)), a.numbers[1]);
    }
    if (kind == "extrude") {
        if (a.points.size() < 3 || !a.numbers.empty()) return fail("expects at least three x,y points");
        // Unlike the other options, depth has no default: leaving out d is an error, as is a value
        // of 0 or less.
        if (!a.depth || *a.depth <= 0) return fail("expects a positive depth dN");
        return meshgen::extrude(a.points, *a.depth);
    }
    // Reached after all words have parsed, so a descriptor with both a bad word and an unknown
    // kind reports the bad word.
    return fail("unknown kind '" + std::string(kind) + "'");
}

}  // namespace eng
