#pragma once
// TM_GameTra: the scene anchors the level is built under. m_Box_Tra is the cabinet root the player turns;
// m_Board_Tra holds the board row (board i is its child i); m_CanvasScenes_Tra is the tutorial sign.
//
// Cabinets differ in size and the camera moves with each (TM_Game::OnCreateBox), so the board row is
// kept at one place in view: with boardsFollowCamera, m_Board_Tra is put at boardViewPos in the camera's
// space whenever a level is built, and the row reads the same on every cabinet.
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
    ~TM_GameTra() override;

    static TM_GameTra* instance;

    eng::Ref<eng::GameObject> m_Box_Tra;           // cabinet root
    eng::Ref<eng::GameObject> m_Board_Tra;         // parent of the boards
    eng::Ref<eng::GameObject> m_CanvasScenes_Tra;  // tutorial sign (created by Init)
    std::string m_SignUI_Prefab;                   // sign template; empty = no sign
    bool boardsFollowCamera = true;                // keep the board row at boardViewPos in view
    eng::vec3 boardViewPos{0, -2.6f, 9};           // camera-space place of the board row

    void Init();
    // Puts the board row at its place in view of `cam` (when boardsFollowCamera).
    void PlaceBoardRow(const eng::Camera* cam);

    // Template fields: "m_Box_Tra", "m_Board_Tra", "m_CanvasScenes_Tra" (paths below this object),
    // "m_SignUI_Prefab", "boardsFollowCamera", "boardViewPos".
    void load(const nlohmann::json& fields, eng::LoadContext& ctx);

protected:
    void awake() override;
};
