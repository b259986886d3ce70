#pragma once
// The in-play boosters: hint (kind 2), refresh (kind 3) and freeze (kind 4, CoolTime in every name).
//
// BoosterInfo gathers what each kind has in the balance constants and the save store (unlock level,
// owned count, the gold bundle), so the play panel's buttons and the purchase panel read one table.
//
// Effects on the running level:
//  - Hint picks three takeable models of one id (in boxes, on boards or held) and makes them glow and
//    shake for a few seconds: a thick outline pulsing between magenta and white, seen on any background.
//    When some of them stand in boxes not facing the camera, the play panel turns the cabinet to the
//    resting heading that shows the most of them (HintHeading). It prefers the id closest to a match: the
//    held model's id, then an id that already forms a pair in a box (TM_Box::MostSimpleModelInBox() == 2),
//    then any id with three models.
//  - Refresh shuffles the models of the unfinished boxes among the same slots, so every box keeps its
//    number of models; it draws until no box ends up holding three equal models, and a box that still
//    does (only when no other draw exists) completes the ordinary way. Boards and the held model stay.
// Either effect reports false when it has nothing to act on; the caller then keeps the booster.
//
// During a tutorial step only the freeze may be used: refresh would move the goods the lesson points at
// and a hint would mark others than the lesson's, so both wait until the lesson is over.
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "game/data/reward_kind.h"

class TM_Game;
class TM_Model;
namespace eng {
class Random;
}

struct BoosterInfo {
    int kind = 0;         // 2 hint, 3 refresh, 4 freeze
    int unlockLevel = 0;  // first level the button works on
    int buyNum = 0;       // bundle bought for gold
    int buyPrice = 0;     // its price
    int (*GetNum)() = nullptr;
    void (*SetNum)(int) = nullptr;
};

namespace boosters {

constexpr int kHint = static_cast<int>(RewardKind::Hint);  // booster kinds, numbered as the rewards
constexpr int kRefresh = static_cast<int>(RewardKind::Refresh);
constexpr int kCoolTime = static_cast<int>(RewardKind::Freeze);
constexpr float kHintGlowSeconds = 3;  // how long the hinted models glow

// The booster of a kind; false for kinds other than 2, 3 and 4.
bool Find(int kind, BoosterInfo& out);
// Takes one booster of a kind from the save store; false when none is owned (or the kind is unknown).
bool Take(int kind);
// Whether the kind may be used while a tutorial step is active (see above).
bool UsableInTutorial(int kind);

// The three models a hint shows, best first; empty when no id has three takeable models.
std::vector<TM_Model*> FindHintModels(const TM_Game& game, const TM_Model* held);
// Outlines and shakes the models, then takes the outline off the ones not held by then. The outline
// pulses (width and colour) every frame for as long as the hint lasts; a model picked up meanwhile
// keeps the held model's outline.
eng::Routine IHintGlow(std::vector<eng::Ref<TM_Model>> models, float seconds);
constexpr float kHintOutlineScale = 2.2f;  // the hint's outline against a held model's, at its thinnest
constexpr float kHintPulseHz = 1.5f;

// The cabinet heading that shows the hinted models best: among the resting headings `rests` (degrees in
// [0, 360) at which a box of a layer faces the camera), the one with the most of the models in a box
// facing the camera, the nearest to `current` among equals; `current` itself when it already shows as
// many. Models held or on a board do not count. Unwrapped near `current`.
float HintHeading(const std::vector<TM_Model*>& models, float current, const std::vector<float>& rests);
// Degrees between the way a box in a model's box faces and the camera at cabinet heading h (0 = facing).
float FacingOffset(const TM_Model& model, float heading);

// Shuffles the unfinished boxes' models; false when fewer than two models could move.
bool Refresh(TM_Game& game, eng::Random& random);

}  // namespace boosters
