/*
 * Reads finite numbers and hex colours from text, giving nullopt unless the whole string fits the
 * format.
 */
#include "engine/core/parse.h"

#include <cmath>

namespace eng {

namespace {

template <typename T>
std::optional<T> parse_real(std::string_view s) {
    // from_chars accepts a leading minus but no plus, so one plus is dropped here; the sign check
    // then refuses "+-5", which would otherwise read as -5.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (s.empty() || s.front() == '-' || s.front() == '+') return std::nullopt;
    }
    T v = 0;
    // The general format takes no "0x" prefix, "inf" or "nan" is refused below.
    const auto [at, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || at != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

std::optional<float> parse_float(std::string_view s) {
    return parse_real<float>(s);
}

std::optional<double> parse_double(std::string_view s) {
    return parse_real<double>(s);
}

std::optional<glm::vec4> parse_hex_colour(std::string_view s) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Starting from ones leaves alpha at 1 when only six digits are given.
    glm::vec4 out(1.0f);
    for (size_t i = 1, channel = 0; i < s.size(); i += 2, ++channel) {
        const int hi = digit(s[i]), lo = digit(s[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // In "#ff8000" the pair 80 gives 8 * 16 + 0 = 128, so green is about 0.502.
        out[int(channel)] = float(hi * 16 + lo) / 255.0f;
    }
    return out;
}

}  // namespace eng
