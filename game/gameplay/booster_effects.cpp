#include "game/gameplay/booster_effects.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/tween/tween.h"
#include "game/data/static_data.h"
#include "game/data/user_data.h"
#include "game/gameplay/tm_board.h"
#include "game/gameplay/tm_box.h"
#include "game/gameplay/tm_game.h"
#include "game/gameplay/tm_model.h"

namespace boosters {

bool Find(int kind, BoosterInfo& out) {
    switch (kind) {
        case kHint:
            out = {kHint, StaticData::unlockLevel_Hint, StaticData::buyNum_Hint, StaticData::buyPrice_Hint,
                   &UserData::GetHintNum, &UserData::SetHintNum};
            return true;
        case kRefresh:
            out = {kRefresh, StaticData::unlockLevel_Refresh, StaticData::buyNum_Refresh,
                   StaticData::buyPrice_Refresh, &UserData::GetRefreshNum, &UserData::SetRefreshNum};
            return true;
        case kCoolTime:
            out = {kCoolTime, StaticData::unlockLevel_CoolTime, StaticData::buyNum_CoolTime,
                   StaticData::buyPrice_CoolTime, &UserData::GetCoolTimeNum, &UserData::SetCoolTimeNum};
            return true;
        default:
            return false;
    }
}

bool Take(int kind) {
    BoosterInfo b;
    if (!Find(kind, b)) return false;
    const int owned = b.GetNum();
    if (owned <= 0) return false;
    b.SetNum(owned - 1);  // the count setter keeps the usage tallies
    return true;
}

bool UsableInTutorial(int kind) {
    return kind == kCoolTime;
}

// ---- Hint ----

namespace {

// A model a hint may show, with how strongly its id is on the way to a match.
struct Candidate {
    TM_Model* model;
    int order;  // box index, boards after boxes, the held model first
};

}  // namespace

std::vector<TM_Model*> FindHintModels(const TM_Game& game, const TM_Model* held) {
    std::map<int, std::vector<Candidate>> byId;  // model id -> takeable models
    std::map<int, int> score;                    // model id -> best reason to pick it
    const int boxes = static_cast<int>(game.boxList.size());
    if (held) {
        byId[held->modelID].push_back({const_cast<TM_Model*>(held), -1});
        score[held->modelID] = 3;
    }
    for (int b = 0; b < boxes; ++b) {
        TM_Box* box = game.BoxAt(b);
        if (!box || box->isComplete || !box->game_object()->active_in_hierarchy()) continue;
        std::map<int, int> inBox;
        for (int s = 0; s < box->boxCapacity; ++s)
            if (TM_Model* m = box->ModelAt(s); m && m->modelState == ModelState::Normal) {
                byId[m->modelID].push_back({m, b});
                ++inBox[m->modelID];
            }
        if (box->MostSimpleModelInBox() == 2)
            for (const auto& [id, n] : inBox)
                if (n >= 2) score[id] = std::max(score[id], 2);
    }
    for (TM_Board* board : game.Boards())
        if (TM_Model* m = board->ModelAt(0); m && m->modelState == ModelState::OnBoard)
            byId[m->modelID].push_back({m, boxes});

    int bestId = 0, bestScore = -1;
    for (const auto& [id, list] : byId) {
        if (list.size() < 3) continue;
        const int s = score.count(id) ? score[id] : 1;
        if (s > bestScore) bestId = id, bestScore = s;  // ties keep the lowest id: a stable choice
    }
    if (bestScore < 0) return {};
    std::vector<Candidate> list = byId[bestId];
    // Models sharing a box come first, so a pair is shown together with the one that completes it.
    std::map<int, int> perBox;
    for (const Candidate& c : list) ++perBox[c.order];
    std::stable_sort(list.begin(), list.end(), [&](const Candidate& a, const Candidate& b) {
        if ((a.order < 0) != (b.order < 0)) return a.order < 0;
        return perBox[a.order] > perBox[b.order];
    });
    std::vector<TM_Model*> out;
    for (int i = 0; i < 3; ++i) out.push_back(list[i].model);
    return out;
}

eng::Routine IHintGlow(std::vector<eng::Ref<TM_Model>> models, float seconds) {
    for (const auto& ref : models)
        if (TM_Model* m = ref.get()) {
            m->SetOutline(true);
            m->OnShake();
        }
    co_await eng::wait(seconds);
    for (const auto& ref : models)
        if (TM_Model* m = ref.get(); m && m->modelState != ModelState::Selected) m->SetOutline(false);
}

// ---- Refresh ----

namespace {

struct Slot {
    TM_Box* box;
    int slot;
};

// True when some box of the arrangement would hold boxCapacity equal models.
bool MakesMatch(const std::vector<Slot>& slots, const std::vector<TM_Model*>& models) {
    std::map<TM_Box*, std::vector<int>> ids;
    for (size_t i = 0; i < slots.size(); ++i) ids[slots[i].box].push_back(models[i]->modelID);
    for (const auto& [box, list] : ids)
        if (static_cast<int>(list.size()) == box->boxCapacity && box->boxCapacity >= 3 &&
            std::all_of(list.begin(), list.end(), [&list = list](int id) { return id == list.front(); }))
            return true;
    return false;
}

void Shuffle(std::vector<TM_Model*>& v, eng::Random& random) {
    for (int i = static_cast<int>(v.size()) - 1; i > 0; --i)
        std::swap(v[i], v[random.range(0, i + 1)]);
}

}  // namespace

bool Refresh(TM_Game& game, eng::Random& random) {
    std::vector<Slot> slots;
    std::vector<TM_Model*> models;
    for (int b = 0; b < static_cast<int>(game.boxList.size()); ++b) {
        TM_Box* box = game.BoxAt(b);
        if (!box || box->isComplete || !box->game_object()->active_in_hierarchy()) continue;
        for (int s = 0; s < box->boxCapacity; ++s)
            if (TM_Model* m = box->ModelAt(s); m && m->modelState == ModelState::Normal) {
                slots.push_back({box, s});
                models.push_back(m);
            }
    }
    if (models.size() < 2) return false;

    const std::vector<TM_Model*> before = models;
    std::vector<TM_Model*> order = models;
    constexpr int kDraws = 30;  // enough to miss a match in any real level; the last draw stands
    for (int draw = 0; draw < kDraws; ++draw) {
        order = models;
        Shuffle(order, random);
        if (!MakesMatch(slots, order) && order != before) break;
    }

    for (const Slot& s : slots) s.box->boxModels[s.slot].reset();
    for (size_t i = 0; i < slots.size(); ++i) {
        TM_Box* box = slots[i].box;
        TM_Model* m = order[i];
        box->boxModels[slots[i].slot] = m;
        eng::Transform& tr = m->transform();
        m->FinishMove();  // in the old box's space, before the model changes parent
        tr.set_parent(&box->ModelHolder()->transform(), true);
        const eng::vec3 rest = box->SlotLocalPosition(slots[i].slot) + m->offset;
        m->startPos = rest;
        eng::tween::local_move(tr, rest, box->moveAnimTime);
        eng::tween::local_rotate(tr, m->rotate, box->moveAnimTime);
        m->parent_Tra = box->game_object();
    }

    // Greying of lower slots follows the new top models; a box left with a match completes as usual.
    std::vector<TM_Box*> touched;
    for (const Slot& s : slots)
        if (std::find(touched.begin(), touched.end(), s.box) == touched.end()) touched.push_back(s.box);
    for (TM_Box* box : touched) {
        if (box->ModelNumberInBox() == box->boxCapacity) box->UpdateCompleteState();
        if (StaticData::isOpen && !box->isComplete) box->UpdateColor();
        if (box->isComplete) {
            box->OnAddGoldNum();
            box->OnAnim_Wave();
        }
    }
    if (std::any_of(touched.begin(), touched.end(), [](TM_Box* b) { return b->isComplete; }) &&
        game.onIsGameWin)
        game.onIsGameWin();
    return true;
}

}  // namespace boosters
