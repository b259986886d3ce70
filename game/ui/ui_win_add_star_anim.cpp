/*
 * Plays a star gain as two loosely coupled animations: a tween fills the bar while flying icons
 * step the label. Init sets the range and starts the first cycle, then IOnFlyStars launches one
 * icon per step. Each arrival calls OnShowAddStar, which advances curStar and lets
 * OnShowSliderAnim begin the next cycle once a boundary is reached. The number of launches comes
 * from StepsToEnd, which repeats the same stepping rules in advance, so the two must be changed
 * together.
 */
#include "game/ui/ui_win_add_star_anim.h"

#include <algorithm>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/tween/tween.h"
#include "game/data/static_data.h"
#include "game/services/game_services.h"
#include "game/ui/ui_main_widgets.h"

void UI_Win_AddStarAnim::awake() {
    // The bar and its label sit below this object; found by name like a panel's widgets.
    auto findBelow = [this](const char* name) -> eng::GameObject* {
        // Depth-first search that starts with this object itself; the first match ends it, so
        // names should be unique below here.
        std::vector<eng::GameObject*> stack{game_object()};
        while (!stack.empty()) {
            eng::GameObject* cur = stack.back();
            stack.pop_back();
            if (cur->name() == name) return cur;
            for (int i = 0; i < cur->transform().child_count(); ++i)
                stack.push_back(cur->transform().child(i)->game_object());
        }
        return nullptr;
    };
    m_StarChest_Slider = findBelow("m_StarChest_Slider");
    m_StarChest_Progress_Text = findBelow("m_StarChest_Progress_Text");
}

void UI_Win_AddStarAnim::load(const nlohmann::json& fields, eng::LoadContext& ctx) {
    ctx.read(fields, "AnimNum", AnimNum);
    ctx.read(fields, "m_StarIcon_Prefab", m_StarIcon_Prefab);
    // AnimNum divides the stars of a cycle and sets the fill time, so zero or less cannot be used.
    if (AnimNum < 1) ctx.fail("field 'AnimNum': must be at least 1");
}

void UI_Win_AddStarAnim::SetProgressText() {
    screen_widgets::SetText(m_StarChest_Progress_Text,
                            std::to_string(curStar) + " / " + std::to_string(StaticData::starChestTarget));
}

void UI_Win_AddStarAnim::Init(int _startStar, int _endStar, eng::vec3 _starPos) {
    const int T = StaticData::starChestTarget;
    curStar = startStar = _startStar;
    endStar = _endStar;
    starPos = _starPos;
    num = T > 0 ? startStar / T : 0;
    // With a target of 100 and AnimNum 10, a start of 130 gives num 1 and (200 - 130) / 10 = 7
    // stars per step. From 195 the division gives 0, so the step is raised to 1.
    addStar = std::max(1, (T * (num + 1) - startStar) / AnimNum);
    endPos = GameServices::WorldPosition(m_StarChest_Slider ? m_StarChest_Slider : game_object());
    screen_widgets::SetSlider(m_StarChest_Slider, static_cast<float>(T),
                              static_cast<float>(curStar - num * T));
    SetProgressText();
    stop_all_routines();
    // Must come before the flight routine, because it sets the addStar and num that StepsToEnd
    // counts from.
    OnShowSliderAnim();
    start_routine(IOnFlyStars());
}

void UI_Win_AddStarAnim::OnShowSliderAnim() {
    const int T = StaticData::starChestTarget;
    // Goes on only when the label has reached the next cycle's boundary and stars are still left
    // to show; other arrivals return here.
    if (curStar < num * T || curStar >= endStar) return;
    addStar = std::max(1, (T * (num + 1) - curStar) / AnimNum);
    screen_widgets::SetSlider(m_StarChest_Slider, screen_widgets::SliderMax(m_StarChest_Slider), 0);
    const int end = endStar > (num + 1) * T ? (num + 1) * T : endStar - num * T;
    if (eng::GameObject* slider = m_StarChest_Slider) {
        // Ends the previous cycle's tween so that two tweens never drive the bar at once.
        eng::tween::kill_all_of(slider);
        eng::tween::to(
            [slider] { return screen_widgets::SliderValue(slider); },
            [slider](float v) { screen_widgets::SetSlider(slider, screen_widgets::SliderMax(slider), v); },
            static_cast<float>(end), AnimNum * 0.1f)
            .ease(eng::Ease::Linear)
            .target(slider);
    }
    ++num;
}

void UI_Win_AddStarAnim::OnShowAddStar() {
    curStar = std::min(endStar, curStar + addStar);
    SetProgressText();
    OnShowSliderAnim();
}

// Steps OnShowAddStar needs from the current state to reach endStar, following its cycle changes.
int UI_Win_AddStarAnim::StepsToEnd() const {
    const int T = StaticData::starChestTarget;
    if (T <= 0) return 0;
    // Works on copies, leaving the real state alone. From 80 to 120 with target 100 and AnimNum
    // 10, ten steps of 2 reach 100, then two steps of 10 reach 120: 12 steps.
    int cur = curStar, n = num, add = addStar, steps = 0;
    while (cur < endStar) {
        cur = std::min(endStar, cur + add);
        ++steps;
        if (cur >= n * T && cur < endStar) {
            add = std::max(1, (T * (n + 1) - cur) / AnimNum);
            ++n;
        }
    }
    return steps;
}

// One star leaves the offer every tenth of a second; each arrival is one step of the label, and the last
// one lands on the new total.
eng::Routine UI_Win_AddStarAnim::IOnFlyStars() {
    // The count is taken once, before the first launch, so arrivals during the loop do not change
    // it.
    for (int i = StepsToEnd(); i > 0; --i) {
        FlyStar();
        co_await eng::wait(0.1);
    }
}

void UI_Win_AddStarAnim::FlyStar() {
    eng::GameObject* icon =
        m_StarIcon_Prefab.empty() ? nullptr : eng::Templates::instantiate(m_StarIcon_Prefab, game_object());
    if (!icon) {
        // Without an icon the step is taken at once, so the label still reaches the end total.
        OnShowAddStar();
        return;
    }
    icon->transform().set_position(starPos);
    eng::tween::move(icon->transform(), endPos, 0.3f)
        .ease(eng::Ease::InOutQuad)
        .on_complete([iconRef = eng::Ref<eng::GameObject>(icon), self = eng::Ref<UI_Win_AddStarAnim>(this)] {
            if (eng::GameObject* o = iconRef.get()) eng::GameObject::destroy(o);
            if (UI_Win_AddStarAnim* anim = self.get()) anim->OnShowAddStar();
        });
}
