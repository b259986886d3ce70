/*
 * Keeps the enabled cameras in a list that belongs to the current context, and maps points between
 * the world and the screen. A camera enters the list when enabled and leaves it when disabled;
 * main() picks from that list. The two point mappings undo each other for points in front of the
 * camera, because both carry the view-space distance in z instead of a depth-buffer value. The
 * screen ray is built from the second mapping.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/context.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"

namespace eng {
namespace {
// The enabled cameras of the current context.
struct Cameras {
    std::vector<Camera*> list;
};
std::vector<Camera*>& cameras() {
    return context().slot<Cameras>().list;
}
}  // namespace

void Camera::on_enable() {
    cameras().push_back(this);
}
void Camera::on_disable() {
    auto& c = cameras();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : cameras())
        if (!best || c->depth < best->depth) best = c;
    return best;
}

float Camera::aspect() const {
    const Screen& s = screen();
    return s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.0f;
}

mat4 Camera::view_matrix() const {
    const Transform& t = transform();
    // Scale is left out, so view-space distances stay in world units.
    mat4 world = glm::translate(mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(world);
}

mat4 Camera::projection_matrix(float aspect) const {
    return glm::perspectiveLH_NO(glm::radians(field_of_view), aspect, near_clip, far_clip);
}

vec3 Camera::world_to_screen(const vec3& p) const {
    const vec4 view = view_matrix() * vec4(p, 1);
    const vec4 clip = projection_matrix() * view;
    const Screen& s = screen();
    // A point in the camera's own plane has no projection, and dividing by a w near 0 would blow
    // up.
    if (std::fabs(clip.w) < 1e-12f) return {0, 0, view.z};
    const vec3 ndc = vec3(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(s.width),
            (ndc.y * 0.5f + 0.5f) * static_cast<float>(s.height), view.z};
}

vec3 Camera::screen_to_world(const vec3& sp) const {
    const Screen& s = screen();
    const float tan_half = std::tan(glm::radians(field_of_view) * 0.5f);
    const float nx = sp.x / static_cast<float>(s.width) * 2 - 1;
    const float ny = sp.y / static_cast<float>(s.height) * 2 - 1;
    // At z = 1 and 60 degrees the half height is tan(30°), about 0.577, so the top edge of the
    // screen (ny = 1) lies 0.577 above the axis.
    const vec3 local(nx * tan_half * aspect() * sp.z, ny * tan_half * sp.z, sp.z);
    return transform().position() + rotate(transform().rotation(), local);
}

Ray Camera::screen_point_to_ray(const vec2& sp) const {
    const vec3 far_point = screen_to_world({sp.x, sp.y, 1.0f});
    const vec3 origin = transform().position();
    return Ray{origin, glm::normalize(far_point - origin)};
}

}  // namespace eng
