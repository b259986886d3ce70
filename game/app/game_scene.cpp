#include "game/app/game_scene.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/platform/ads_sdk.h"
#include "engine/platform/consent_sdk.h"

#include "engine/assets/template.h"
#include "engine/core/context.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/layers.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/fx/particles.h"
#include "engine/physics/physics_components.h"
#include "engine/platform/settings.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_cache.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_components.h"
#include "engine/render/renderer.h"
#include "engine/render/showcase/showcase_scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/label.h"
#include "engine/ui/text/font_set.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_components.h"
#include "game/app/game_app.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/gameplay_components.h"
#include "game/monetisation/game_advert.h"
#include "game/monetisation/statistic_data.h"
#include "game/services/game_services.h"
#include "game/services/services_runtime.h"
#include "game/services/text_node.h"
#include "game/toolkit/pool_components.h"
#include "game/ui/ui_buy_prop.h"
#include "game/ui/ui_loading.h"
#include "game/ui/ui_main.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_open_chest.h"
#include "game/ui/ui_play.h"
#include "game/ui/ui_relive.h"
#include "game/ui/ui_services.h"
#include "game/ui/ui_shop.h"
#include "game/ui/ui_top_panels.h"

namespace cs {
namespace {

// What the scene builder makes for one run besides the scene, kept in the run's engine context: the
// simulated advertising and consent SDKs (the consent answer persists in the SDK's own file in the data
// directory) and the game's services (the interface's panels, the level builder's fly-ins and the
// advertising controller), current from the scene's first object to its teardown. It ends with the run's
// context, after the scene is cleared: the SDKs take their hooks off the run's app (which the context
// tears down after its slots), and the services stop being current before they go.
struct SceneRun {
    std::unique_ptr<eng::ConsentSdk> consent;
    std::unique_ptr<eng::AdsSdk> ads;
    std::unique_ptr<GameServices> services;

    SceneRun() = default;
    SceneRun(const SceneRun&) = delete;
    SceneRun& operator=(const SceneRun&) = delete;
    ~SceneRun() {
        if (ads) ads->detach();
        if (consent) consent->detach();
        if (services && &GameServices::Current() == services.get()) GameServices::Use(nullptr);
    }
};
SceneRun& scene_run() {
    return eng::context().slot<SceneRun>();
}

}  // namespace

// Font files per role from the settings file (where given), so other fonts can be used without a build.
void ApplyFontSettings() {
    const std::pair<const char*, eng::FontRole> roles[] = {
        {"Latin", eng::FontRole::Latin},   {"LatinBold", eng::FontRole::LatinBold},
        {"Arabic", eng::FontRole::Arabic}, {"ArabicBold", eng::FontRole::ArabicBold},
        {"Cjk", eng::FontRole::Cjk},       {"CjkBold", eng::FontRole::CjkBold}};
    for (const auto& [name, role] : roles) {
        const std::string key = std::string("fonts.") + name;
        if (!eng::settings().has(key)) continue;
        std::vector<std::filesystem::path> files;
        for (const auto& f : eng::settings().get_strings(key)) files.emplace_back(f);
        eng::ui::fonts().set_fonts(role, std::move(files));
    }
}

void RegisterComponents() {
    eng::register_ui_components();
    eng::register_fx_components();
    eng::register_render_components();
    eng::register_physics_components();
    RegisterServicesComponents();
    RegisterGameplayComponents();
    RegisterPlayComponents();
    RegisterPlayPanels();
    RegisterScreensAPanels();
    RegisterTopPanels();
    RegisterRelivePanels();
    RegisterShopRankPanels();
    RegisterChestRatePanels();
    RegisterBoosterPanels();
    RegisterPoolComponents();
}

// --showcase: the renderer's showcase scene (composed models, one outlined, shadows, a turning stand)
// in place of the game, with the same window, driver and screenshots.
class ShowcaseTurner : public eng::Component {
public:
    eng::showcase::Scene scene;

protected:
    void update() override { eng::showcase::animate(scene, eng::time().delta); }
};

void BuildShowcaseScene() {
    eng::GameObject* holder = eng::GameObject::create("Showcase");
    auto* turner = holder->add_component<ShowcaseTurner>();
    turner->scene = eng::showcase::build(eng::screen().width, eng::screen().height);
}

bool BuildGameScene(GameApp& app, std::string* error) {
    RegisterComponents();
    if (app.options().showcase) {
        BuildShowcaseScene();
        return true;
    }
    ApplyFontSettings();
    SceneRun& run = scene_run();
    run.services = std::make_unique<GameServices>(GameServiceSet());
    GameServices::Use(run.services.get());
    eng::ui::install(eng::app());
    UserData::SetStore(app.prefs());
    eng::GameObject* cam = eng::GameObject::create("Main Camera");
    cam->transform().set_position({0, 0, -10});
    cam->add_component<eng::Camera>();
    eng::GameObject* light = eng::GameObject::create("Directional Light");
    light->transform().set_local_euler_angles({50, -30, 0});
    // No shadow map: the boxes' inner shading is baked into their meshes and the goods have contact
    // shadows (see Prefabs/Cabinet/Box and TM_Model), which cost no second pass over the scene.
    light->add_component<eng::Light>()->shadows = false;

    // The configuration singleton first: its start-up loads the tables everything else reads. It is
    // created switched off so the device language is set before its start-up runs.
    eng::GameObject* config = eng::GameObject::create("UI_Config");
    config->set_active(false);
    auto* ui_config = config->add_component<UI_Config>();
    ui_config->deviceLanguage = app.options().device_language;
    config->set_active(true);
    if (!ui_config->IsLoadedDone()) {
        *error = ui_config->StartupError() ? ui_config->StartupError()->text() : "start-up failed";
        return false;
    }

    // Analytics: the attribution key and app id come from the settings file.
    eng::GameObject* stats_obj = eng::GameObject::create("StatisticData");
    stats_obj->set_active(false);
    auto* stats = stats_obj->add_component<StatisticData>();
    stats->sdks = &app.analytics();
    stats->appKey = eng::settings().get_string("attribution.dev_key");
    stats->appID_Android = eng::settings().get_string("attribution.app_id");
    stats->adPlatform = eng::settings().get_string("ads.network");
    stats_obj->set_active(true);

    // Music and game sounds, the game state, the level builder with its anchors.
    eng::Templates::instantiate("Prefabs/Game/Music");
    eng::GameObject::create("GameManager")->add_component<GameManager>();
    if (!eng::Templates::instantiate("Prefabs/Game/Game", nullptr, error)) return false;

    // The interface: the panel manager owns every panel, created from "Prefabs/UI/<Name>" templates.
    eng::GameObject* canvas = eng::GameObject::create("Canvas");
    canvas->set_layer(eng::layer_from_name("UI"));
    canvas->add_component<eng::Canvas>();
    canvas->add_component<UIManager>();

    // Advertising: consent first, then the SDK, then the controller that paces and shows adverts.
    GameAdvert::LoadSettings(eng::settings());
    run.consent =
        std::make_unique<eng::ConsentSdk>(eng::ConsentConfig::from_settings(eng::settings()),
                                          std::filesystem::path(app.options().data_dir) / "consent_sdk.json");
    run.consent->attach(eng::app());
    run.ads = std::make_unique<eng::AdsSdk>(eng::AdSimConfig::from_settings(eng::settings()),
                                            app.options().run_seed);
    run.ads->attach(eng::app());
    eng::GameObject* advert_obj = eng::GameObject::create("GameAdvert");
    advert_obj->set_active(false);
    auto* advert = advert_obj->add_component<GameAdvert>();
    advert->ads = run.ads.get();
    advert->showViews = true;  // the consent form, house adverts, banner and advert break are drawn
    advert->consent = run.consent.get();
    advert_obj->set_active(true);
    return true;
}

void RenderGameFrame(eng::Renderer& renderer, eng::MeshCache& meshes, int width, int height) {
    eng::Camera* cam = eng::Camera::main();
    if (cam) {
        eng::RenderCamera rc;
        rc.view = cam->view_matrix();
        rc.projection = cam->projection_matrix(height > 0 ? static_cast<float>(width) / height : 1.0f);
        const eng::LodView lod{rc.view, rc.projection[1][1] * static_cast<float>(height) * 0.5f};
        std::vector<eng::DrawItem> items;
        eng::collect_draw_items(eng::scene(), meshes, &items, &lod);
        rc.position = cam->transform().position();
        renderer.draw_3d(rc, items, eng::find_light(eng::scene()));
    }
    eng::ui::draw(renderer);
}

}  // namespace cs
