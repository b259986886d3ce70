/*
 * Keeps a row of model references in step with the models' lifetimes, and places and colours the
 * models for the row's owner. Lookups read the references afresh, so a model destroyed elsewhere
 * simply turns up as a free slot.
 */
#include "game/gameplay/model_slots.h"

#include "engine/core/check.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/gameplay/tm_model.h"

TM_Model* ModelSlots::at(int slot) const {
    CS_CHECK_OR(contains(slot), nullptr);
    return slots_[slot].get();
}

// The model previously in the slot is only forgotten, not destroyed.
void ModelSlots::set(int slot, TM_Model* model) {
    CS_CHECK(contains(slot));
    slots_[slot] = model;
}

int ModelSlots::count() const {
    int n = 0;
    for (const auto& m : slots_)
        if (m) ++n;
    return n;
}

int ModelSlots::first_free() const {
    for (int i = 0; i < size(); ++i)
        if (!slots_[i]) return i;
    return -1;
}

int ModelSlots::index_of(const TM_Model* model) const {
    // Without this a null argument would match the first free slot.
    if (!model) return -1;
    for (int i = 0; i < size(); ++i)
        if (slots_[i].get() == model) return i;
    return -1;
}

void ModelSlots::destroy_models(int capacity) {
    // Already destroyed models read as null here and are skipped; the assign then drops the old
    // references.
    for (auto& m : slots_)
        if (TM_Model* model = m.get()) eng::GameObject::destroy(model->game_object());
    slots_.assign(capacity > 0 ? capacity : 0, nullptr);
}

namespace model_slots {

eng::GameObject* Holder(const eng::Component& owner) {
    const eng::Transform& tr = owner.transform();
    return tr.child_count() > 0 ? tr.child(0)->game_object() : owner.game_object();
}

eng::vec3 AnchorPosition(const std::vector<eng::Ref<eng::GameObject>>& anchors, int slot) {
    if (slot < 0 || slot >= static_cast<int>(anchors.size())) return eng::vec3(0);
    eng::GameObject* anchor = anchors[slot].get();
    return anchor ? anchor->transform().local_position() : eng::vec3(0);
}

void UpdateColor(const ModelSlots& slots, int capacity) {
    // With capacity 3, last is 2: a model there greys slots 0 and 1. Capacity must lie between 1
    // and size(), or at() logs a failed check.
    const int last = capacity - 1;
    if (TM_Model* top = slots.at(last)) {
        top->OnableColor();
        for (int i = 0; i < last; ++i)
            if (TM_Model* m = slots.at(i)) m->OndisableColor();
    } else {
        for (int i = 0; i < last; ++i)
            if (TM_Model* m = slots.at(i)) m->OnableColor();
    }
}

}  // namespace model_slots
