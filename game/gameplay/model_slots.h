#pragma once
// ModelSlots: the slots of a box or a board, the model in each (a free slot holds an empty reference),
// shared by TM_Box (boxModels) and TM_Board (BoardModels) together with the helpers both need: the model
// holder, a slot's resting place and the top-slot colouring. A slot index outside the holder is a
// programmer error: it is logged with CS_CHECK and reads as a free slot (writes are dropped).
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"

class TM_Model;
namespace eng {
class Component;
class GameObject;
}  // namespace eng

class ModelSlots {
public:
    int size() const { return static_cast<int>(slots_.size()); }
    bool empty() const { return slots_.empty(); }
    void resize(int n) { slots_.resize(n > 0 ? n : 0); }
    bool contains(int slot) const { return slot >= 0 && slot < size(); }

    TM_Model* at(int slot) const;               // nullptr for a free slot
    void set(int slot, TM_Model* model);        // nullptr frees the slot
    int count() const;                          // live models: a destroyed one frees its slot
    int first_free() const;                     // -1 when every slot holds a model
    int index_of(const TM_Model* model) const;  // -1 when the model is in no slot
    // Destroys every model still in a slot and leaves `capacity` free slots.
    void destroy_models(int capacity);

    std::vector<eng::Ref<TM_Model>>::const_iterator begin() const { return slots_.begin(); }
    std::vector<eng::Ref<TM_Model>>::const_iterator end() const { return slots_.end(); }

private:
    std::vector<eng::Ref<TM_Model>> slots_;
};

namespace model_slots {

// The object models are parented under: the first child of the slot owner's object, else the object.
eng::GameObject* Holder(const eng::Component& owner);
// The local position of the slot's anchor in the holder; the origin when the slot has no anchor.
eng::vec3 AnchorPosition(const std::vector<eng::Ref<eng::GameObject>>& anchors, int slot);
// Top-slot colouring: with the last slot filled only its model is coloured and the rest are greyed;
// with it free every model is coloured.
void UpdateColor(const ModelSlots& slots, int capacity);

}  // namespace model_slots
