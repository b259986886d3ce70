#pragma once
// Camera: vertical field of view in degrees, looking along its +z (left-handed world), with the
// projections the game uses to map between the world and the screen (pixels, origin bottom-left).
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class Camera : public Component {
public:
    float field_of_view = 60;  // vertical, degrees
    float near_clip = 0.3f;
    float far_clip = 1000;
    vec4 clear_color{0.55f, 0.75f, 0.95f, 1};
    int depth = 0;  // cameras draw in increasing depth; main() is the lowest-depth active camera

    // The first active camera (lowest depth), or nullptr.
    static Camera* main();

    mat4 view_matrix() const;
    mat4 projection_matrix(float aspect) const;  // OpenGL clip space (z in [-1, 1])
    mat4 projection_matrix() const { return projection_matrix(aspect()); }
    float aspect() const;  // screen width / height

    // x, y in screen pixels (origin bottom-left); z = distance in front of the camera along its forward axis.
    vec3 world_to_screen(const vec3& world) const;
    // The world point at screen x, y and distance z in front of the camera.
    vec3 screen_to_world(const vec3& screen) const;
    // Ray from the camera through a screen point.
    Ray screen_point_to_ray(const vec2& screen) const;

protected:
    void on_enable() override;
    void on_disable() override;
};

}  // namespace eng
