/*
 * Turns a curve id and a normalised time into progress, and converts between curve ids and their
 * names. ease() answers the two end points itself and passes the times between to curve(), a
 * switch of closed formulas that shares out_bounce() and elastic_wave(). The names sit in one
 * table indexed by the enum's value, so ease_name() is an array lookup and find_ease() a search
 * whose index is cast back to the enum. No state is kept between calls.
 */
#include "engine/tween/ease.h"

#include <array>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/math.h"

namespace eng {

namespace {

constexpr float kBack = 1.70158f;
constexpr float kElasticPeriod = 0.3f;

// Four parabolas of equal steepness, shifted so that neighbours meet at 1. At t = 1/d the first
// gives 1, and the second starts there at offset -0.5/d, which gives 0.25 + 0.75 = 1.
float out_bounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Elastic with amplitude 1: s = period / 4.
float elastic_wave(float t) {
    // s = 0.075 puts the wave at sin(-π/2) = -1 for t = 0, so OutElastic starts at 1 · -1 + 1 = 0.
    const float s = kElasticPeriod / 4;
    return std::sin((t - s) * (2 * kPi) / kElasticPeriod);
}

float curve(Ease e, float t) {
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPi * t) - 1);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2);
        case Ease::InOutQuad:
            t *= 2;
            if (t < 1) return 0.5f * t * t;
            t -= 1;
            return -0.5f * (t * (t - 2) - 1);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            t -= 1;
            return t * t * t + 1;
        case Ease::InOutCubic:
            t *= 2;
            if (t < 1) return 0.5f * t * t * t;
            // Runs the second half from -1 to 0: t = 0.75 becomes -0.5 and gives 0.5 · (-0.125 +
            // 2) = 0.9375.
            t -= 2;
            return 0.5f * (t * t * t + 2);
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            t -= 1;
            return -(t * t * t * t - 1);
        case Ease::InOutQuart:
            t *= 2;
            if (t < 1) return 0.5f * t * t * t * t;
            t -= 2;
            return -0.5f * (t * t * t * t - 2);
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint:
            t -= 1;
            return t * t * t * t * t + 1;
        case Ease::InOutQuint:
            t *= 2;
            if (t < 1) return 0.5f * t * t * t * t * t;
            t -= 2;
            return 0.5f * (t * t * t * t * t + 2);
        case Ease::InExpo:
            // Gives 2^-10, about 0.001, at t = 0, not 0; ease() catches that end before it gets
            // here.
            return std::pow(2.0f, 10 * (t - 1));
        case Ease::OutExpo:
            return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            t *= 2;
            if (t < 1) return 0.5f * std::pow(2.0f, 10 * (t - 1));
            return 0.5f * (2 - std::pow(2.0f, -10 * (t - 1)));
        case Ease::InCirc:
            // Needs t within -1 … 1, since beyond that sqrt gets a negative argument and returns
            // NaN.
            return -(std::sqrt(1 - t * t) - 1);
        case Ease::OutCirc:
            t -= 1;
            return std::sqrt(1 - t * t);
        case Ease::InOutCirc:
            t *= 2;
            if (t < 1) return -0.5f * (std::sqrt(1 - t * t) - 1);
            t -= 2;
            return 0.5f * (std::sqrt(1 - t * t) + 1);
        case Ease::InBack:
            return t * t * ((kBack + 1) * t - kBack);
        case Ease::OutBack:
            t -= 1;
            return t * t * ((kBack + 1) * t + kBack) + 1;
        case Ease::InOutBack: {
            const float s = kBack * 1.525f;
            t *= 2;
            if (t < 1) return 0.5f * (t * t * ((s + 1) * t - s));
            t -= 2;
            return 0.5f * (t * t * ((s + 1) * t + s) + 2);
        }
        case Ease::InElastic:
            t -= 1;
            return -(std::pow(2.0f, 10 * t) * elastic_wave(t));
        case Ease::OutElastic:
            return std::pow(2.0f, -10 * t) * elastic_wave(t) + 1;
        case Ease::InOutElastic:
            // Time now runs from -1 to 1. Both branches give 0.5 at its middle, where
            // elastic_wave(0) is -1.
            t = t * 2 - 1;
            if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * elastic_wave(t);
            return 0.5f * std::pow(2.0f, -10 * t) * elastic_wave(t) + 1;
        case Ease::InBounce:
            return 1 - out_bounce(1 - t);
        case Ease::OutBounce:
            return out_bounce(t);
        case Ease::InOutBounce:
            if (t < 0.5f) return (1 - out_bounce(1 - t * 2)) * 0.5f;
            return out_bounce(t * 2 - 1) * 0.5f + 0.5f;
        case Ease::Spring: {
            // Clamped because std::pow of a negative base with the exponent 2.2 is NaN, which t >
            // 1 would cause.
            const float c = clamp01(t);
            return (std::sin(c * kPi * (0.2f + 2.5f * c * c * c)) * std::pow(1 - c, 2.2f) + c) *
                   (1 + 1.2f * (1 - c));
        }
        case Ease::Count:
            break;
    }
    return t;
}

// The order must match enum Ease, because the index is the enum value. A name left out would shift
// the later ones and leave an empty entry at the end.
constexpr std::array<std::string_view, static_cast<size_t>(Ease::Count)> kNames = {
    "Linear",    "InSine",     "OutSine",     "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InBack",     "OutBack",     "InOutBack", "InElastic", "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce",  "InOutBounce", "Spring"};

// Folds ASCII letters only, so the result doesn't depend on the locale.
bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

float ease(Ease e, float t) {
    // Exact ends matter because several formulas miss them: OutExpo at t = 1 gives about 0.999.
    if (t == 0) return 0;
    if (t == 1) return 1;
    return curve(e, t);
}

std::string_view ease_name(Ease e) {
    const auto i = static_cast<size_t>(e);
    // A negative value becomes a huge index here and falls back to Linear like Count, as in
    // curve().
    return i < kNames.size() ? kNames[i] : std::string_view("Linear");
}

std::optional<Ease> find_ease(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (iequal(kNames[i], name)) return static_cast<Ease>(i);
    return std::nullopt;
}

Ease ease_from_name(std::string_view name) {
    if (auto e = find_ease(name)) return *e;
    log_warning("tween: unknown ease \"" + std::string(name) + "\", using Linear");
    return Ease::Linear;
}

}  // namespace eng
