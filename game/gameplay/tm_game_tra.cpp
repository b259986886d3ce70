/*
 * Supplies the parent objects a level is built under and places the board row in front of the
 * camera. awake publishes the instance and fills missing anchors, and Init prepares the hidden
 * sign. Both sizing paths share RowScale, so the height BoardRowScreenHeight reports matches the
 * row the longer PlaceBoardRow sets down.
 */
#include "game/gameplay/tm_game_tra.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "game/data/ui_config.h"

eng::Ref<TM_GameTra> TM_GameTra::instance;

void TM_GameTra::load(const nlohmann::json& fields, eng::LoadContext& ctx) {
    ctx.ref(fields, "m_Box_Tra", m_Box_Tra);
    ctx.ref(fields, "m_Board_Tra", m_Board_Tra);
    ctx.ref(fields, "m_CanvasScenes_Tra", m_CanvasScenes_Tra);
    ctx.read(fields, "m_SignUI_Prefab", m_SignUI_Prefab);
    ctx.read(fields, "boardsFollowCamera", boardsFollowCamera);
    ctx.read(fields, "boardViewPos", boardViewPos);
}

void TM_GameTra::awake() {
    instance = this;
    // Anchors a scene did not give are made here, so a bare TM_GameTra still builds levels.
    if (!m_Box_Tra) m_Box_Tra = eng::GameObject::create("m_Box_Tra", game_object());
    if (!m_Board_Tra) m_Board_Tra = eng::GameObject::create("m_Board_Tra", game_object());
}

void TM_GameTra::Init() {
    if (!m_CanvasScenes_Tra && !m_SignUI_Prefab.empty())
        m_CanvasScenes_Tra = UI_Config::LoadObj(m_SignUI_Prefab, game_object());
    // Runs for a sign the scene supplied as well as a loaded one, so either starts hidden.
    if (eng::GameObject* sign = m_CanvasScenes_Tra.get()) {
        sign->transform().set_parent(&transform(), true);
        sign->set_active(false);
    }
}

void TM_GameTra::PlaceBoardRow(const eng::Camera* cam) {
    eng::GameObject* row = m_Board_Tra.get();
    if (!boardsFollowCamera || !row || !cam) return;
    const eng::Transform& ct = cam->transform();
    row->transform().set_position(ct.transform_point(boardViewPos));
    row->transform().set_rotation(ct.rotation());
}

namespace {

// Camera depth times the view's half-height tangent for a row: its size on screen (the design size at
// boardViewPos, shrunk so the row's outer boards fit the width).
float RowScale(float designDepth, int boards, float boardWidth, float aspect) {
    // With depth 9 the design value is 9 * tan(31°), about 5.41. Five boards 1.2 apart need a half
    // width of 2.9; at aspect 0.5 that gives 2.9 / 0.46, about 6.30, which wins and makes the row
    // smaller.
    const float design = designDepth * std::tan(TM_GameTra::kRowDesignFov * 0.5f * 3.14159265f / 180.0f);
    const float halfWidth = std::max(0, boards - 1) * boardWidth * 0.5f + 0.5f;
    return std::max(design, aspect > 0 ? halfWidth / (TM_GameTra::kRowWidthFill * aspect) : design);
}

float DesignDepth() {
    return TM_GameTra::instance ? TM_GameTra::instance->boardViewPos.z : 9.0f;
}

}  // namespace

float TM_GameTra::BoardRowScreenHeight(int boards, float boardWidth, float aspect) {
    return kRowHeight / RowScale(DesignDepth(), boards, boardWidth, aspect);
}

void TM_GameTra::PlaceBoardRow(const eng::Camera* cam, float floor, int boards, float boardWidth) {
    eng::GameObject* row = m_Board_Tra.get();
    if (!boardsFollowCamera || !row || !cam) return;
    const float t = std::tan(cam->field_of_view * 0.5f * 3.14159265f / 180.0f);
    const float scale = RowScale(boardViewPos.z, boards, boardWidth, cam->aspect());
    if (t <= 0) return PlaceBoardRow(cam);
    // Dividing by the tangent cancels the field of view: a narrower view pushes the row further
    // away and its size on screen stays the same.
    const float depth = scale / t;
    const eng::Transform& ct = cam->transform();
    // At this depth half the screen is `scale` units high, so floor -0.5 with scale 5.41 is y
    // -2.70; subtracting the negative foot offset lifts the origin to -2.55.
    row->transform().set_position(ct.transform_point({0, floor * scale - kRowFoot, depth}));
    row->transform().set_rotation(ct.rotation());
}
