#pragma once
// A level-like scene for looking at the renderer: a cabinet of box layers on a turning stand, goods
// models composed from procedural meshes (one held and outlined), a row of parking boards whose model
// casts no shadow, and a strip of interface quads.
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/renderer.h"

namespace eng {
class GameObject;
}

namespace eng::showcase {

struct Scene {
    GameObject* stand = nullptr;  // turns about y
    GameObject* held = nullptr;   // the lifted, outlined model
    Camera* camera = nullptr;
    std::vector<Quad2D> interface;
};

// Builds the scene into the current engine scene for a width×height screen.
Scene build(int width, int height);
// Advances the stand's turn and the held model's spin by dt seconds.
void animate(Scene& s, float dt);

}  // namespace eng::showcase
