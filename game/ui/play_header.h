#pragma once
// The play header's two small readings besides the Part's counters: how many boxes are done out of those
// the level needs, and the timer's last-seconds look (red, with a pulse on every second that ticks).
// The timer's text and format stay the play panel's; this only colours and scales the label. While the
// timer is frozen the freeze's icy tint is left alone, and after a win the label is plain again.
#include <string>

namespace eng {
class GameObject;
}

namespace play_header {

// Seconds left under which the timer shows urgency: the last 15 s, or the last tenth of a long level.
float UrgentBelow(float levelTime);
bool IsUrgent(float timeLeft, float levelTime);
// Scale of the label at TIMELEFT under urgency: 1 + a pulse that peaks as each second ticks over.
float PulseScale(float timeLeft);

// "done/all" for the current level: complete boxes, and the boxes its goods fill (every three goods).
std::string BoxesText(int done, int all);
// Counts the current level's boxes (HOLDING: the player holds a model); false when no level is built.
bool CountBoxes(bool holding, int* done, int* all);

enum class TimerLook { Plain, Urgent, Frozen };
TimerLook LookOf(float timeLeft, float levelTime, bool frozen, bool won);
// Applies the look to the timer label (colour and scale); Frozen leaves the colour as the freeze set it.
void ApplyTimerLook(eng::GameObject* timer, TimerLook look, float timeLeft);

}  // namespace play_header
