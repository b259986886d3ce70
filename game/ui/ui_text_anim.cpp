#include "game/ui/ui_text_anim.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/time.h"
#include "game/ui/ui_main_widgets.h"

void UI_TextAnim::Init(double _start, double _end, const std::string& _prefix, int _animsum, int _type) {
    prefix = _prefix;
    type = _type;
    isAnim = false;
    animSum = _animsum;
    animNum = 0;
    timeInterval = 0.05f;
    time = 0;
    start_ = _start;
    goldSum = _end;
    if (animSum < 1) {  // nothing to step through: no division by zero, straight to the end
        goldInterval = 0;
        Show(goldSum);
        return;
    }
    goldInterval = (_end - _start) / animSum;
    Show(start_);
    isAnim = true;
}

void UI_TextAnim::update() {
    if (!isAnim) return;
    time += eng::time().delta;
    if (time > timeInterval) {
        time = 0;
        OnAddAnim();
    }
}

void UI_TextAnim::OnAddAnim() {
    ++animNum;
    if (animNum > animSum) {
        isAnim = false;
        Show(goldSum);
        return;
    }
    // The last step is the end value itself, whatever the rounding of start + interval x steps, and no
    // step passes it.
    const double v = start_ + goldInterval * animNum;
    Show(animNum == animSum ? goldSum : std::clamp(v, std::min(start_, goldSum), std::max(start_, goldSum)));
}

std::string UI_TextAnim::Format(double value) const {
    if (type == 0) return prefix + std::to_string(static_cast<long long>(std::trunc(value)));
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return prefix + std::string(buf, r.ptr);
}

void UI_TextAnim::Show(double value) {
    screen_widgets::SetText(game_object(), Format(value));
}
