#pragma once
// Easing curves: map the normalised time of a tween (0 … 1) to its progress.
//
// The In, Out and InOut forms follow the usual Penner equations and are not clamped, so Back and Elastic
// overshoot. Back uses the overshoot 1.70158 (InOut: × 1.525); Elastic uses amplitude 1 and period 0.3
// in all three forms; Bounce is the four-segment curve with factor 7.5625. Every curve returns exactly 0
// at t = 0 and exactly 1 at t = 1, so a tween ends on its end value.
#include <optional>
#include <string_view>

namespace eng {

// clang-format off
enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
    Spring,  // a damped wobble that settles on 1
    Count
};
// clang-format on

// The curve used where game code names no ease.
constexpr Ease kDefaultEase = Ease::OutQuad;

// Progress for normalised time t.
float ease(Ease e, float t);

// The standard name of a curve ("InOutQuad").
std::string_view ease_name(Ease e);
// The curve with that name (case-insensitive), or nothing.
std::optional<Ease> find_ease(std::string_view name);
// As find_ease, but an unknown name logs a warning that names it and gives Linear.
Ease ease_from_name(std::string_view name);

}  // namespace eng
