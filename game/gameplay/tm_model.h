#pragma once
// TM_Model: one goods model (identity, state, resting pose, held spin, refused-drop shake, colours and
// outline). TM_Model_Color sits on each skin part and switches that part's colour and outline.
//
// Colours and outlines go through the material properties "_Color", "_Outline" and "_OutlineColor" of the
// parts' MeshRenderers. The outline width and colour come from TM_Game (defaults when there is none).
// Each model is drawn as one mesh with a soft contact shadow under it (a MeshGroup added on awake).
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace eng {
class GameObject;
class LoadContext;
class MeshRenderer;
}  // namespace eng

enum class ModelState {
    Normal = 0,    // in a box, can be taken
    Locked = 1,    // defined, never entered
    OnBoard = 2,   // parked on a board, can be taken
    Selected = 3,  // held by the player
    Complete = 4,  // part of a complete box, cannot be taken
};

class TM_Model_Color : public eng::Component {
public:
    eng::vec4 disableColor{0.55f, 0.55f, 0.55f, 1};  // greyed look of this part
    eng::vec4 startColor{1};                         // captured from the part's material

    void Init();
    void OnableColor();
    void OndisableColor();
    void OnableOnline();
    void OndisableOnline();

    eng::MeshRenderer* Renderer() const;  // the part's renderer (on the part, else its first child's)

    // Template field: "disableColor".
    void load(const nlohmann::json& fields, eng::LoadContext& ctx);
};

class TM_Model : public eng::Component {
public:
    static constexpr float kContactShadow = 0.5f;  // darkness of the soft shadow right under a model

    int modelID = 0;                                       // ModelData.id; the match rule compares it
    ModelState modelState = ModelState::Normal;            //
    std::vector<eng::Ref<eng::MeshRenderer>> meshs;        // every renderer under the model (set by Init)
    eng::Ref<eng::GameObject> parent_Tra;                  // the box or board the model belongs to
    int outlineRandom = 1;                                 // how many of the first skin parts get outlines
    std::vector<eng::Ref<eng::GameObject>> SkinModelObjs;  // the model's skin parts
    float scale = 1;                                       // uniform size factor applied at Init
    eng::vec3 rotate{0};                                   // local Euler angles when resting
    eng::vec3 offset{0};                                   // added to a slot anchor's local position
    eng::vec4 disableColor{0.55f, 0.55f, 0.55f, 1};        // greyed look (single-skin models)
    eng::vec3 axis{0, 1, 0};                               // spin axis while held
    eng::vec4 startColor{1};                               // own colour (single-skin models)
    eng::vec3 startScale{1};                               // size after Init; the shake returns to it
    eng::vec3 startPos{0};                                 // local position after Init

    void Init(int _modelID, eng::vec3 _pos, eng::GameObject* _parent);
    void OnShake();
    // Ends the running slide, lift or turn at its end pose, so the next motion starts from a resting
    // place. The shake is not touched: it only scales, and runs on to its step back to startScale.
    void FinishMove();
    void OnableColor();
    void OndisableColor();

    // Outline on or off on the first outlineRandom skin parts, when the model has that many.
    void SetOutline(bool on);
    // Shadows of every renderer in meshs, cast and received: on in a box; off on a board, as for the
    // board's tray (in the shadow map the row's goods came out far darker than the same goods in a box).
    void SetShadows(bool on);

    // Template fields: "outlineRandom", "SkinModelObjs" (paths below the model, "" for the model itself),
    // "scale", "rotate", "offset", "disableColor", "axis".
    void load(const nlohmann::json& fields, eng::LoadContext& ctx);

protected:
    void awake() override;
    void update() override;

private:
    eng::Routine IOnShake();
    std::vector<TM_Model_Color*> SkinColors() const;
};
