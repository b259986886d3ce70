#pragma once
// TM_Box: one box of a cabinet layer with three slots of goods models.
//
// Object layout: the first child is the model holder (models are parented under it); the ray-cast
// collider sits on a child on layer "Box"; boxModelsPos are the slot anchors under the holder.
// A box completes when it is full with three equal model ids: it locks, plays the success sound, sends
// its gold fly-ins and waves its models (slot 0, 2, 1), then asks for the win test. The fly-ins and the
// win test belong to the play panel and reach it through the game's services (PlayPanelService). A
// complete box shows its optional "Done" child (a green rim and a tick) and sends a spray of sparks
// (match_fx) until the level is rebuilt. The slots are a ModelSlots (shared with TM_Board): a slot index
// outside the box is logged as a programmer error.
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

class TM_Box : public eng::Component {
public:
    int boxCapacity = 3;                                  // slots
    int boxID = 0;                                        // index in the level's box list
    bool isComplete = false;                              // complete and locked
    float moveAnimTime = 0.25f;                           // slide into a slot and lift out of it
    ModelSlots boxModels;                                 // model per slot (empty Ref = free slot)
    std::vector<eng::Ref<eng::GameObject>> boxModelsPos;  // slot anchors under the model holder
    float waveUpDistance = 1.5f;                          // wave offset along the holder's local Z
    float waveAnimTime = 0.2f;                            // one wave leg
    float waitTime = 0.1f;                                // between the waves of two slots

    void Init(int _boxID);
    bool AddModelToBox(TM_Model* obj);
    TM_Model* RemoveModelFromBox(TM_Model* obj);
    int ModelNumberInBox() const;
    void UpdateCompleteState();
    void SetBoxLocked_true();
    void SetBoxLocked_false();
    void UpdateColor();
    void OnAddGoldNum();
    void OnAnim_Wave();
    int MostSimpleModelInBox() const;

    eng::GameObject* ModelHolder() const;         // first child
    TM_Model* ModelAt(int slot) const;            // nullptr for a free slot; a slot out of range is logged
    eng::vec3 SlotLocalPosition(int slot) const;  // the slot anchor's place in the holder

    // Template fields: "boxCapacity", "moveAnimTime", "boxModelsPos" (paths below the box),
    // "waveUpDistance", "waveAnimTime", "waitTime".
    void load(const nlohmann::json& fields, eng::LoadContext& ctx);

protected:
    void awake() override;

private:
    // The box's "Done" child (a green rim and a tick), shown while the box is complete.
    void ShowDone(bool on);

    eng::Routine IOnAnim_Wave();
};
