#pragma once
// TM_GameTra: the scene anchors the level is built under. m_Box_Tra is the cabinet root the player turns;
// m_Board_Tra holds the board row (board i is its child i); m_CanvasScenes_Tra is the tutorial sign.
//
// Cabinets differ in size and the camera moves with each (TM_Game::OnCreateBox), so the board row is
// kept at one place in view: with boardsFollowCamera, m_Board_Tra is put at boardViewPos in the camera's
// space whenever a level is built, and the row reads the same on every cabinet. Given the line the row
// stands on (from the play screen's layout), the row is put on it instead, as large on screen as at
// boardViewPos under a 62-degree view, or smaller when a long row would not fit the screen's width.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace eng {
class Camera;
class GameObject;
class LoadContext;
}  // namespace eng

class TM_GameTra : public eng::Component {
public:
    static eng::Ref<TM_GameTra> instance;  // reads null once the anchors are destroyed

    eng::Ref<eng::GameObject> m_Box_Tra;           // cabinet root
    eng::Ref<eng::GameObject> m_Board_Tra;         // parent of the boards
    eng::Ref<eng::GameObject> m_CanvasScenes_Tra;  // tutorial sign (created by Init)
    std::string m_SignUI_Prefab;                   // sign template; empty = no sign
    bool boardsFollowCamera = true;                // keep the board row at boardViewPos in view
    eng::vec3 boardViewPos{0, -2.6f, 9};           // camera-space place of the board row

    void Init();
    // Puts the board row at its place in view of `cam` (when boardsFollowCamera).
    void PlaceBoardRow(const eng::Camera* cam);
    // Puts a row of `boards` boards, `boardWidth` apart, with its foot on the normalised screen height
    // `floor` (-1 bottom, +1 top), centred across the screen.
    void PlaceBoardRow(const eng::Camera* cam, float floor, int boards, float boardWidth);
    // The height of such a row on screen, tray to the top of a parked model, in normalised heights.
    static float BoardRowScreenHeight(int boards, float boardWidth, float aspect);

    static constexpr float kRowFoot = -0.15f;      // the trays' underside, below the row's origin
    static constexpr float kRowHeight = 0.95f;     // from there to the top of a parked model
    static constexpr float kRowDesignFov = 62;     // the view under which boardViewPos sets the row's size
    static constexpr float kRowWidthFill = 0.92f;  // share of the screen's width a row may span

    // Template fields: "m_Box_Tra", "m_Board_Tra", "m_CanvasScenes_Tra" (paths below this object),
    // "m_SignUI_Prefab", "boardsFollowCamera", "boardViewPos".
    void load(const nlohmann::json& fields, eng::LoadContext& ctx);

protected:
    void awake() override;
};
