#pragma once
// TM_Board: a one-slot parking place beside the cabinet. The board object carries its collider on layer
// "Board"; its first child is the model holder. A parked model casts no shadow. The slots are a
// ModelSlots (shared with TM_Box): a slot index outside the board is logged as a programmer error.
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/gameplay/model_slots.h"

class TM_Model;
namespace eng {
class GameObject;
class LoadContext;
}  // namespace eng

class TM_Board : public eng::Component {
public:
    int BoardCapacity = 1;                                  // slots; only slot 0 is filled
    int BoardID = 0;                                        // index in the level's board row
    bool isComplete = false;                                // occupied
    float moveAnimTime = 0.25f;                             // slide duration
    ModelSlots BoardModels;                                 // slot contents
    std::vector<eng::Ref<eng::GameObject>> BoardModelsPos;  // slot anchors

    void Init(int _boardID, eng::vec3 _pos);
    bool AddModelToBoard(TM_Model* obj);
    TM_Model* RemoveModelFromBoard(TM_Model* obj);
    void UpdateColor();

    eng::GameObject* ModelHolder() const;  // first child
    TM_Model* ModelAt(int slot) const;     // nullptr for a free slot; a slot out of range is logged

    // Template fields: "BoardCapacity", "moveAnimTime", "BoardModelsPos" (paths below the board).
    void load(const nlohmann::json& fields, eng::LoadContext& ctx);

protected:
    void awake() override;
};
