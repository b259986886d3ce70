#include "game/app/game_scene.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/app/game_app.h"
#include "game/data/user_data.h"
#include "tools/driver/driver.h"

namespace cs {

void RegisterComponents() {}

bool BuildGameScene(GameApp& app, std::string* error) {
    RegisterComponents();
    UserData::SetStore(app.prefs());
    eng::GameObject* cam = eng::GameObject::create("Main Camera");
    cam->transform().set_position({0, 0, -10});
    cam->add_component<eng::Camera>();
    return true;
}

void RenderGameFrame(eng::Renderer& renderer, int width, int height) {}

void RegisterGameDriverCommands(GameApp& app) {}

}  // namespace cs
