#pragma once
// Whole-text parsing of numbers and colours shared by data tables, templates, driver scripts, command
// lines and mesh descriptors, so a value reads the same everywhere. Numbers:
//   - one optional sign, '+' or '-' ('-' only for signed types), then one or more ASCII digits;
//   - no whitespace, no trailing text, no base prefixes;
//   - a value outside the target type is out of range, never wrapped or clamped.
//
//   eng::parse_int("+12") == 12;  eng::parse_int(" 12"), parse_int("12x"), parse_int("") are nullopt.
//   parse_integer<int64_t>(text, &v) tells "not a number" from "out of range" for error messages.
// Colours: "#rrggbb" or "#rrggbbaa", two hex digits (either case) per channel, alpha 1 when left out.
#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include <glm/vec4.hpp>

namespace eng {

enum class ParseResult { ok, not_a_number, out_of_range };

template <std::integral T>
ParseResult parse_integer(std::string_view s, T* out) {
    const char* p = s.data();
    const char* end = p + s.size();
    // from_chars takes a '-' itself but not a '+'; after a '+' only digits may follow.
    if (p != end && *p == '+') {
        ++p;
        if (p == end || *p < '0' || *p > '9') return ParseResult::not_a_number;
    }
    T v{};
    const auto [at, ec] = std::from_chars(p, end, v);
    if (ec == std::errc::invalid_argument || at != end) return ParseResult::not_a_number;
    if (ec == std::errc::result_out_of_range) return ParseResult::out_of_range;
    *out = v;
    return ParseResult::ok;
}

template <std::integral T>
std::optional<T> parse_integer(std::string_view s) {
    T v{};
    if (parse_integer(s, &v) != ParseResult::ok) return std::nullopt;
    return v;
}

inline std::optional<int> parse_int(std::string_view s) {
    return parse_integer<int>(s);
}
inline std::optional<int64_t> parse_int64(std::string_view s) {
    return parse_integer<int64_t>(s);
}

// A finite decimal number under the same sign and whole-text rule ("1.5", "-2", "+.5", "1e3");
// "inf", "nan" and out-of-range values are refused.
std::optional<float> parse_float(std::string_view s);
std::optional<double> parse_double(std::string_view s);

// "#rrggbb" / "#rrggbbaa" as channels from 0 to 1; nullopt for any other length, a missing '#' or a
// character that is not a hex digit.
std::optional<glm::vec4> parse_hex_colour(std::string_view s);

}  // namespace eng
