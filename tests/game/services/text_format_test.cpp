/*
 * Tables of inputs and exact expected strings pin down the number and time texts of UI_Config. The
 * number, minute and hour texts need no setup, so their tests are plain ones. The hour-unit text
 * takes its suffix from the config's langtxt table, so that test runs on the services fixture and
 * fills the entry before the first call.
 */
#include <gtest/gtest.h>

#include "services_fixture.h"

namespace {

TEST(NumConversions, AbbreviatesByThousandsGroups) {
    struct Case {
        double num;
        int decimal;
        const char* text;
    };
    // Digits past the requested decimals are cut, not rounded: 1234567 with 3 decimals gives
    // 1.234M, although 1.234567 would round to 1.235.
    const Case cases[] = {
        {0, 2, "0"},
        {999, 2, "999"},
        {999.99, 2, "999"},  // decimals dropped below a thousand
        {999.999, 2, "1K"},  // rounds to 1,000.00 first
        {1000, 2, "1K"},
        {1005, 2, "1K"},  // 1.00 shows no decimals
        {1050, 2, "1.05K"},
        {1200, 2, "1.2K"},  // trailing zero dropped
        {1234, 2, "1.23K"},
        {1234567, 2, "1.23M"},
        {1000000000, 2, "1B"},
        {2.5e12, 2, "2.5T"},
        {1e15, 2, "1E+15"},
        {1e18, 2, "1E+18"},
        {-1234, 2, "-1.23K"},
        {-999, 2, "-999"},
        {1234, 0, "1K"},
        {1234567, 1, "1.2M"},
        {1234567, 3, "1.234M"},
        {1234567, 7, "1.234M"},  // never more than the group's three digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.num << " with " << c.decimal << " decimals");
        EXPECT_EQ(UI_Config::OnNumConversions(c.num, c.decimal), c.text);
    }
}

TEST(TimeTexts, MinutesAndHoursArePaddedAndTruncated) {
    struct Case {
        float t;
        const char* minute;
        const char* hour;
    };
    // 3725 s is 62 min 5 s in the minute form and 1 h 2 min 5 s in the hour form.
    const Case cases[] = {
        {0, "00:00", "00:00:00"},       {59.9f, "00:59", "00:00:59"},   {125, "02:05", "00:02:05"},
        {3725, "62:05", "01:02:05"},    {7200, "120:00", "02:00:00"},    // minutes are not capped
        {90000, "1500:00", "25:00:00"}, {-65, "-01:-05", "00:-01:-05"},  // truncated toward zero: the sign
                                                                         // repeats on each part
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(UI_Config::GetTimeText_Minute(c.t), c.minute);
        EXPECT_EQ(UI_Config::GetTimeText_Hour(c.t), c.hour);
    }
}

class HourUnitTest : public ServicesTest {};

TEST_F(HourUnitTest, WholeHoursFollowedByTheUnitText) {
    makeConfig()->langtxt["txt_unit_hour"] = "h";
    struct Case {
        int t;
        const char* text;
    };
    // The division by 3600 truncates toward zero, so -3599 still counts as hour 0 and shows "0h".
    // At -3600 the result is -1, and a negative hour gives an empty text.
    const Case cases[] = {
        {7199, "1h"}, {7200, "2h"}, {0, "0h"}, {-100, "0h"}, {-3599, "0h"}, {-3600, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(UI_Config::OnTimeText_3(c.t), c.text);
    }
}

}  // namespace
