#include "engine/core/math.h"

#include <cmath>

namespace eng {

// The usual quaternion formula: in this left-handed frame +90 about y turns +z into +x and +90 about x
// turns +z into -y (a camera pitched down), which is what the game's data assume.
quat angle_axis(float degrees, const vec3& axis) {
    const vec3 n = glm::normalize(axis);
    const float half = glm::radians(degrees) * 0.5f;
    const float s = std::sin(half);
    return glm::normalize(quat(std::cos(half), n.x * s, n.y * s, n.z * s));
}

quat euler_to_quat(const vec3& d) {
    return angle_axis(d.y, {0, 1, 0}) * angle_axis(d.x, {1, 0, 0}) * angle_axis(d.z, {0, 0, 1});
}

float normalize_angle(float a) {
    float r = std::fmod(a, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    // Values a hair under 360 from float noise read back as 0.
    if (360.0f - r < 1e-4f) r = 0;
    return r;
}

vec3 quat_to_euler(const quat& qin) {
    // Decompose R = Ry * Rx * Rz. With m = rotation matrix (column vectors), the x angle comes from
    // the y component of the rotated forward axis.
    const quat q = glm::normalize(qin);
    const mat4 m = glm::mat4_cast(q);
    // m[c][r]: column c, row r.
    const float sx = -m[2][1];
    float x, y, z;
    if (std::fabs(sx) < 0.99999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: looking straight up or down; put the whole turn into y.
        x = sx > 0 ? kPi / 2 : -kPi / 2;
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {normalize_angle(glm::degrees(x)), normalize_angle(glm::degrees(y)),
            normalize_angle(glm::degrees(z))};
}

}  // namespace eng
