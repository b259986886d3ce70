#include "game/gameplay/tm_board.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/tween/tween.h"
#include "game/data/static_data.h"
#include "game/data/ui_config.h"
#include "game/gameplay/gameplay_fields.h"
#include "game/gameplay/gameplay_sounds.h"
#include "game/gameplay/tm_model.h"

void TM_Board::load(const nlohmann::json& fields, eng::LoadContext& ctx) {
    ctx.read(fields, "BoardCapacity", BoardCapacity);
    ctx.read(fields, "moveAnimTime", moveAnimTime);
    gameplay_fields::ReadPaths(fields, ctx, "BoardModelsPos", game_object(), BoardModelsPos);
}

void TM_Board::awake() {
    if (BoardCapacity < 1) BoardCapacity = 1;
    BoardModels.resize(BoardCapacity);
}

eng::GameObject* TM_Board::ModelHolder() const {
    const eng::Transform& tr = transform();
    return tr.child_count() > 0 ? tr.child(0)->game_object() : game_object();
}

TM_Model* TM_Board::ModelAt(int slot) const {
    return slot >= 0 && slot < static_cast<int>(BoardModels.size()) ? BoardModels[slot].get() : nullptr;
}

void TM_Board::Init(int _boardID, eng::vec3 _pos) {
    BoardID = _boardID;
    transform().set_local_position(_pos);
    BoardModels.resize(BoardCapacity);
    for (auto& m : BoardModels) {
        if (TM_Model* model = m.get()) eng::GameObject::destroy(model->game_object());
        m.reset();
    }
    isComplete = false;
}

bool TM_Board::AddModelToBoard(TM_Model* obj) {
    if (!obj || isComplete) return false;
    if (BoardModels.empty()) BoardModels.resize(BoardCapacity);
    BoardModels[0] = obj;
    eng::Transform& tr = obj->transform();
    obj->FinishMove();  // in the old parent's space, before the model changes parent
    tr.set_parent(&ModelHolder()->transform(), true);
    eng::vec3 anchor(0);
    if (!BoardModelsPos.empty())
        if (eng::GameObject* a = BoardModelsPos[0].get()) anchor = a->transform().local_position();
    eng::tween::local_move(tr, anchor + obj->offset, moveAnimTime);
    eng::tween::local_rotate(tr, obj->rotate, moveAnimTime);
    obj->modelState = ModelState::OnBoard;
    obj->parent_Tra = game_object();
    obj->SetOutline(false);
    obj->SetCastShadows(false);
    isComplete = true;
    UI_Config::PlayShakeType(StaticData::quickShakeType);
    return true;
}

TM_Model* TM_Board::RemoveModelFromBoard(TM_Model* obj) {
    const int last = BoardCapacity - 1;
    if (StaticData::isOpen && ModelAt(last)) obj = ModelAt(last);
    if (!obj) return obj;
    for (auto& slot : BoardModels) {
        if (slot.get() != obj) continue;
        slot.reset();
        obj->SetOutline(true);
        gameplay_sounds::PickUp();
        UI_Config::PlayShakeType(StaticData::quickShakeType);
        eng::Transform& tr = obj->transform();
        obj->FinishMove();
        eng::tween::local_move(tr, StaticData::removeAnimBoard, moveAnimTime);
        obj->modelState = ModelState::Selected;
        isComplete = false;
        break;
    }
    if (StaticData::isOpen) UpdateColor();
    return obj;
}

void TM_Board::UpdateColor() {
    const int last = BoardCapacity - 1;
    if (TM_Model* top = ModelAt(last)) {
        top->OnableColor();
        for (int i = 0; i < last; ++i)
            if (TM_Model* m = ModelAt(i)) m->OndisableColor();
    } else {
        for (int i = 0; i < last; ++i)
            if (TM_Model* m = ModelAt(i)) m->OnableColor();
    }
}
