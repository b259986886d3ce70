#pragma once
// Template names of the render components: "Camera", "Light", "MeshRenderer".
//
//   {"type": "MeshRenderer", "mesh": "sphere 0.5", "color": "#e84a3c", "outline": 2,
//    "outlineColor": [0, 0, 0, 1], "gloss": 0.4, "emission": 0, "castShadows": true, "receiveShadows": true}
//   {"type": "Camera", "fieldOfView": 50, "near": 0.3, "far": 200, "clearColor": "#9fd3f0"}
//   {"type": "Light", "color": [..], "ambient": [..], "ground": [..], "rim": [..], "shadows": true}
namespace eng {

void register_render_components();

}  // namespace eng
