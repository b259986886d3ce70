#pragma once
// Template names of the render components: "Camera", "Light", "MeshRenderer", "MeshGroup".
//
//   {"type": "MeshRenderer", "mesh": "sphere 0.5", "color": "#e84a3c", "outline": 2,
//    "outlineColor": [0, 0, 0, 1], "gloss": 0.4, "emission": 0, "castShadows": true, "receiveShadows": true}
//   {"type": "MeshGroup", "bake": false, "bakeLight": [-0.32, -0.77, 0.56],
//    "contactShadow": 0, "bakeShadeCentre": [0, 1.5, 0], "bakeShadeSize": [2, 0.1, 1]}
//   {"type": "Camera", "fieldOfView": 50, "near": 0.3, "far": 200, "clearColor": "#9fd3f0"}
//   {"type": "Light", "color": [..], "ambient": [..], "ground": [..], "rim": [..], "shadows": true}
namespace eng {

void register_render_components();

}  // namespace eng
