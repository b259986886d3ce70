/*
 * Turns JSON sprite descriptions into flattened contours and rasterises them to RGBA pixels.
 * parse_sprite reads the sprite's own fields, and parse_shape turns one shape into polylines in
 * sprite units plus its paint; bad input throws SpriteError. SpriteRasterizer scales the contours
 * to pixels, builds a fill or stroke pass from them, then step() paints rows into a three-row
 * window of premultiplied colour and writes them out as straight alpha. Its passes point into the
 * sprite's shapes, so the sprite must outlive the rasteriser. load_sprite, find_sprite and
 * keep_parsed_sprite share one cache keyed by path.
 */
#include "engine/ui/vector_sprite.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/parse.h"

namespace eng {
namespace {

using nlohmann::json;

// Checked access to JSON values. The source is held by reference, so the string must outlive the
// parser; the place within the file is changed as parsing moves from shape to shape, so that
// messages point at the right one.
struct Parser {
    const std::string& source;
    std::string where;

    // With source "a.json" and place "shapes[2]" the message reads "a.json: shapes[2]: ..."; an
    // empty place is left out together with its colon.
    [[noreturn]] void fail(const std::string& what) const {
        throw SpriteError(source + ": " + where + (where.empty() ? "" : ": ") + what);
    }
    // A number of the file as a float: finite and within kMaxMagnitude, so that coordinates stay
    // finite through scaling and every count converts to an int.
    static constexpr double kMaxMagnitude = 1e6;
    float finite(double v, const std::string& what) const {
        // Written as a negated comparison so that NaN, for which <= is false, is rejected as well.
        if (!(std::abs(v) <= kMaxMagnitude)) fail(what + ": a number out of range (at most 1000000)");
        return float(v);
    }
    // Callers check is_number() first: on a string, say, get<double>() would throw the JSON
    // library's own exception instead of a SpriteError.
    float value(const json& v, const std::string& what) const { return finite(v.get<double>(), what); }
    // Only an absent key gives the default; a key that is present with null or a text is an error.
    float number(const json& j, const char* key, float def) const {
        auto it = j.find(key);
        if (it == j.end()) return def;
        if (!it->is_number()) fail(std::string("field '") + key + "': expected a number");
        return value(*it, std::string("field '") + key + "'");
    }
    vec2 point(const json& v, const std::string& what) const {
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
            fail(what + ": expected [x, y]");
        return {value(v[0], what), value(v[1], what)};
    }
    vec2 point(const json& j, const char* key, vec2 def) const {
        auto it = j.find(key);
        return it == j.end() ? def : point(*it, std::string("field '") + key + "'");
    }
    // A text that is no hex colour falls through to the same error as a wrong type. An array of
    // three numbers keeps alpha 1, and array components are not clamped here.
    vec4 color(const json& v, const std::string& what) const {
        if (v.is_string()) {
            if (const auto c = parse_hex_colour(v.get<std::string>())) return *c;
        } else if (v.is_array() && (v.size() == 3 || v.size() == 4) &&
                   std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_number(); })) {
            vec4 c{1};
            for (size_t i = 0; i < v.size(); ++i) c[int(i)] = value(v[i], what);
            return c;
        }
        fail(what + ": expected a colour \"#rrggbb[aa]\" or [r, g, b(, a)]");
    }
};

// The larger radius sets the number of sides, held between 24 and 160: radius 10 would give 9 and
// gets 24, radius 200 would give 180 and gets 160. A reversed ellipse winds the other way, which
// lets it cut a hole under the nonzero rule.
void add_ellipse(std::vector<SpriteContour>& out, vec2 c, vec2 r, bool reverse = false) {
    SpriteContour k;
    const int n = std::clamp(int(std::max(r.x, r.y) * 0.9f), 24, 160);
    for (int i = 0; i < n; ++i) {
        const float a = (reverse ? -1.0f : 1.0f) * 2 * kPi * float(i) / float(n);
        k.points.push_back(c + vec2(std::cos(a) * r.x, std::sin(a) * r.y));
    }
    out.push_back(std::move(k));
}

// Appends both end points, so n steps give n + 1 points. Angle times radius is the arc length, and
// a step covers about four units of it: 90 degrees at radius 40 is 62.8 long, giving 15 steps and
// 16 points. When the end angle is below the start, the arc runs backwards.
void add_arc_points(std::vector<vec2>& pts, vec2 c, float r, float from_deg, float to_deg) {
    const float a0 = from_deg * kPi / 180, a1 = to_deg * kPi / 180;
    const int n = std::clamp(int(std::abs(a1 - a0) * r * 0.25f), 4, 128);
    for (int i = 0; i <= n; ++i) {
        const float a = a0 + (a1 - a0) * float(i) / float(n);
        pts.push_back(c + vec2(std::cos(a), std::sin(a)) * r);
    }
}

// The rectangle arrives as x, y, width, height and the radii as top-left, top-right, bottom-right,
// bottom-left. Radii are limited to half the shorter side so that neighbouring corners cannot
// overlap: a 100 by 40 box with radius 30 gets 20.
void add_round_rect(std::vector<SpriteContour>& out, vec4 r, vec4 radii) {
    const float x = r.x, y = r.y, w = r.z, h = r.w;
    const float lim = std::min(w, h) * 0.5f;
    for (int i = 0; i < 4; ++i) radii[i] = std::clamp(radii[i], 0.0f, lim);
    SpriteContour k;
    // Corners tl, tr, br, bl in y-down coordinates (angles clockwise on screen from +x).
    const vec2 centres[4] = {{x + radii[0], y + radii[0]},
                             {x + w - radii[1], y + radii[1]},
                             {x + w - radii[2], y + h - radii[2]},
                             {x + radii[3], y + h - radii[3]}};
    // In y-down coordinates 180 degrees points left and 270 up, so the top-left arc ends where the
    // top side begins. The straight sides need no points of their own; they are the joins between
    // one corner and the next.
    const float starts[4] = {180, 270, 0, 90};
    for (int i = 0; i < 4; ++i) {
        // With next to no radius the centre practically is the corner, so one point replaces an
        // arc of at least five nearly equal ones.
        if (radii[i] > 0.01f)
            add_arc_points(k.points, centres[i], radii[i], starts[i], starts[i] + 90);
        else
            k.points.push_back(centres[i]);
    }
    out.push_back(std::move(k));
}

// Leaves out p0, which the caller must already have added; starting at i = 0 would double it. The
// control legs are at least as long as the curve, so half their sum gives steps of about two units
// or less until the cap of 64: legs of 30 and 30 give 30 steps.
void flatten_quad(std::vector<vec2>& pts, vec2 p0, vec2 p1, vec2 p2) {
    const int n = std::clamp(int((glm::length(p1 - p0) + glm::length(p2 - p1)) * 0.5f), 4, 64);
    for (int i = 1; i <= n; ++i) {
        const float t = float(i) / float(n), u = 1 - t;
        pts.push_back(u * u * p0 + 2 * u * t * p1 + t * t * p2);
    }
}

// Same contract as flatten_quad: p0 is the caller's, and the last step has t = 1 and lands on p3,
// where the next command continues.
void flatten_cubic(std::vector<vec2>& pts, vec2 p0, vec2 p1, vec2 p2, vec2 p3) {
    const float len = glm::length(p1 - p0) + glm::length(p2 - p1) + glm::length(p3 - p2);
    const int n = std::clamp(int(len * 0.5f), 6, 96);
    for (int i = 1; i <= n; ++i) {
        const float t = float(i) / float(n), u = 1 - t;
        pts.push_back(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
    }
}

// Splits the text into command letters and numbers first, then runs the commands over the tokens.
// Coordinates are absolute; apart from z, lower-case commands are refused.
void parse_path(const Parser& ps, const std::string& d, std::vector<SpriteContour>& out) {
    std::istringstream in(d);
    std::vector<std::string> tok;
    {
        std::string cur;
        for (char ch : d) {
            // The letter e stays inside a token because it may be an exponent, as in "1e3".
            if (std::isalpha(static_cast<unsigned char>(ch)) && ch != 'e') {
                if (!cur.empty()) tok.push_back(cur), cur.clear();
                tok.push_back(std::string(1, ch));
            } else if (ch == ' ' || ch == ',' || ch == '\n' || ch == '\t') {
                if (!cur.empty()) tok.push_back(cur), cur.clear();
            } else if (ch == '-' && !cur.empty() && cur.back() != 'e') {
                // A minus sign also separates numbers, so "10-5" becomes 10 and -5, while "1e-3"
                // stays whole because its minus follows the e.
                tok.push_back(cur);
                cur = "-";
            } else {
                cur += ch;
            }
        }
        if (!cur.empty()) tok.push_back(cur);
    }
    size_t i = 0;
    // Takes the next token as a number and moves on. Running out of tokens and a malformed number
    // are both errors, so a command never continues with missing coordinates.
    auto num = [&]() -> float {
        if (i >= tok.size()) ps.fail("field 'd': path ends in the middle of a command");
        try {
            size_t used = 0;
            const float v = std::stof(tok[i], &used);
            // stof stops quietly at the first character it cannot use: of "1.2.3" it reads 1.2 and
            // reports three characters. Comparing that with the token's length catches it, and the
            // throw joins stof's own failures in the handler below.
            if (used != tok[i].size() || !(std::abs(v) <= Parser::kMaxMagnitude))
                throw std::invalid_argument("x");
            ++i;
            return v;
        } catch (const std::exception&) {
            ps.fail("field 'd': bad number '" + tok[i] + "'");
        }
    };
    SpriteContour cur;
    vec2 pen{0}, start{0};
    // Ends the current contour and starts an empty one. Fewer than two points draw nothing and are
    // dropped, such as an M directly followed by another M.
    auto close_current = [&](bool closed) {
        if (cur.points.size() >= 2) {
            cur.closed = closed;
            out.push_back(cur);
        }
        cur = {};
    };
    char cmd = 0;
    while (i < tok.size()) {
        // A letter replaces the command; a number leaves it in force, so "L 1 2 3 4" draws two
        // lines. Before the first command and after Z there is none in force, and a number is an
        // error.
        if (std::isalpha(static_cast<unsigned char>(tok[i][0])))
            cmd = tok[i++][0];
        else if (cmd == 0)
            ps.fail("field 'd': expected a command, got '" + tok[i] + "'");
        switch (cmd) {
            case 'M':
                close_current(false);
                // Braced initialisers are evaluated left to right, which guarantees that x is read
                // before y. The same holds for the control points below; plain function arguments
                // would not give that order.
                pen = start = {num(), num()};
                cur.points.push_back(pen);
                cmd = 'L';  // further pairs are lines
                break;
            case 'L':
                pen = {num(), num()};
                cur.points.push_back(pen);
                break;
            case 'H':
                pen.x = num();
                cur.points.push_back(pen);
                break;
            case 'V':
                pen.y = num();
                cur.points.push_back(pen);
                break;
            case 'Q': {
                const vec2 c{num(), num()}, e{num(), num()};
                // After Z the contour is empty, and the flattening functions leave the start point
                // to the caller, so it is added here.
                if (cur.points.empty()) cur.points.push_back(pen);
                flatten_quad(cur.points, pen, c, e);
                pen = e;
                break;
            }
            case 'C': {
                const vec2 c1{num(), num()}, c2{num(), num()}, e{num(), num()};
                if (cur.points.empty()) cur.points.push_back(pen);
                flatten_cubic(cur.points, pen, c1, c2, e);
                pen = e;
                break;
            }
            case 'Z':
            case 'z':
                close_current(true);
                // Z puts the pen back at the contour's first point, so a curve that follows
                // without an M starts there.
                pen = start;
                cmd = 0;
                break;
            default:
                ps.fail(std::string("field 'd': unknown path command '") + cmd + "' (use M L H V Q C Z)");
        }
    }
    // A path that ends without Z keeps its last contour as open. Only the stroke reads that flag;
    // a fill joins the last point to the first anyway.
    close_current(false);
}

// Works in a fixed order: geometry by type, then paint, then rotation and repetition, which act on
// the finished contours whatever type made them.
SpriteShape parse_shape(Parser& ps, const json& j, vec2 sprite_size) {
    if (!j.is_object()) ps.fail("expected an object");
    SpriteShape s;
    // Checked before value() below, which would throw the JSON library's exception for a type that
    // is present but not a text.
    if (auto t = j.find("type"); t != j.end() && !t->is_string()) ps.fail("field 'type': expected a text");
    const std::string type = j.value("type", std::string());
    auto req = [&](const char* key) -> const json& {
        auto it = j.find(key);
        if (it == j.end()) ps.fail(std::string("missing field '") + key + "' for type '" + type + "'");
        return *it;
    };
    if (type == "rect") {
        const json& r = req("rect");
        if (!r.is_array() || r.size() != 4) ps.fail("field 'rect': expected [x, y, w, h]");
        vec4 rect;
        for (int k = 0; k < 4; ++k) {
            if (!r[k].is_number()) ps.fail("field 'rect': expected [x, y, w, h]");
            rect[k] = ps.value(r[k], "field 'rect'");
        }
        vec4 radii{0};
        if (auto it = j.find("radius"); it != j.end()) {
            if (it->is_number())
                radii = vec4(ps.value(*it, "field 'radius'"));
            else if (it->is_array() && it->size() == 4 &&
                     std::all_of(it->begin(), it->end(), [](const json& e) { return e.is_number(); }))
                for (int k = 0; k < 4; ++k) radii[k] = ps.value((*it)[k], "field 'radius'");
            else
                ps.fail("field 'radius': expected a number or [tl, tr, br, bl]");
        }
        add_round_rect(s.contours, rect, radii);
    } else if (type == "circle") {
        add_ellipse(s.contours, ps.point(req("center"), "field 'center'"), vec2(ps.number(j, "radius", 0)));
    } else if (type == "ellipse") {
        add_ellipse(s.contours, ps.point(req("center"), "field 'center'"),
                    ps.point(req("radii"), "field 'radii'"));
    } else if (type == "ring") {
        const vec2 c = ps.point(req("center"), "field 'center'");
        add_ellipse(s.contours, c, vec2(ps.number(j, "outer", 0)));
        // The inner circle runs against the outer one, so inside the hole the windings add up to 1
        // - 1 = 0 and the nonzero rule leaves it empty; evenodd counts two crossings and agrees.
        add_ellipse(s.contours, c, vec2(ps.number(j, "inner", 0)), true);
    } else if (type == "arc") {
        const vec2 c = ps.point(req("center"), "field 'center'");
        // Here w is half the band's width, measured to both sides of the radius.
        const float r = ps.number(j, "radius", 0), w = ps.number(j, "width", 1) * 0.5f;
        const float a0 = ps.number(j, "from", 0), a1 = ps.number(j, "to", 360);
        SpriteContour k;
        add_arc_points(k.points, c, r + w, a0, a1);
        // The band is one polygon: out along the outer arc and back along the inner one in
        // reverse, with the ends joined by straight edges. An inner radius that would be negative
        // becomes 0 and gives a wedge: radius 10 with width 30 spans 0 to 25.
        std::vector<vec2> inner;
        add_arc_points(inner, c, std::max(0.0f, r - w), a0, a1);
        k.points.insert(k.points.end(), inner.rbegin(), inner.rend());
        s.contours.push_back(std::move(k));
    } else if (type == "polygon") {
        const json& p = req("points");
        if (!p.is_array() || p.size() < 3) ps.fail("field 'points': expected at least three [x, y] points");
        SpriteContour k;
        for (size_t n = 0; n < p.size(); ++n)
            k.points.push_back(ps.point(p[n], "field 'points'[" + std::to_string(n) + "]"));
        s.contours.push_back(std::move(k));
    } else if (type == "star") {
        const vec2 c = ps.point(req("center"), "field 'center'");
        // The fraction is cut off before the range check, so 5.9 means 5 points.
        const int n = int(ps.number(j, "points", 5));
        if (n < 2 || n > 64) ps.fail("field 'points': expected 2 to 64 points");
        const float outer = ps.number(j, "outer", 0), inner = ps.number(j, "inner", outer * 0.45f);
        const float rot = ps.number(j, "rotation", 0);
        SpriteContour k;
        for (int m = 0; m < n * 2; ++m) {
            // Tips and notches alternate in steps of 180 / n degrees, and the -90 puts the first
            // tip straight up. For n = 5 that is ten vertices, 36 degrees apart, with tips at even
            // m.
            const float a = (rot - 90 + 180.0f * float(m) / float(n)) * kPi / 180;
            k.points.push_back(c + vec2(std::cos(a), std::sin(a)) * (m % 2 ? inner : outer));
        }
        s.contours.push_back(std::move(k));
    } else if (type == "path") {
        const json& d = req("d");
        if (!d.is_string()) ps.fail("field 'd': expected a path string");
        parse_path(ps, d.get<std::string>(), s.contours);
        if (s.contours.empty()) ps.fail("field 'd': the path draws nothing");
    } else {
        ps.fail("unknown shape type '" + type + "' (rect, circle, ellipse, ring, arc, polygon, star, path)");
    }

    if (auto it = j.find("fill"); it != j.end() && !it->is_null()) {
        s.fill = ps.color(*it, "field 'fill'");
        s.has_fill = true;
    }
    if (auto it = j.find("gradient"); it != j.end()) {
        const json& g = *it;
        if (!g.is_object()) ps.fail("field 'gradient': expected {\"from\", \"to\", \"colors\"}");
        // Both points are in sprite units and by default span the height of the whole sprite, not
        // of the shape. They are not turned by "rotate" or "repeat", so a rotated shape keeps the
        // gradient's direction.
        s.gradient_from = ps.point(g, "from", {0, 0});
        s.gradient_to = ps.point(g, "to", {0, sprite_size.y});
        auto cs = g.find("colors");
        if (cs == g.end() || !cs->is_array() || cs->size() != 2)
            ps.fail("field 'gradient': 'colors' must hold two colours");
        s.gradient_colors[0] = ps.color((*cs)[0], "field 'gradient'.colors[0]");
        s.gradient_colors[1] = ps.color((*cs)[1], "field 'gradient'.colors[1]");
        // A gradient counts as a fill by itself. When both are given the gradient wins, because
        // composite_row tests it first.
        s.has_gradient = s.has_fill = true;
    }
    if (auto it = j.find("stroke"); it != j.end() && !it->is_null()) {
        s.stroke = ps.color(*it, "field 'stroke'");
        s.stroke_width = ps.number(j, "strokeWidth", 2);
        // A width of zero or less counts as no stroke, so a shape with nothing else to paint fails
        // the next check.
        s.has_stroke = s.stroke_width > 0;
    }
    if (!s.has_fill && !s.has_stroke) ps.fail("the shape has neither 'fill', 'gradient' nor 'stroke'");
    s.opacity = ps.number(j, "opacity", 1);
    if (auto it = j.find("fillRule"); it != j.end()) {
        const std::string rule = it->is_string() ? it->get<std::string>() : "";
        if (rule != "nonzero" && rule != "evenodd")
            ps.fail("field 'fillRule': expected \"nonzero\" or \"evenodd\"");
        s.even_odd = rule == "evenodd";
    }
    const vec2 pivot = ps.point(j, "pivot", sprite_size * 0.5f);
    const float rotate = ps.number(j, "rotate", 0);
    // Returns a turned copy with the open or closed flags kept. With y pointing down, a positive
    // angle turns clockwise on screen.
    auto turned = [&](const std::vector<SpriteContour>& src, float deg) {
        std::vector<SpriteContour> r = src;
        const float a = deg * kPi / 180, ca = std::cos(a), sa = std::sin(a);
        for (auto& k : r)
            for (auto& p : k.points) {
                const vec2 d = p - pivot;
                p = pivot + vec2(d.x * ca - d.y * sa, d.x * sa + d.y * ca);
            }
        return r;
    };
    if (rotate != 0) s.contours = turned(s.contours, rotate);
    const int repeat = int(ps.number(j, "repeat", 1));
    if (repeat < 1 || repeat > 64) ps.fail("field 'repeat': expected 1 to 64");
    if (repeat > 1) {
        // Copies are turned from this saved original, not from one another, so rounding does not
        // build up and the list may grow meanwhile. Repeat 4 adds copies at 90, 180 and 270
        // degrees. They all join one shape and so share one pass: under evenodd, overlapping
        // copies can cancel out.
        const std::vector<SpriteContour> one = s.contours;
        for (int r = 1; r < repeat; ++r) {
            auto more = turned(one, 360.0f * float(r) / float(repeat));
            s.contours.insert(s.contours.end(), more.begin(), more.end());
        }
    }
    return s;
}

// ---- rasterising ----

struct Edge {
    vec2 a, b;  // a.y < b.y
    int dir;    // +1 when the contour runs downward
};

// Sub-scanlines per pixel row. Coverage is thus measured in eighths vertically, while horizontally
// the exact span ends are used.
constexpr int kSub = 8;

}  // namespace

// One coverage pass (a shape's fill or its stroke): its edges sorted by their top, filled by its rule.
struct SpriteRasterizer::Pass {
    // The sort by top is relied on by cover_row, which stops at the first edge that starts below
    // its sample line. The shape pointer refers to the sprite passed to the rasteriser, which owns
    // it.
    std::vector<Edge> edges;
    float ymin = 1e30f, ymax = -1e30f;
    bool even_odd = false;
    bool stroke = false;
    const SpriteShape* shape = nullptr;
};

namespace {

// Joins the last point of a polygon to its first, so open contours are filled as if closed.
SpriteRasterizer::Pass make_pass(const std::vector<std::vector<vec2>>& polys, bool even_odd) {
    SpriteRasterizer::Pass pass;
    pass.even_odd = even_odd;
    for (const auto& p : polys) {
        for (size_t i = 0; i < p.size(); ++i) {
            vec2 a = p[i], b = p[(i + 1) % p.size()];
            // A horizontal edge separates nothing on a scanline, and its zero height would be a
            // divisor in cover_row.
            if (a.y == b.y) continue;
            int dir = 1;
            // Edges are stored top to bottom, with the original direction kept for the nonzero
            // rule: an edge from y 10 up to y 2 is stored as 2 to 10 with direction -1.
            if (a.y > b.y) std::swap(a, b), dir = -1;
            pass.edges.push_back({a, b, dir});
            pass.ymin = std::min(pass.ymin, a.y);
            pass.ymax = std::max(pass.ymax, b.y);
        }
    }
    std::sort(pass.edges.begin(), pass.edges.end(),
              [](const Edge& l, const Edge& r) { return l.a.y < r.a.y; });
    return pass;
}

// Coverage (0..1) of a pass on row PY of a W-wide raster, into OUT (W values, filled by the caller with
// zeros); XS and ROW are scratch. Returns the work done: edges looked at and texels spanned on each of the
// eight sub-scanlines.
size_t cover_row(const SpriteRasterizer::Pass& pass, int w, int py, std::vector<float>& out,
                 std::vector<std::pair<float, int>>& xs, std::vector<float>& row) {
    // A return of 0 tells paint_row that the pass does not touch this row, so compositing can be
    // skipped.
    if (pass.edges.empty() || float(py + 1) <= pass.ymin || float(py) >= pass.ymax) return 0;
    size_t work = 0;
    std::fill(row.begin(), row.end(), 0.0f);
    bool any = false;
    for (int s = 0; s < kSub; ++s) {
        // Samples lie in the middle of their strips: row 3 is sampled at 3.0625, 3.1875 and so on
        // to 3.9375.
        const float y = float(py) + (float(s) + 0.5f) / kSub;
        xs.clear();
        for (const Edge& e : pass.edges) {
            ++work;
            if (e.a.y > y) break;
            // Together with the test above, an edge counts from its top up to but not including
            // its bottom. A vertex where one edge ends and the next begins is therefore crossed
            // once, not twice, and the winding stays right.
            if (e.b.y <= y) continue;
            const float t = (y - e.a.y) / (e.b.y - e.a.y);
            xs.push_back({e.a.x + (e.b.x - e.a.x) * t, e.dir});
        }
        if (xs.size() < 2) continue;
        std::sort(xs.begin(), xs.end());
        work += xs.size();
        int wind = 0;
        for (size_t k = 0; k + 1 < xs.size(); ++k) {
            // Evenodd counts crossings and fills after odd ones; nonzero adds up directions.
            // Crossings of +1, +1, -1, -1 fill all three gaps under nonzero, but leave the middle
            // one empty under evenodd.
            wind += pass.even_odd ? 1 : xs[k].second;
            const bool inside = pass.even_odd ? (wind & 1) : wind != 0;
            if (!inside) continue;
            // Clamped rather than skipped, so a shape reaching past the raster still fills up to
            // its edge; a span wholly outside shrinks to nothing and is dropped.
            const float xa = std::clamp(xs[k].first, 0.0f, float(w)),
                        xb = std::clamp(xs[k + 1].first, 0.0f, float(w));
            if (xb <= xa) continue;
            any = true;
            // A span ending exactly at the right edge would give index w, so the last texel is
            // limited to w - 1 and receives its full share below.
            const int ia = int(xa), ib = std::min(w - 1, int(xb));
            work += size_t(ib - ia + 1);
            if (ia == ib) {
                row[ia] += xb - xa;
                continue;
            }
            // The end texels get the fraction covered and those between get 1. A span from 2.25 to
            // 4.5 adds 0.75, 1 and 0.5 to texels 2, 3 and 4, which sums to its length of 2.25.
            row[ia] += float(ia + 1) - xa;
            for (int i = ia + 1; i < ib; ++i) row[i] += 1;
            if (ib < w) row[ib] += xb - float(ib);
        }
    }
    if (!any) return work;
    // Turns the sum over the sub-scanlines into a fraction: a texel covered on six of the eight
    // gets 0.75. The limit of 1 absorbs rounding.
    for (int x = 0; x < w; ++x) out[x] = std::min(1.0f, row[x] / kSub);
    return work + size_t(w);
}

// The stroke outline as positively wound pieces: a quad per segment and a disc per joint.
std::vector<std::vector<vec2>> stroke_pieces(const std::vector<std::vector<vec2>>& polys,
                                             const std::vector<bool>& closed, float half) {
    // The pieces overlap at the joints. Since they are all wound the same way, the nonzero rule
    // merges them into one area, so a translucent stroke is not painted twice there; mixed
    // directions would cancel to holes.
    std::vector<std::vector<vec2>> out;
    auto positive = [](std::vector<vec2>& p) {
        // Twice the signed area by the shoelace formula; its sign gives the winding, and a
        // negative one is reversed.
        float area = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            const vec2 a = p[i], b = p[(i + 1) % p.size()];
            area += a.x * b.y - b.x * a.y;
        }
        if (area < 0) std::reverse(p.begin(), p.end());
    };
    // The half width is in pixels here, and sets the sides of a disc: 4 gives 12, with limits of 8
    // and 48.
    const int disc_n = std::clamp(int(half * 3), 8, 48);
    for (size_t c = 0; c < polys.size(); ++c) {
        const auto& p = polys[c];
        const size_t n = p.size();
        // An open contour has no segment from its last point back to the first. It needs at least
        // one point, since n - 1 is unsigned; the path parser keeps only contours of two or more.
        const size_t segs = closed[c] ? n : n - 1;
        for (size_t i = 0; i < segs; ++i) {
            const vec2 a = p[i], b = p[(i + 1) % n];
            const vec2 d = b - a;
            const float len = glm::length(d);
            // Repeated points have no direction, and the normal would divide by their zero length.
            // The disc at the point still covers it.
            if (len < 1e-4f) continue;
            const vec2 nrm = vec2(-d.y, d.x) / len * half;
            std::vector<vec2> q{a + nrm, b + nrm, b - nrm, a - nrm};
            positive(q);
            out.push_back(std::move(q));
        }
        // Open ends get a disc too, so lines end in round caps just as corners get round joins.
        for (size_t i = 0; i < n; ++i) {
            std::vector<vec2> disc;
            for (int k = 0; k < disc_n; ++k) {
                const float ang = 2 * kPi * float(k) / float(disc_n);
                disc.push_back(p[i] + vec2(std::cos(ang), std::sin(ang)) * half);
            }
            positive(disc);
            out.push_back(std::move(disc));
        }
    }
    return out;
}

// Paints a pass's coverage of row Y over DST (that row). Returns the work done: a unit per texel looked
// at and a few per texel painted.
size_t composite_row(vec4* dst, const std::vector<float>& cov, int w, int y, const SpriteShape& s,
                     bool stroke, vec2 scale) {
    size_t work = size_t(w);
    for (int x = 0; x < w; ++x) {
        if (cov[x] <= 0) continue;
        vec4 c;
        if (stroke) {
            c = s.stroke;
        } else if (s.has_gradient) {
            // The texel's centre is taken back to sprite units, in which the gradient's points are
            // given.
            const vec2 p = (vec2(float(x), float(y)) + 0.5f) / scale;
            const vec2 d = s.gradient_to - s.gradient_from;
            const float dd = glm::dot(d, d);
            // The position is projected onto the gradient's line and held to 0..1, so the end
            // colours continue past its ends. Two equal end points would divide by zero and give
            // the first colour instead.
            const float t = dd > 0 ? clamp01(glm::dot(p - s.gradient_from, d) / dd) : 0;
            c = glm::mix(s.gradient_colors[0], s.gradient_colors[1], t);
            work += 8;
        } else {
            c = s.fill;
        }
        const float a = cov[x] * c.w * s.opacity;
        vec4& d = dst[x];
        // Source-over blending with premultiplied colour. Red at alpha 0.5 over opaque blue gives
        // (0.5, 0, 0.5, 1).
        d = vec4(vec3(c) * a, a) + d * (1 - a);
        work += 4;
    }
    return work;
}

}  // namespace

// The place in messages stays empty while the sprite's own fields are read and is set per shape
// afterwards. An empty "shapes" array is accepted and gives a transparent raster.
VectorSprite parse_sprite(const json& j, const std::string& source) {
    Parser ps{source, ""};
    if (!j.is_object()) ps.fail("expected a sprite object with 'size' and 'shapes'");
    VectorSprite sp;
    sp.name = source;
    auto sz = j.find("size");
    if (sz == j.end()) ps.fail("missing field 'size'");
    sp.size = ps.point(*sz, "field 'size'");
    if (sp.size.x <= 0 || sp.size.y <= 0) ps.fail("field 'size': must be positive");
    if (auto b = j.find("border"); b != j.end()) {
        if (!b->is_array() || b->size() != 4 ||
            !std::all_of(b->begin(), b->end(), [](const json& e) { return e.is_number(); }))
            ps.fail("field 'border': expected [left, top, right, bottom]");
        for (int k = 0; k < 4; ++k) sp.border[k] = ps.value((*b)[k], "field 'border'");
        if (sp.border.x + sp.border.z > sp.size.x || sp.border.y + sp.border.w > sp.size.y)
            ps.fail("field 'border': the insets are larger than the sprite");
    }
    sp.raster_scale = ps.number(j, "rasterScale", 1);
    // The default of 1 passes this test, so reaching the message means the key is present and at()
    // cannot throw. The negated form matches the one in finite().
    if (!(sp.raster_scale > 0 && sp.raster_scale <= 1))
        ps.fail("field 'rasterScale': expected a number in (0, 1], got " + j.at("rasterScale").dump());
    auto shapes = j.find("shapes");
    if (shapes == j.end() || !shapes->is_array()) ps.fail("missing field 'shapes' (an array)");
    for (size_t i = 0; i < shapes->size(); ++i) {
        ps.where = "shapes[" + std::to_string(i) + "]";
        sp.shapes.push_back(parse_shape(ps, (*shapes)[i], sp.size));
    }
    return sp;
}

// Does the geometry once up front, so that step() only has rows to paint. The sprite is not
// copied: the passes keep pointers to its shapes, and it must stay alive and unchanged until the
// last step(). Sizes below 1 are raised to 1.
SpriteRasterizer::SpriteRasterizer(const VectorSprite& sprite, int width, int height) {
    raster_.width = std::max(1, width);
    raster_.height = std::max(1, height);
    const int w = raster_.width, h = raster_.height;
    scale_ = vec2(float(w), float(h)) / sprite.size;
    for (const SpriteShape& s : sprite.shapes) {
        std::vector<std::vector<vec2>> polys;
        std::vector<bool> closed;
        for (const auto& k : s.contours) {
            std::vector<vec2> p;
            p.reserve(k.points.size());
            // Scaled before edges are built, so coverage works directly in pixels; the two axes
            // may be stretched differently.
            for (vec2 q : k.points) p.push_back(q * scale_);
            polys.push_back(std::move(p));
            closed.push_back(k.closed);
        }
        // The fill pass goes in before the stroke pass, since passes are painted in this order and
        // the stroke belongs on top.
        if (s.has_fill) {
            passes_.push_back(make_pass(polys, s.even_odd));
            passes_.back().shape = &s;
        }
        if (s.has_stroke) {
            // The smaller scale sets the stroke, so a stretched sprite keeps an even line width:
            // width 4 at scales 3 and 2 gives a half width of 4 pixels.
            const float half = s.stroke_width * 0.5f * std::min(scale_.x, scale_.y);
            passes_.push_back(make_pass(stroke_pieces(polys, closed, half), false));
            passes_.back().stroke = true;
            passes_.back().shape = &s;
        }
    }
    raster_.pixels.assign(size_t(w) * h * 4, 0);
    // Three rows are enough because step() looks only one row up and down; row y lives in slot y %
    // 3.
    window_.assign(size_t(w) * 3, vec4(0));
    cov_.assign(size_t(w), 0.0f);
    row_.assign(size_t(w) + 1, 0.0f);
}

// Defaulted here rather than in the class because destroying or moving the vector of passes needs
// the complete Pass type, defined above.
SpriteRasterizer::~SpriteRasterizer() = default;
SpriteRasterizer::SpriteRasterizer(SpriteRasterizer&&) noexcept = default;
SpriteRasterizer& SpriteRasterizer::operator=(SpriteRasterizer&&) noexcept = default;

// Reuses the slot of row y - 3 and clears it first, so rows must be painted in increasing order
// and only once that older row is no longer needed.
size_t SpriteRasterizer::paint_row(int y) {
    const int w = raster_.width;
    vec4* acc = &window_[size_t(y % 3) * w];
    std::fill(acc, acc + w, vec4(0));
    size_t work = 0;
    for (const Pass& pass : passes_) {
        // cover_row writes only when it finds a span, so leftovers of the previous pass would
        // otherwise be painted again.
        std::fill(cov_.begin(), cov_.end(), 0.0f);
        const size_t covered = cover_row(pass, w, y, cov_, xs_, row_);
        work += 1 + covered;
        if (covered > 0) work += composite_row(acc, cov_, w, y, *pass.shape, pass.stroke, scale_);
    }
    return work;
}

// Finishes whole rows until the work reaches the budget, and continues at the next row when called
// again. The budget is tested after a row, so even a budget of 0 makes progress and the last row
// may exceed it.
size_t SpriteRasterizer::step(size_t budget) {
    const int w = raster_.width, h = raster_.height;
    size_t work = 0;
    while (!done()) {
        // A transparent texel takes its neighbours' colour: the rows on both sides are painted first.
        for (; painted_ < h && painted_ <= next_row_ + 1; ++painted_) work += paint_row(painted_);
        // At this point the window holds this row and its neighbours: for y = 5, rows 4, 5 and 6
        // sit in slots 1, 2 and 0.
        const int y = next_row_;
        auto at = [&](int x, int ay) -> const vec4& { return window_[size_t(ay % 3) * w + x]; };
        // Straight alpha, rows bottom-up. Fully transparent texels take their neighbours' colour so that
        // filtering does not darken the edges.
        for (int x = 0; x < w; ++x) {
            vec4 c = at(x, y);
            if (c.w <= 1e-4f) {
                vec4 sum{0};
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        const vec4 n = at(nx, ny);
                        sum += vec4(vec3(n), n.w);
                    }
                // The window is premultiplied, so the sums weigh neighbours by their alpha, and
                // dividing by the summed alpha gives their mean colour. Alpha stays 0; with no
                // visible neighbour the texel is plain zero.
                c = sum.w > 0 ? vec4(vec3(sum) / sum.w, 0) : vec4(0);
                work += 9;
            } else {
                // Back to straight alpha: (0.25, 0, 0, 0.5) becomes (0.5, 0, 0, 0.5). The
                // threshold above keeps the divisor away from zero.
                c = vec4(vec3(c) / c.w, c.w);
            }
            uint8_t* px = &raster_.pixels[(size_t(h - 1 - y) * w + x) * 4];
            // Rounded half up, as lround does for these non-negative values (checked for every float
            // in [0, 1]), without a library call per channel: a full-screen sprite has millions.
            for (int k = 0; k < 4; ++k)
                px[k] = uint8_t(int(double(std::clamp(c[k], 0.0f, 1.0f) * 255) + 0.5));
        }
        work += size_t(w) * 4;
        ++next_row_;
        if (work >= budget) break;
    }
    done_work_ += work;
    return work;
}

// Moves the pixels out, so call it once, after done(). Taken earlier, rows not yet reached would
// still hold the zeros set by the constructor.
SpriteRaster SpriteRasterizer::take() {
    return std::move(raster_);
}

SpriteRaster rasterize_sprite(const VectorSprite& sprite, int width, int height) {
    SpriteRasterizer r(sprite, width, height);
    // The work cannot reach this budget, so a single step() runs to the last row.
    r.step(std::numeric_limits<size_t>::max());
    return r.take();
}

namespace {
std::map<std::string, std::shared_ptr<const VectorSprite>, std::less<>>& sprite_cache() {
    static std::map<std::string, std::shared_ptr<const VectorSprite>, std::less<>> c;
    return c;
}
}  // namespace

// Adds the "Sprites/" prefix when it is missing, so both spellings share one cache entry. An entry
// is stored only after parsing succeeds; after a failure the next call reads the file again.
std::shared_ptr<const VectorSprite> load_sprite(std::string_view path_in) {
    std::string path(path_in);
    if (path.rfind("Sprites/", 0) != 0) path = "Sprites/" + path;
    if (auto it = sprite_cache().find(path); it != sprite_cache().end()) return it->second;
    auto res = Resources::load_text(path);
    if (!res) throw SpriteError(path + ": no such sprite under " + Resources::root().string());
    json j;
    try {
        j = json::parse(res->text);
    } catch (const json::exception& e) {  // a syntax error, or a number too large for a double
        throw SpriteError(res->file.string() + ": " + e.what());
    }
    // The file's full path is passed as the source so that parse errors name the file to open.
    auto sp = std::make_shared<const VectorSprite>(parse_sprite(j, res->file.string()));
    const_cast<VectorSprite&>(*sp).name = path;
    sprite_cache()[path] = sp;
    return sp;
}

// For callers that can go on without the sprite: a failure is logged and returns null. Since
// failures are not cached, asking again tries and logs again.
std::shared_ptr<const VectorSprite> find_sprite(std::string_view path) {
    try {
        return load_sprite(path);
    } catch (const SpriteError& e) {
        log_error(e.what());
        return nullptr;
    }
}

// Stores a sprite parsed elsewhere. The path is used as given, so it must already start with
// "Sprites/" for load_sprite to find it. An existing entry wins, and the sprite passed in is then
// discarded.
void keep_parsed_sprite(std::string_view path, VectorSprite sprite) {
    std::string key(path);
    sprite.name = key;
    sprite_cache().try_emplace(std::move(key), std::make_shared<const VectorSprite>(std::move(sprite)));
}

// Sprites still held through a shared pointer stay valid; only later loads read their files again.
void clear_sprite_cache() {
    sprite_cache().clear();
}

}  // namespace eng
