#pragma once
// The game scene: which objects exist, in the start-up order the game relies on. Kept apart from GameApp
// so the process plumbing and the game's wiring stay separate; what the driver can ask of the game is
// in app_driver.h.
#include <string>

namespace eng {
class MeshCache;
class Renderer;
}  // namespace eng

namespace cs {

class GameApp;

// Registers every component type that templates may name (engine and game).
void RegisterComponents();
// Builds the scene for a new game run. False with *error when start-up cannot go on (bad tables).
// What it makes besides the scene (the simulated SDKs, the services) belongs to the run's engine context
// and goes with it: ending the context ends the game.
bool BuildGameScene(GameApp& app, std::string* error);
// Draws the 3D scene and the interface.
void RenderGameFrame(eng::Renderer& renderer, eng::MeshCache& meshes, int width, int height);

}  // namespace cs
