// Goods that can share a level must not look alike: no two may match in both their main colour and
// their outline. The main colour is that of the part with the largest face towards the player; the
// outline is the model's front silhouette: tall, even or wide, and how much of its bounds it fills. A
// level of explicit ids is checked among its own goods; a random level may deal goods of every type, so
// those are checked against each other too. Goods are also held to a least thickness, so a thin one
// stays large enough to see and tap in its slot.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "tests/game/gameplay/gameplay_fixture.h"

namespace {

struct Look {
    std::string colour, outline;
    float thickness = 0;  // mean width of the front silhouette
    bool operator<(const Look& o) const { return std::tie(colour, outline) < std::tie(o.colour, o.outline); }
};

std::string ColourFamily(eng::vec4 c) {
    const float mx = std::max({c.x, c.y, c.z}), mn = std::min({c.x, c.y, c.z});
    const float v = mx, s = mx > 0 ? (mx - mn) / mx : 0;
    if (s < 0.22f) return v > 0.8f ? "white" : v < 0.3f ? "black" : "grey";
    float h = 0;
    if (mx == c.x)
        h = 60 * std::fmod((c.y - c.z) / (mx - mn), 6.0f);
    else if (mx == c.y)
        h = 60 * ((c.z - c.x) / (mx - mn) + 2);
    else
        h = 60 * ((c.x - c.y) / (mx - mn) + 4);
    if (h < 0) h += 360;
    if (h >= 15 && h < 45 && v < 0.75f) return "brown";
    if (h < 15 || h >= 345) return "red";
    if (h < 45) return "orange";
    if (h < 70) return "yellow";
    if (h < 165) return "green";
    if (h < 200) return "cyan";
    if (h < 250) return "blue";
    if (h < 290) return "purple";
    return "pink";
}

class GoodsLookTest : public GameplayTest {
protected:
    // The model seen from the front as the player sees it in a slot: its parts' triangles rasterised
    // on a coarse grid over the model's bounds, the nearest part owning each cell.
    Look LookOf(int id) {
        TM_Model* m = MakeModel(id);
        const eng::mat4 toModel = m->transform().world_to_local();
        struct Part {
            std::vector<eng::vec3> tris;  // three points each, model space
            eng::vec4 colour;
        };
        std::vector<Part> parts;
        eng::vec2 lo{1e9f}, hi{-1e9f};
        for (const auto& r : m->meshs) {
            std::string error;
            const auto mesh = eng::mesh_from_descriptor(r->mesh(), &error);
            EXPECT_TRUE(mesh) << error;
            if (!mesh) continue;
            const eng::mat4 toRoot = toModel * r->transform().local_to_world();
            Part part{{}, r->material.color()};
            for (uint32_t i : mesh->indices) {
                const eng::vec3 p = eng::vec3(toRoot * eng::vec4(mesh->positions[i], 1));
                part.tris.push_back(p);
                lo = glm::min(lo, eng::vec2(p)), hi = glm::max(hi, eng::vec2(p));
            }
            parts.push_back(std::move(part));
        }
        constexpr int kGrid = 40;
        const eng::vec2 size = hi - lo, cell = size / float(kGrid);
        std::vector<float> depth(kGrid * kGrid, 1e9f);
        std::vector<int> owner(kGrid * kGrid, -1);
        for (int k = 0; k < static_cast<int>(parts.size()); ++k)
            for (size_t t = 0; t + 2 < parts[k].tris.size(); t += 3) {
                const eng::vec3 a = parts[k].tris[t], b = parts[k].tris[t + 1], d = parts[k].tris[t + 2];
                const float area = (b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y);
                if (std::abs(area) < 1e-9f) continue;
                const int x0 = std::max(0, int((std::min({a.x, b.x, d.x}) - lo.x) / cell.x));
                const int x1 = std::min(kGrid - 1, int((std::max({a.x, b.x, d.x}) - lo.x) / cell.x));
                const int y0 = std::max(0, int((std::min({a.y, b.y, d.y}) - lo.y) / cell.y));
                const int y1 = std::min(kGrid - 1, int((std::max({a.y, b.y, d.y}) - lo.y) / cell.y));
                for (int y = y0; y <= y1; ++y)
                    for (int x = x0; x <= x1; ++x) {
                        const eng::vec2 p = lo + (eng::vec2(x, y) + 0.5f) * cell;
                        const float w0 = ((b.x - p.x) * (d.y - p.y) - (d.x - p.x) * (b.y - p.y)) / area;
                        const float w1 = ((d.x - p.x) * (a.y - p.y) - (a.x - p.x) * (d.y - p.y)) / area;
                        const float w2 = 1 - w0 - w1;
                        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                        const float z = w0 * a.z + w1 * b.z + w2 * d.z;  // the player looks along +z
                        if (z < depth[y * kGrid + x]) depth[y * kGrid + x] = z, owner[y * kGrid + x] = k;
                    }
            }
        std::map<std::string, int> colours;
        int covered = 0;
        for (int o : owner)
            if (o >= 0) ++covered, ++colours[ColourFamily(parts[o].colour)];
        Look look;
        look.colour = std::max_element(colours.begin(), colours.end(), [](const auto& x, const auto& y) {
                          return x.second < y.second;
                      })->first;
        // Outline: the silhouette's proportions, and how much of its bounds it fills (a block fills
        // nearly all, a ball about three quarters, a cone or a tool much less).
        const float aspect = size.y / std::max(size.x, 1e-3f);
        const float fill = float(covered) / float(kGrid * kGrid);
        look.outline = std::string(aspect > 1.5f    ? "tall"
                                   : aspect < 0.67f ? "wide"
                                                    : "even") +
                       (fill > 0.88f   ? " block"
                        : fill > 0.66f ? " round"
                                       : " slim");
        // Mean width across its length: the area it covers over its longer side (a stick lying aslant
        // reads a little wider than it is, which the bound allows for).
        look.thickness = fill * size.x * size.y / std::max(size.x, size.y) * m->transform().local_scale().x;
        eng::GameObject::destroy(m->game_object());
        return look;
    }
};

TEST_F(GoodsLookTest, NoTwoGoodsOfALevelShareColourAndOutline) {
    std::map<int, Look> looks;
    for (const ModelData& d : UI_Config::modelConfig.model) looks[d.id] = LookOf(d.id);
    auto name = [](int id) { return UI_Config::GetModelData(id)->prefab; };
    std::set<std::pair<int, int>> reported;
    auto check = [&](const std::vector<int>& ids, const std::string& where) {
        for (size_t i = 0; i < ids.size(); ++i)
            for (size_t j = i + 1; j < ids.size(); ++j) {
                const int a = std::min(ids[i], ids[j]), b = std::max(ids[i], ids[j]);
                if (a == b || !looks.count(a) || !looks.count(b)) continue;
                if (looks[a].colour != looks[b].colour || looks[a].outline != looks[b].outline) continue;
                if (!reported.insert({a, b}).second) continue;
                ADD_FAILURE() << where << ": " << name(a) << " and " << name(b) << " are both "
                              << looks[a].colour << ", " << looks[a].outline;
            }
    };
    bool anyRandom = false;
    for (const LevelData& l : UI_Config::levelConfig.levels) {
        if (l.type == 10) {
            anyRandom = true;
            continue;
        }
        std::vector<int> ids;
        std::istringstream in(l.modelIDs);
        for (std::string s; std::getline(in, s, '/');)
            if (int id = std::atoi(s.c_str()); id > 0) ids.push_back(id);
        check(ids, "level " + std::to_string(l.level));
    }
    if (anyRandom) {
        std::vector<int> all;
        for (const ModelData& d : UI_Config::modelConfig.model)
            if (d.type != "0") all.push_back(d.id);
        check(all, "a random level");
    }
}

TEST_F(GoodsLookTest, EveryGoodIsThickEnoughToSeeAndTap) {
    // A slot is 0.8 wide; the thinnest goods were under a sixth of that.
    constexpr float kLeast = 0.2f;
    for (const ModelData& d : UI_Config::modelConfig.model) {
        const Look look = LookOf(d.id);
        EXPECT_GE(look.thickness, kLeast) << d.prefab;
    }
}

}  // namespace
