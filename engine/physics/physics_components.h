#pragma once
// Template names of the colliders:
//   {"type": "BoxCollider", "center": [0, 0, 0], "size": [1, 1, 1]}
//   {"type": "SphereCollider", "center": [0, 0, 0], "radius": 0.5}
namespace eng {

void register_physics_components();

}  // namespace eng
