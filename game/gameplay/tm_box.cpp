/*
 * Seats goods models in the slots of one box, lifts them out again and decides when the box is
 * done. AddModelToBox takes a free slot, and once none is left UpdateCompleteState compares the
 * ids and locks or unlocks the box; a lock leads on to the gold, the sparks, the wave and the win
 * test. RemoveModelFromBox undoes a seating and hands back the model it lifted. They share
 * isComplete, and while it is set no model is accepted. Init belongs before a fill, because it
 * destroys the models the box holds.
 */
#include "game/gameplay/tm_box.h"

#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/check.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "game/data/static_data.h"
#include "game/data/ui_config.h"
#include "game/gameplay/gameplay_sounds.h"
#include "game/gameplay/match_fx.h"
#include "game/gameplay/tm_game.h"
#include "game/gameplay/tm_model.h"
#include "game/services/game_services.h"

void TM_Box::load(const nlohmann::json& fields, eng::LoadContext& ctx) {
    ctx.read(fields, "boxCapacity", boxCapacity);
    ctx.read(fields, "moveAnimTime", moveAnimTime);
    ctx.read(fields, "waveUpDistance", waveUpDistance);
    ctx.read(fields, "waveAnimTime", waveAnimTime);
    ctx.read(fields, "waitTime", waitTime);
    ctx.ref(fields, "boxModelsPos", boxModelsPos);
}

void TM_Box::awake() {
    // A floor of 1 keeps the last slot index, boxCapacity - 1, from going negative in
    // RemoveModelFromBox.
    if (boxCapacity < 1) boxCapacity = 1;
    boxModels.resize(boxCapacity);
}

eng::GameObject* TM_Box::ModelHolder() const {
    return model_slots::Holder(*this);
}

TM_Model* TM_Box::ModelAt(int slot) const {
    return boxModels.at(slot);
}

eng::vec3 TM_Box::SlotLocalPosition(int slot) const {
    CS_CHECK_OR(boxModels.contains(slot), eng::vec3(0));
    return model_slots::AnchorPosition(boxModelsPos, slot);
}

void TM_Box::Init(int _boxID) {
    boxID = _boxID;
    boxModels.destroy_models(boxCapacity);
    isComplete = false;
    ShowDone(false);
}

int TM_Box::ModelNumberInBox() const {
    return boxModels.count();
}

// False means the model was refused and nothing changed, so it is still the caller's to place.
bool TM_Box::AddModelToBox(TM_Model* obj) {
    if (!obj || isComplete || ModelNumberInBox() >= boxCapacity) return false;
    if (boxModels.size() < boxCapacity) boxModels.resize(boxCapacity);
    const int slot = boxModels.first_free();
    boxModels.set(slot, obj);

    eng::Transform& tr = obj->transform();
    obj->FinishMove();  // in the old parent's space, before the model changes parent
    tr.set_parent(&ModelHolder()->transform(), true);
    eng::tween::local_move(tr, SlotLocalPosition(slot) + obj->offset, moveAnimTime);
    eng::tween::local_rotate(tr, obj->rotate, moveAnimTime);
    obj->modelState = ModelState::Normal;
    obj->parent_Tra = game_object();
    obj->SetOutline(false);
    obj->SetShadows(true);

    if (ModelNumberInBox() == boxCapacity) UpdateCompleteState();
    if (StaticData::isOpen && !isComplete) UpdateColor();
    UI_Config::PlayShakeType(StaticData::quickShakeType);
    if (isComplete) {
        OnAddGoldNum();
        match_fx::MatchBurst(*this);
        OnAnim_Wave();
        // Asked only after isComplete is set, since TM_Game::IsAllComplete accepts a box with
        // models in it by that flag alone.
        GameServices::Current().IsGameWin();
    } else if (!(TM_Game::instance && TM_Game::instance->isFirst)) {
        gameplay_sounds::PutDown();
    }
    return true;
}

// With StaticData::isOpen set, a model in the last slot is taken in place of the one asked for: at
// capacity 3, asking for slot 0 while slot 2 is filled lifts slot 2. Callers must go on with the
// returned model. A model found in no slot is returned as it was, so a non-null result does not
// prove a removal.
TM_Model* TM_Box::RemoveModelFromBox(TM_Model* obj) {
    const int last = boxCapacity - 1;
    if (StaticData::isOpen && ModelAt(last)) obj = ModelAt(last);
    if (!obj) return obj;
    if (const int slot = boxModels.index_of(obj); slot >= 0) {
        obj->SetOutline(true);
        gameplay_sounds::PickUp();
        UI_Config::PlayShakeType(StaticData::quickShakeType);
        boxModels.set(slot, nullptr);
        eng::Transform& tr = obj->transform();
        obj->FinishMove();
        // The target counts from startPos.z, not from the current z, so repeated lifts do not add
        // up.
        eng::tween::local_move_z(tr, obj->startPos.z + StaticData::removeAnimZBox, moveAnimTime);
        obj->modelState = ModelState::Selected;
        if (isComplete) {  // play never takes from a complete box; keep the rest consistent anyway
            isComplete = false;
            ShowDone(false);
            for (const auto& m : boxModels)
                if (TM_Model* rest = m.get()) rest->modelState = ModelState::Normal;
        }
    }
    if (StaticData::isOpen && !isComplete) UpdateColor();
    return obj;
}

void TM_Box::UpdateCompleteState() {
    if (boxCapacity < 3) return;
    TM_Model* a = ModelAt(0);
    TM_Model* b = ModelAt(1);
    TM_Model* c = ModelAt(2);
    if (a && b && c && a->modelID == b->modelID && a->modelID == c->modelID)
        SetBoxLocked_true();
    else
        SetBoxLocked_false();
}

void TM_Box::SetBoxLocked_true() {
    isComplete = true;
    ShowDone(true);
    for (const auto& m : boxModels)
        if (TM_Model* model = m.get()) model->modelState = ModelState::Complete;
}

void TM_Box::SetBoxLocked_false() {
    isComplete = false;
    ShowDone(false);
    for (const auto& m : boxModels)
        if (TM_Model* model = m.get()) model->modelState = ModelState::Normal;
}

void TM_Box::ShowDone(bool on) {
    eng::Transform& t = transform();
    for (int i = 0; i < t.child_count(); ++i)
        if (eng::GameObject* c = t.child(i)->game_object(); c->name() == "Done") c->set_active(on);
}

void TM_Box::UpdateColor() {
    model_slots::UpdateColor(boxModels, boxCapacity);
}

void TM_Box::OnAddGoldNum() {
    gameplay_sounds::PutDownSuccess();
    eng::vec3 start = transform().position();
    if (eng::Camera* cam = UI_Config::MainCamera()) start = cam->world_to_screen(start);
    start.z = 0;
    for (int i = 0; i < StaticData::play_ModelGold; ++i) GameServices::Current().AddGoldAnim(start);
}

void TM_Box::OnAnim_Wave() {
    start_routine(IOnAnim_Wave());
}

eng::Routine TM_Box::IOnAnim_Wave() {
    // The slide into the slot has to end before the resting heights are read. With the default
    // times slot 0 starts at 0.25 s, slot 2 at 0.35 s and slot 1 at 0.45 s; a wave is two legs of
    // 0.2 s, so the last one ends at 0.85 s.
    co_await eng::wait(moveAnimTime);
    std::vector<float> z(boxCapacity, 0);
    for (int i = 0; i < boxCapacity; ++i)
        if (TM_Model* m = ModelAt(i)) {
            m->FinishMove();
            z[i] = m->transform().local_position().z;
        }
    for (int slot : {0, 2, 1}) {
        if (slot >= boxCapacity) continue;
        if (TM_Model* m = ModelAt(slot))
            eng::tween::local_move_z(m->transform(), z[slot] + waveUpDistance, waveAnimTime)
                .loops(2, eng::LoopType::Yoyo)
                .ease(eng::Ease::InOutCirc);
        co_await eng::wait(waitTime);
    }
}

// Free slots stand in as 0, -1 and -2, which differ, so two of them never pass for a pair: 5,
// free, 5 gives 2, while 5, free, free gives 1. This relies on model ids being above 0.
int TM_Box::MostSimpleModelInBox() const {
    if (isComplete) return 3;
    auto id = [this](int i) {
        TM_Model* m = ModelAt(i);
        return m ? m->modelID : -i;
    };
    const int a = id(0), b = id(1), c = id(2);
    return a == b || a == c || b == c ? 2 : 1;
}
