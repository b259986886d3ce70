/*
 * Runs tables of accepted and refused texts through the integer, float and hex colour parsers. The
 * number parsers share one rule: the whole text must be the number, with at most one sign and no
 * whitespace. The integer parser can also say why it refused, telling bad text from a value too
 * large for the target type, while the optional-returning forms only come back empty.
 */
#include "engine/core/parse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include <glm/vec4.hpp>

namespace {

using eng::ParseResult;

TEST(Parse, IntegerRuleForSignWhitespaceOverflowAndTrailingText) {
    // The value column is read only for rows that expect ok; elsewhere the 0 is a filler.
    struct Case {
        std::string_view text;
        ParseResult result;
        int value;
    };
    const Case cases[] = {
        {"0", ParseResult::ok, 0},
        {"42", ParseResult::ok, 42},
        {"-1", ParseResult::ok, -1},
        {"+7", ParseResult::ok, 7},
        {"-0", ParseResult::ok, 0},
        {"007", ParseResult::ok, 7},
        {"2147483647", ParseResult::ok, std::numeric_limits<int>::max()},
        {"-2147483648", ParseResult::ok, std::numeric_limits<int>::min()},
        {"2147483648", ParseResult::out_of_range, 0},
        {"-2147483649", ParseResult::out_of_range, 0},
        {"+99999999999999999999", ParseResult::out_of_range, 0},
        {"", ParseResult::not_a_number, 0},
        {"+", ParseResult::not_a_number, 0},
        {"-", ParseResult::not_a_number, 0},
        {"+-1", ParseResult::not_a_number, 0},
        {"-+1", ParseResult::not_a_number, 0},
        {"++1", ParseResult::not_a_number, 0},
        {"--1", ParseResult::not_a_number, 0},
        {" 1", ParseResult::not_a_number, 0},
        {"1 ", ParseResult::not_a_number, 0},
        {"\t1", ParseResult::not_a_number, 0},
        {"+ 1", ParseResult::not_a_number, 0},
        {"1x", ParseResult::not_a_number, 0},
        {"1.5", ParseResult::not_a_number, 0},
        {"1e3", ParseResult::not_a_number, 0},
        {"0x10", ParseResult::not_a_number, 0},
        {"99999999999999999999x", ParseResult::not_a_number, 0},  // trailing text wins over range
    };
    for (const Case& c : cases) {
        // A marker that no row expects as its value, so any write by a failed parse shows up.
        int v = -12345;
        EXPECT_EQ(eng::parse_integer(c.text, &v), c.result) << "'" << c.text << "'";
        if (c.result == ParseResult::ok) {
            EXPECT_EQ(v, c.value) << "'" << c.text << "'";
            EXPECT_EQ(eng::parse_int(c.text), c.value) << "'" << c.text << "'";
        } else {
            EXPECT_EQ(v, -12345) << "'" << c.text << "': a failed parse leaves the target alone";
            EXPECT_FALSE(eng::parse_int(c.text)) << "'" << c.text << "'";
        }
    }
}

// parse_integer has two forms: given a pointer it returns the ParseResult, without one it returns
// an optional. The limits are tested at the last value that fits and the first that does not.
// 4294967297 is 2^32 + 1, which would read as 1 if cut to 32 bits.
TEST(Parse, RangeFollowsTheTargetType) {
    EXPECT_EQ(eng::parse_int64("9223372036854775807"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(eng::parse_int64("-9223372036854775808"), std::numeric_limits<int64_t>::min());
    EXPECT_FALSE(eng::parse_int64("9223372036854775808"));
    EXPECT_EQ(eng::parse_int64("+4294967297"), 4294967297);

    // Unsigned targets refuse a minus sign (no wrap-around to a huge value) but take a plus.
    uint64_t u = 0;
    EXPECT_EQ(eng::parse_integer<uint64_t>("-1", &u), ParseResult::not_a_number);
    EXPECT_EQ(eng::parse_integer<uint64_t>("18446744073709551615"), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(eng::parse_integer<uint64_t>("18446744073709551616", &u), ParseResult::out_of_range);
    EXPECT_EQ(eng::parse_integer<uint64_t>("+3"), 3u);
}

TEST(Parse, FloatFollowsTheSameSignAndWholeTextRule) {
    // An empty optional means the text must be refused. That includes the words inf and nan, and
    // 1e999, which is well formed but too large for a float, so a parsed result is always finite
    // in this table.
    struct Case {
        std::string_view text;
        std::optional<float> value;
    };
    const Case cases[] = {
        {"1.5", 1.5f}, {"-2", -2.0f}, {"+0.25", 0.25f}, {".5", 0.5f}, {"1e3", 1000.0f},
        {"", {}},      {"+", {}},     {"+-1", {}},      {"++1", {}},  {" 1", {}},
        {"1 ", {}},    {"1.5x", {}},  {"inf", {}},      {"nan", {}},  {"1e999", {}},
    };
    // Exact comparison works because every accepted value here has an exact float form.
    for (const Case& c : cases) EXPECT_EQ(eng::parse_float(c.text), c.value) << "'" << c.text << "'";
}

TEST(Parse, HexColourNeedsSixOrEightHexDigits) {
    // Six digits give an opaque colour and eight add alpha, each byte divided by 255: 80 is 128,
    // so alpha is 128/255. Several refused rows, such as "#-12345" and "#0x1234", do have six
    // characters after the '#', so only the digit check can turn them down.
    struct Case {
        std::string_view text;
        std::optional<glm::vec4> value;
    };
    const Case cases[] = {
        {"#ff0000", glm::vec4(1, 0, 0, 1)},
        {"#00FF0080", glm::vec4(0, 1, 0, 128 / 255.0f)},
        {"#aBcDeF", glm::vec4(0xab, 0xcd, 0xef, 255) / 255.0f},
        {"", {}},
        {"#", {}},
        {"#fff", {}},    // the short form is not taken
        {"#12345", {}},  // odd lengths
        {"#1234567", {}},
        {"#123456789", {}},
        {"ff0000", {}},  // no '#'
        {"ff000000", {}},
        {"#1g2233", {}},  // a bad digit after a good one
        {"#-12345", {}},  // a sign is not a digit
        {"#+12345", {}},
        {"#12 456", {}},
        {"#ff0000 ", {}},
        {"#0x1234", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::parse_hex_colour(c.text), c.value) << "'" << c.text << "'";
}

}  // namespace
