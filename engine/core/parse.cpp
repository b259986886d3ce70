#include "engine/core/parse.h"

#include <cmath>

namespace eng {

std::optional<float> parse_float(std::string_view s) {
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (s.empty() || s.front() == '-' || s.front() == '+') return std::nullopt;
    }
    float v = 0;
    const auto [at, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || at != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace eng
