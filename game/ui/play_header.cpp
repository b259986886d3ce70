#include "game/ui/play_header.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/label.h"
#include "game/gameplay/tm_board.h"
#include "game/gameplay/tm_box.h"
#include "game/gameplay/tm_game.h"

namespace play_header {
namespace {
constexpr eng::vec4 kUrgentColour{1.0f, 0.27f, 0.22f, 1.0f};
constexpr eng::vec4 kPlainColour{1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kPulse = 0.18f;  // extra size at the tick
}  // namespace

float UrgentBelow(float levelTime) {
    return std::max(15.0f, levelTime / 10.0f);
}

bool IsUrgent(float timeLeft, float levelTime) {
    return timeLeft > 0 && timeLeft < UrgentBelow(levelTime);
}

float PulseScale(float timeLeft) {
    // The fraction of the current second still to run: just under 1 as a second ticks over, then down.
    const float f = timeLeft - std::floor(timeLeft);
    return 1.0f + kPulse * f * f * f * f;
}

std::string BoxesText(int done, int all) {
    return std::to_string(done) + "/" + std::to_string(all);
}

bool CountBoxes(bool holding, int* done, int* all) {
    TM_Game* g = TM_Game::instance;
    if (!g) return false;
    int complete = 0, goods = 0;
    for (int k = 0; k < static_cast<int>(g->boxList.size()); ++k)
        if (TM_Box* box = g->BoxAt(k); box && box->game_object()->active_in_hierarchy()) {
            if (box->isComplete) ++complete;
            goods += box->ModelNumberInBox();
        }
    // Goods parked or held are out of every box; the boxes the level needs count them all.
    for (TM_Board* board : g->Boards())
        if (board->isComplete) ++goods;
    if (holding) ++goods;
    *done = complete;
    *all = goods / 3;
    return true;
}

TimerLook LookOf(float timeLeft, float levelTime, bool frozen, bool won) {
    if (won) return TimerLook::Plain;
    if (frozen) return TimerLook::Frozen;
    return IsUrgent(timeLeft, levelTime) ? TimerLook::Urgent : TimerLook::Plain;
}

void ApplyTimerLook(eng::GameObject* timer, TimerLook look, float timeLeft) {
    if (!timer) return;
    auto* text = timer->get_component<eng::Text>();
    float scale = 1.0f;
    if (look == TimerLook::Urgent) {
        scale = PulseScale(timeLeft);
        if (text) text->color = kUrgentColour;
    } else if (look == TimerLook::Plain && text) {
        text->color = kPlainColour;
    }
    timer->transform().set_local_scale(eng::vec3(scale, scale, 1));
}

}  // namespace play_header
