#pragma once
// Math types and the engine's rotation conventions.
// World space is left-handed, +y up, +x right, +z away from the viewer. Euler angles are degrees,
// applied z, then x, then y (so q = qy * qx * qz); reading them back normalises each to [0, 360).
#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using glm::mat4;
using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;

constexpr float kPi = 3.14159265358979323846f;

// Rotation for euler angles in degrees (z, then x, then y).
quat euler_to_quat(const vec3& degrees);
// Euler angles in degrees of a rotation, each in [0, 360).
vec3 quat_to_euler(const quat& q);
// An angle in degrees brought into [0, 360).
float normalize_angle(float degrees);
// Rotates a vector by a quaternion. In this left-handed frame a positive angle about +y turns +z toward +x
// (clockwise seen from above).
inline vec3 rotate(const quat& q, const vec3& v) {
    return q * v;
}
quat angle_axis(float degrees, const vec3& axis);

struct Ray {
    vec3 origin{0};
    vec3 direction{0, 0, 1};  // unit length
    vec3 at(float t) const { return origin + direction * t; }
};

inline float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float clamp01(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

}  // namespace eng
