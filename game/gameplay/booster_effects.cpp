/*
 * Looks up and spends boosters, and carries out the hint and refresh effects on a running game.
 * For a hint, FindHintModels picks three models of one id, IHintGlow pulses their outlines over
 * the following frames, and HintHeading finds the turn that brings most of them into view. Refresh
 * deals the models in the open boxes out again among the slots they already fill, then settles
 * boxes that became complete. The effects do not charge for themselves: Take is a separate call
 * that removes one booster from the saved count.
 */
#include "game/gameplay/booster_effects.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween.h"
#include "game/data/static_data.h"
#include "game/data/user_data.h"
#include "game/gameplay/tm_board.h"
#include "game/gameplay/tm_box.h"
#include "game/gameplay/tm_game.h"
#include "game/gameplay/tm_model.h"
#include "game/services/game_services.h"

namespace boosters {

// out is written only when the result is true. It carries the UserData getter and setter as
// function pointers, so Take needs no switch of its own.
bool Find(int kind, BoosterInfo& out) {
    switch (kind) {
        case kHint:
            out = {kHint,
                   StaticData::unlockLevel_Hint,
                   StaticData::buyNum_Hint,
                   StaticData::buyPrice_Hint,
                   &UserData::GetHintNum,
                   &UserData::SetHintNum};
            return true;
        case kRefresh:
            out = {kRefresh,
                   StaticData::unlockLevel_Refresh,
                   StaticData::buyNum_Refresh,
                   StaticData::buyPrice_Refresh,
                   &UserData::GetRefreshNum,
                   &UserData::SetRefreshNum};
            return true;
        case kCoolTime:
            out = {kCoolTime,
                   StaticData::unlockLevel_CoolTime,
                   StaticData::buyNum_CoolTime,
                   StaticData::buyPrice_CoolTime,
                   &UserData::GetCoolTimeNum,
                   &UserData::SetCoolTimeNum};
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

// Returns exactly three models of one id, or an empty list when no id has three that can be taken.
// Ids are ranked by score: 3 for the held model's id, 2 for an id with a pair in a box whose
// MostSimpleModelInBox is 2, otherwise 1. If id 4 has three scattered models and id 7 has such a
// pair plus one on a board, id 7 wins by 2 to 1.
std::vector<TM_Model*> FindHintModels(const TM_Game& game, const TM_Model* held) {
    std::map<int, std::vector<Candidate>> byId;  // model id -> takeable models
    std::map<int, int> score;                    // model id -> best reason to pick it
    const int boxes = static_cast<int>(game.boxList.size());
    // The held model is added by hand because the scans below take only Normal and OnBoard models.
    // Its id wins only if two more of it can be found; otherwise another id is chosen.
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
    // Counts the chosen id's models per box, with all boards as one group. For models in boxes 0,
    // 2 and 2 and one on a board, the pair in box 2 sorts first, then the one in box 0, and the
    // board model is left out.
    for (const Candidate& c : list) ++perBox[c.order];
    std::stable_sort(list.begin(), list.end(), [&](const Candidate& a, const Candidate& b) {
        if ((a.order < 0) != (b.order < 0)) return a.order < 0;
        return perBox[a.order] > perBox[b.order];
    });
    std::vector<TM_Model*> out;
    for (int i = 0; i < 3; ++i) out.push_back(list[i].model);
    return out;
}

namespace {

// The hint's look at time t: width over the held outline's and colour, pulsing.
void HintOutline(TM_Model& m, float t) {
    // wave runs between 0 and 1 and drives both effects: the width goes from base *
    // kHintOutlineScale to one base width more, while the colour goes from magenta to white.
    const float wave = 0.5f + 0.5f * std::sin(t * kHintPulseHz * 2 * 3.14159265f);
    const TM_Game* g = TM_Game::instance;
    const float base = g ? g->outlineWidth : TM_Game::kDefaultOutlineWidth;
    const float width = base * (kHintOutlineScale + wave);
    const eng::vec4 magenta{1.0f, 0.17f, 0.84f, 1},
        white{1, 1, 1, 1};  // magenta to white: seen on sky, wood and goods
    const eng::vec4 colour = magenta + (white - magenta) * wave;
    for (const auto& part : m.SkinModelObjs)
        if (eng::GameObject* o = part.get())
            if (auto* c = o->get_component<TM_Model_Color>())
                if (eng::MeshRenderer* r = c->Renderer()) {
                    r->material.set_float("_Outline", width);
                    r->material.set_color("_OutlineColor", colour);
                }
}

void HintOutlineOff(TM_Model& m) {
    for (const auto& part : m.SkinModelObjs)
        if (eng::GameObject* o = part.get())
            if (auto* c = o->get_component<TM_Model_Color>()) c->OndisableOnline();
}

}  // namespace

// The list is taken by value so that it lives in the coroutine across frames. Each reference is
// resolved again every frame, since a model may be gone by then; wasHeld makes the switch between
// the held look and the hint's look happen once per change.
eng::Routine IHintGlow(std::vector<eng::Ref<TM_Model>> models, float seconds) {
    for (const auto& ref : models)
        if (TM_Model* m = ref.get()) m->OnShake();
    std::vector<bool> wasHeld(models.size(), false);
    for (float t = 0; t < seconds; t += eng::time().delta) {
        for (size_t i = 0; i < models.size(); ++i) {
            TM_Model* m = models[i].get();
            if (!m) continue;
            if (m->modelState == ModelState::Selected) {
                if (!wasHeld[i]) m->SetOutline(true);  // the held look, once, over the hint's
                wasHeld[i] = true;
                continue;
            }
            if (wasHeld[i]) HintOutlineOff(*m);  // put down again: the hint's look comes back
            wasHeld[i] = false;
            HintOutline(*m, t);
        }
        co_await eng::next_frame();
    }
    // A model still in the hand is left out, so it keeps its held outline when the hint ends.
    for (const auto& ref : models)
        if (TM_Model* m = ref.get(); m && m->modelState != ModelState::Selected) {
            HintOutlineOff(*m);
            m->SetOutline(false);
        }
}

// Gives 0 to 180 degrees, whichever way round is shorter: heading 350 with yaw 20 makes 370, which
// is 10 off.
float FacingOffset(const TM_Model& model, float heading) {
    const eng::GameObject* owner = model.parent_Tra.get();
    const float yaw = owner ? owner->transform().local_euler_angles().y : 0;
    return std::abs(std::remainder(heading + yaw, 360.0f));
}

// Only models in boxes count, so with none of them the current heading is returned at once. Each
// rest is moved to its nearest equivalent turn: from 350, a rest at 0 becomes 360, a turn of 10
// degrees and not of 350.
float HintHeading(const std::vector<TM_Model*>& models, float current, const std::vector<float>& rests) {
    constexpr float kFacing = 25;  // degrees off the camera a box still counts as facing it
    auto shown = [&](float heading) {
        int n = 0;
        for (const TM_Model* m : models)
            if (m && m->modelState == ModelState::Normal && FacingOffset(*m, heading) <= kFacing) ++n;
        return n;
    };
    int inBoxes = 0;
    for (const TM_Model* m : models)
        if (m && m->modelState == ModelState::Normal) ++inBoxes;
    float best = current;
    int bestShown = shown(current);
    if (bestShown == inBoxes) return current;
    for (float r : rests) {
        // The copy of this rest nearest the current heading.
        const float h = current + std::remainder(r - current, 360.0f);
        const int n = shown(h);
        // Nearness breaks ties only between rests. A rest that shows no more than the current
        // heading never replaces it, so the view does not turn for nothing.
        const bool nearer = best != current && std::abs(h - current) < std::abs(best - current);
        if (n > bestShown || (n == bestShown && nearer)) {
            best = h;
            bestShown = n;
        }
    }
    return best;
}

// ---- Refresh ----

namespace {

// Slots and models are kept in parallel lists: entry i of an arrangement is the model that goes
// into slot entry i.
struct Slot {
    TM_Box* box;
    int slot;
};

// True when some box of the arrangement would hold boxCapacity equal models.
bool MakesMatch(const std::vector<Slot>& slots, const std::vector<TM_Model*>& models) {
    std::map<TM_Box*, std::vector<int>> ids;
    for (size_t i = 0; i < slots.size(); ++i) ids[slots[i].box].push_back(models[i]->modelID);
    // The list holds filled slots only, so its size equals boxCapacity just for a full box; a
    // partly filled one is no match even if its models are equal.
    for (const auto& [box, list] : ids)
        if (static_cast<int>(list.size()) == box->boxCapacity && box->boxCapacity >= 3 &&
            std::all_of(list.begin(), list.end(), [&list = list](int id) { return id == list.front(); }))
            return true;
    return false;
}

void Shuffle(std::vector<TM_Model*>& v, eng::Random& random) {
    for (int i = static_cast<int>(v.size()) - 1; i > 0; --i) std::swap(v[i], v[random.range(0, i + 1)]);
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

    // The dealt order is compared with this one, so a draw that changes nothing is rejected like
    // one that makes a match.
    const std::vector<TM_Model*> before = models;
    std::vector<TM_Model*> order = models;
    constexpr int kDraws = 30;  // enough to miss a match in any real level; the last draw stands
    for (int draw = 0; draw < kDraws; ++draw) {
        order = models;
        Shuffle(order, random);
        if (!MakesMatch(slots, order) && order != before) break;
    }

    // All slots are emptied before any is filled, so no model sits in two slots during the
    // exchange.
    for (const Slot& s : slots) s.box->boxModels.set(s.slot, nullptr);
    for (size_t i = 0; i < slots.size(); ++i) {
        TM_Box* box = slots[i].box;
        TM_Model* m = order[i];
        box->boxModels.set(slots[i].slot, m);
        eng::Transform& tr = m->transform();
        m->FinishMove();  // in the old box's space, before the model changes parent
        tr.set_parent(&box->ModelHolder()->transform(), true);
        const eng::vec3 rest = box->SlotLocalPosition(slots[i].slot) + m->offset;
        m->startPos = rest;
        eng::tween::local_move(tr, rest, box->moveAnimTime);
        eng::tween::local_rotate(tr, m->rotate, box->moveAnimTime);
        // FacingOffset takes the yaw from this owner, so it has to follow the model into its new
        // box.
        m->parent_Tra = box->game_object();
    }

    // Greying of lower slots follows the new top models; a box left with a match completes as usual.
    std::vector<TM_Box*> touched;
    // A box appears once here however many of its slots were dealt, so its gold and wave are not
    // repeated.
    for (const Slot& s : slots)
        if (std::find(touched.begin(), touched.end(), s.box) == touched.end()) touched.push_back(s.box);
    for (TM_Box* box : touched) {
        if (box->ModelNumberInBox() == box->boxCapacity) box->UpdateCompleteState();
        if (StaticData::isOpen && !box->isComplete) box->UpdateColor();
        // Complete boxes were left out when the slots were gathered, so one that is complete here
        // was completed by this deal.
        if (box->isComplete) {
            box->OnAddGoldNum();
            box->OnAnim_Wave();
        }
    }
    if (std::any_of(touched.begin(), touched.end(), [](TM_Box* b) { return b->isComplete; }))
        GameServices::Current().IsGameWin();
    return true;
}

}  // namespace boosters
