/*
 * Composes a demo scene from small coloured meshes and moves two of its objects. Each model is an
 * empty parent object with one child per mesh, so moving, turning or scaling the parent carries
 * all its parts. The build step fills the current engine scene and returns pointers into it
 * together with the interface quads; the animation step then turns the stand and the held model
 * through those pointers. They are of use only until the engine scene is cleared.
 */
#include "engine/render/showcase/showcase_scene.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/render/mesh_renderer.h"

namespace eng::showcase {

namespace {

// Adds one mesh as a child object named after the shape, the text before the first space: "torus
// 0.08 0.022 s24" gives "torus". A null parent makes it a root. Position, angles and scale are
// relative to the parent.
MeshRenderer* part(GameObject* parent, const std::string& mesh, vec4 color, vec3 pos = vec3(0),
                   vec3 euler = vec3(0), vec3 scale = vec3(1)) {
    GameObject* o = GameObject::create(mesh.substr(0, mesh.find(' ')), parent);
    o->transform().set_local_position(pos);
    o->transform().set_local_euler_angles(euler);
    o->transform().set_local_scale(scale);
    auto* r = o->add_component<MeshRenderer>();
    r->set_mesh(mesh);
    r->material.set_color("_Color", color);
    return r;
}

GameObject* group(GameObject* parent, const char* name, vec3 pos) {
    GameObject* o = GameObject::create(name, parent);
    o->transform().set_local_position(pos);
    return o;
}

// Goods models, each about 0.5 tall, standing on y = 0.
GameObject* bottle(GameObject* p, vec3 at) {
    GameObject* m = group(p, "bottle", at);
    part(m, "lathe 0,0 0.13,0 0.15,0.04 0.15,0.28 0.07,0.38 0.055,0.46 0,0.46", {0.2f, 0.7f, 0.4f, 0.75f});
    part(m, "cylinder 0.065 0.07 b0.01 s16", {0.9f, 0.2f, 0.2f, 1}, {0, 0.48f, 0});
    return m;
}
GameObject* cup(GameObject* p, vec3 at) {
    GameObject* m = group(p, "cup", at);
    part(m, "lathe 0,0 0.12,0 0.15,0.05 0.17,0.32 0,0.32", {0.95f, 0.95f, 0.9f, 1});
    part(m, "torus 0.08 0.022 s24", {0.95f, 0.95f, 0.9f, 1}, {0.17f, 0.17f, 0}, {90, 0, 0});
    part(m, "cylinder 0.155 0.01 s24", {0.45f, 0.28f, 0.15f, 1}, {0, 0.3f, 0});
    return m;
}
GameObject* apple(GameObject* p, vec3 at) {
    GameObject* m = group(p, "apple", at);
    part(m, "lathe 0,0.03 0.1,0 0.19,0.07 0.22,0.18 0.19,0.3 0.1,0.35 0,0.31", {0.85f, 0.12f, 0.1f, 1});
    part(m, "cylinder 0.015 0.12 s8", {0.4f, 0.25f, 0.1f, 1}, {0, 0.36f, 0}, {0, 0, 12});
    // A sphere squashed to 0.35 of its height and tilted makes the leaf.
    part(m, "sphere 0.06 s12", {0.3f, 0.7f, 0.2f, 1}, {0.06f, 0.39f, 0}, {0, 0, -30}, {1.2f, 0.35f, 0.7f});
    return m;
}
GameObject* star(GameObject* p, vec3 at) {
    GameObject* m = group(p, "star", at);
    part(m, "star 5 0.25 0.11 0.1", {1.0f, 0.8f, 0.15f, 1}, {0, 0.25f, 0});
    return m;
}
GameObject* heart(GameObject* p, vec3 at) {
    GameObject* m = group(p, "heart", at);
    part(m, "heart 0.45 0.12", {0.95f, 0.35f, 0.55f, 1}, {0, 0.23f, 0});
    return m;
}
GameObject* donut(GameObject* p, vec3 at) {
    GameObject* m = group(p, "donut", at);
    part(m, "torus 0.14 0.075 s32", {0.85f, 0.6f, 0.3f, 1}, {0, 0.25f, 0}, {90, 0, 0});
    // The icing is a thinner ring moved toward -z: its front reaches 0.025 + 0.06 = 0.085, just
    // past the dough's 0.075, while its back stays inside the dough.
    part(m, "torus 0.14 0.06 s32", {0.98f, 0.5f, 0.7f, 1}, {0, 0.25f, -0.025f}, {90, 0, 0}, {1, 1, 0.8f});
    return m;
}
GameObject* ice_cream(GameObject* p, vec3 at) {
    GameObject* m = group(p, "ice_cream", at);
    // The half turn about x points the cone down, and the centre at half its height of 0.3 puts
    // the tip on y = 0.
    part(m, "cone 0.12 0.3 s24", {0.85f, 0.65f, 0.35f, 1}, {0, 0.15f, 0}, {180, 0, 0});
    part(m, "sphere 0.13 s24", {0.98f, 0.92f, 0.8f, 1}, {0, 0.34f, 0});
    part(m, "sphere 0.1 s24", {0.55f, 0.3f, 0.2f, 1}, {0, 0.47f, 0});
    return m;
}
GameObject* gift(GameObject* p, vec3 at) {
    GameObject* m = group(p, "gift", at);
    part(m, "rounded_box 0.34 0.3 0.34 r0.03", {0.25f, 0.5f, 0.95f, 1}, {0, 0.15f, 0});
    // The ribbons are slightly larger than the box, 0.36 against 0.34 and 0.31 against 0.3, so
    // they stand out by 0.01 at the sides and 0.005 on top. Equal sizes would put both surfaces in
    // the same plane and make them flicker.
    part(m, "box 0.36 0.31 0.06", {0.98f, 0.85f, 0.2f, 1}, {0, 0.15f, 0});
    part(m, "box 0.06 0.31 0.36", {0.98f, 0.85f, 0.2f, 1}, {0, 0.15f, 0});
    part(m, "torus 0.05 0.018 s16", {0.98f, 0.85f, 0.2f, 1}, {-0.04f, 0.33f, 0}, {0, 0, 60});
    part(m, "torus 0.05 0.018 s16", {0.98f, 0.85f, 0.2f, 1}, {0.04f, 0.33f, 0}, {0, 0, -60});
    return m;
}

using Maker = GameObject* (*)(GameObject*, vec3);
// The order decides which model each slot and board gets, and the "% 8" in the index sums must
// match the number of entries.
const Maker kMakers[] = {bottle, cup, apple, star, heart, donut, ice_cream, gift};

// An open tray with three slots along x; models are children of its holder.
GameObject* box(GameObject* parent, vec3 pos, float yaw, int seed) {
    GameObject* b = group(parent, "box", pos);
    b->transform().set_local_euler_angles({0, yaw, 0});
    const vec4 wood{0.62f, 0.42f, 0.26f, 1};
    part(b, "rounded_box 1.5 0.08 0.7 r0.03", wood, {0, 0.04f, 0});
    // The back panel sits at local +z and is a darker wood; the last factor is 1 so that alpha
    // stays as it is.
    part(b, "rounded_box 1.5 0.55 0.06 r0.025", wood * vec4(0.85f, 0.85f, 0.85f, 1), {0, 0.3f, 0.32f});
    part(b, "rounded_box 0.06 0.35 0.7 r0.025", wood, {-0.72f, 0.2f, 0});
    part(b, "rounded_box 0.06 0.35 0.7 r0.025", wood, {0.72f, 0.2f, 0});
    // At 0.08 the holder lies on the top face of the tray's base, so models standing on y = 0 rest
    // on it.
    GameObject* holder = group(b, "holder", {0, 0.08f, 0});
    // Seed 1 gives indices 3, 0 and 5: star, bottle and donut, at x = -0.46, 0 and 0.46. The steps
    // 0, 5 and 10 differ modulo 8, so the three models in a box are always different.
    for (int s = 0; s < 3; ++s) kMakers[(seed * 3 + s * 5) % 8](holder, {-0.46f + 0.46f * s, 0, -0.05f});
    return b;
}

}  // namespace

// Creates the camera, light, floor, stand, boards, held model and interface. Objects are added to
// whatever the engine scene already holds. The interface is laid out once from the given size, so
// a later change of the screen leaves the quads as they are.
Scene build(int width, int height) {
    Scene s;
    screen().width = width;
    screen().height = height;

    GameObject* cam = GameObject::create("Main Camera");
    s.camera = cam->add_component<Camera>();
    s.camera->field_of_view = 42;
    cam->transform().set_position({0, 4.2f, -10.5f});
    cam->transform().set_euler_angles({14, 0, 0});

    GameObject* sun = GameObject::create("Light");
    sun->transform().set_euler_angles({50, -30, 0});
    // The light is not kept in the result; drawing code finds it by searching the scene.
    sun->add_component<Light>();

    // Floor under everything: receives shadows, casts none.
    MeshRenderer* floor = part(nullptr, "box 14 0.2 14", {0.78f, 0.84f, 0.9f, 1}, {0, -0.1f, 2});
    // The floor is 0.2 thick and centred at y = -0.1, so its top is y = 0, the level the stand and
    // boards are placed on.
    floor->cast_shadows = false;

    // The stand and its cabinet: three layers of four boxes around the vertical axis.
    s.stand = group(nullptr, "stand", {0, 0, 1.5f});
    part(s.stand, "cylinder 2.4 0.25 b0.06 s48", {0.35f, 0.38f, 0.45f, 1}, {0, 0.125f, 0});
    part(s.stand, "cylinder 0.25 4.4 s24", {0.5f, 0.52f, 0.58f, 1}, {0, 2.3f, 0});
    for (int layer = 0; layer < 3; ++layer) {
        // The layers stand at y = 0.3, 1.65 and 3.0. Each shelf is 0.08 thick and centred 0.04
        // lower, so its top is level with the boxes' undersides.
        float y = 0.3f + 1.35f * layer;
        part(s.stand, "cylinder 1.9 0.08 s48", {0.55f, 0.4f, 0.28f, 1}, {0, y - 0.04f, 0});
        for (int k = 0; k < 4; ++k) {
            float yaw = 90.0f * k;
            // The same angle places and turns the box. For k = 0 it sits at z = -1.05, on the
            // camera's side; for k = 1 it sits at x = -1.05, turned 90 degrees. The seeds run from
            // 0 to 11 over the three layers.
            float a = glm::radians(yaw);
            // Box k faces outward: its back panel toward the axis.
            box(s.stand, {-std::sin(a) * 1.05f, y, -std::cos(a) * 1.05f}, yaw, layer * 4 + k);
        }
    }

    // Parking boards in front; the parked model casts no shadow, as in play.
    GameObject* boards = group(nullptr, "boards", {0, 0, -2.6f});
    for (int i = 0; i < 4; ++i) {
        // The boards are centred at x = -2.1, -0.7, 0.7 and 2.1, evenly about the middle.
        float x = -2.1f + 1.4f * i;
        part(boards, "rounded_box 1.1 0.12 0.8 r0.05", {0.92f, 0.9f, 0.85f, 1}, {x, 0.06f, 0});
        if (i == 1 || i == 2) {
            // The second board gets index 3, the star, and the third index 6, the ice cream; the
            // outer two stay empty. A height of 0.12 is the top of the board.
            GameObject* m = kMakers[i * 3 % 8](boards, {x, 0.12f, 0});
            for (MeshRenderer* r : m->get_components_in_children<MeshRenderer>()) r->cast_shadows = false;
        }
    }

    // The held model: lifted in front of the cabinet, outlined, spinning.
    s.held = star(nullptr, {0.0f, 1.5f, -1.4f});
    s.held->transform().set_local_scale(vec3(1.6f));
    // Outlines belong to a material, and each part has its own, so every part has to be set.
    for (MeshRenderer* r : s.held->get_components_in_children<MeshRenderer>()) {
        r->material.set_float("_Outline", 5);
        r->material.set_color("_OutlineColor", {1, 1, 1, 1});
    }

    // Interface: a top bar with two pills and a bottom button, in screen pixels from the bottom-left.
    const float w = float(width), h = float(height), u = h / 960.0f;
    auto quad = [&](float x, float y, float qw, float qh, vec4 c) {
        Quad2D q;
        q.rect = {x, y, qw, qh};
        q.color = c;
        s.interface.push_back(q);
    };
    // Quads are drawn in list order, so the bar must come before the pills that lie on it. Sizes
    // scale with the height alone, u being 1 at 960 pixels.
    quad(0, h - 70 * u, w, 70 * u, {0.1f, 0.15f, 0.3f, 0.55f});
    quad(16 * u, h - 55 * u, 150 * u, 40 * u, {1.0f, 0.8f, 0.2f, 0.95f});
    // The right pill is measured from the right edge: 166 less its width of 150 leaves the same
    // margin of 16 as on the left.
    quad(w - 166 * u, h - 55 * u, 150 * u, 40 * u, {0.4f, 0.85f, 0.4f, 0.95f});
    quad(w * 0.5f - 120 * u, 40 * u, 240 * u, 70 * u, {0.95f, 0.45f, 0.25f, 1});
    return s;
}

// The speeds are in degrees per second: a full turn takes the stand 18 seconds and the held model
// 1.8. Each call adds to the current rotation, so the pose depends on the total time passed in.
void animate(Scene& s, float dt) {
    s.stand->transform().rotate_local({0, 20 * dt, 0});
    s.held->transform().rotate_local({0, 200 * dt, 0});
}

}  // namespace eng::showcase
