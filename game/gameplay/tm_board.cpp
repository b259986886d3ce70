/*
 * Parks one model at a time on a board and hands it back when it is picked up. Adding fills slot
 * 0, reparents the model and slides it to its anchor; removing frees the slot and slides the model
 * out. isComplete changes together with the slot, and while it is set further models are refused.
 */
#include "game/gameplay/tm_board.h"

#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/tween/tween.h"
#include "game/data/static_data.h"
#include "game/data/ui_config.h"
#include "game/gameplay/gameplay_sounds.h"
#include "game/gameplay/tm_model.h"

void TM_Board::load(const nlohmann::json& fields, eng::LoadContext& ctx) {
    ctx.read(fields, "BoardCapacity", BoardCapacity);
    ctx.read(fields, "moveAnimTime", moveAnimTime);
    ctx.ref(fields, "BoardModelsPos", BoardModelsPos);
}

void TM_Board::awake() {
    // Keeps BoardCapacity - 1, the last slot used when removing, from going negative.
    if (BoardCapacity < 1) BoardCapacity = 1;
    BoardModels.resize(BoardCapacity);
}

eng::GameObject* TM_Board::ModelHolder() const {
    return model_slots::Holder(*this);
}

TM_Model* TM_Board::ModelAt(int slot) const {
    return BoardModels.at(slot);
}

void TM_Board::Init(int _boardID, eng::vec3 _pos) {
    BoardID = _boardID;
    transform().set_local_position(_pos);
    BoardModels.destroy_models(BoardCapacity);
    // Must be cleared along with the slots, or AddModelToBoard would refuse every model on the
    // emptied board.
    isComplete = false;
}

bool TM_Board::AddModelToBoard(TM_Model* obj) {
    if (!obj || isComplete) return false;
    // With no slots the write to slot 0 would be dropped while isComplete still became true.
    if (BoardModels.empty()) BoardModels.resize(BoardCapacity);
    BoardModels.set(0, obj);
    eng::Transform& tr = obj->transform();
    obj->FinishMove();  // in the old parent's space, before the model changes parent
    tr.set_parent(&ModelHolder()->transform(), true);
    const eng::vec3 anchor = model_slots::AnchorPosition(BoardModelsPos, 0);
    eng::tween::local_move(tr, anchor + obj->offset, moveAnimTime);
    eng::tween::local_rotate(tr, obj->rotate, moveAnimTime);
    obj->modelState = ModelState::OnBoard;
    obj->parent_Tra = game_object();
    obj->SetOutline(false);
    obj->SetShadows(false);
    isComplete = true;
    UI_Config::PlayShakeType(StaticData::quickShakeType);
    return true;
}

TM_Model* TM_Board::RemoveModelFromBoard(TM_Model* obj) {
    const int last = BoardCapacity - 1;
    // In this mode the model in the last slot replaces the one asked for, even a null one; with a
    // capacity of 1 that is slot 0.
    if (StaticData::isOpen && ModelAt(last)) obj = ModelAt(last);
    if (!obj) return obj;
    // A model in no slot comes back unchanged, so a non-null result does not prove that the board
    // was freed.
    if (const int slot = BoardModels.index_of(obj); slot >= 0) {
        BoardModels.set(slot, nullptr);
        obj->SetOutline(true);
        gameplay_sounds::PickUp();
        UI_Config::PlayShakeType(StaticData::quickShakeType);
        eng::Transform& tr = obj->transform();
        obj->FinishMove();
        // The parent is not changed here, so the target is in the holder's space.
        eng::tween::local_move(tr, StaticData::removeAnimBoard, moveAnimTime);
        obj->modelState = ModelState::Selected;
        isComplete = false;
    }
    if (StaticData::isOpen) UpdateColor();
    return obj;
}

void TM_Board::UpdateColor() {
    model_slots::UpdateColor(BoardModels, BoardCapacity);
}
