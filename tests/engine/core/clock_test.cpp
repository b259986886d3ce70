// The set wall clock: it follows frame time exactly over long runs and never leaves the years the save
// store's stamps can hold.
#include <gtest/gtest.h>

#include "engine/core/clock.h"

namespace eng {
namespace {

DateTime at(const char* text) {
    return *DateTime::parse(text, "yyyy-MM-dd HH:mm:ss");
}

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override { clock().use_system_time(); }
};

TEST_F(ClockTest, FrameStepsAddUpExactlyOverHours) {
    ASSERT_TRUE(clock().set(at("2026-03-02 10:00:00")));
    // The second turns on the 60th frame, not one later.
    for (int i = 0; i < 59; ++i) clock().tick(1.0 / 60);
    EXPECT_EQ(clock().now(), at("2026-03-02 10:00:00"));
    clock().tick(1.0 / 60);
    EXPECT_EQ(clock().now(), at("2026-03-02 10:00:01"));
    // Five hours of frames end on the second (a double of seconds since year 1 drifted 3.5 s here).
    ASSERT_TRUE(clock().set(at("2026-03-02 10:00:00")));
    for (int i = 0; i < 5 * 3600 * 60; ++i) clock().tick(1.0 / 60);
    EXPECT_EQ(clock().now(), at("2026-03-02 15:00:00"));
    // A long frame (the window after a stall) moves whole seconds and keeps its fraction.
    clock().tick(2.75);
    EXPECT_EQ(clock().now(), at("2026-03-02 15:00:02"));
    clock().tick(0.25);
    EXPECT_EQ(clock().now(), at("2026-03-02 15:00:03"));
}

TEST_F(ClockTest, StaysWithinYearsOneTo9999) {
    struct Case {
        const char* start;
        int64_t advance;
        bool accepted;
        const char* after;
    } cases[] = {
        {"2026-03-02 10:00:00", 4294967296, true, "2162-04-08 16:28:16"},  // beyond 32 bits, in range
        {"2026-03-02 10:00:00", -3600, true, "2026-03-02 09:00:00"},
        {"9999-12-31 23:59:58", 1, true, "9999-12-31 23:59:59"},
        {"9999-12-31 23:59:58", 2, false, "9999-12-31 23:59:58"},
        {"0001-01-01 00:00:01", -1, true, "0001-01-01 00:00:00"},
        {"0001-01-01 00:00:01", -2, false, "0001-01-01 00:00:01"},
        {"2026-03-02 10:00:00", INT64_MAX, false, "2026-03-02 10:00:00"},
        {"2026-03-02 10:00:00", INT64_MIN, false, "2026-03-02 10:00:00"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(clock().set(at(c.start)));
        EXPECT_EQ(clock().advance(c.advance), c.accepted) << c.start << " + " << c.advance;
        EXPECT_EQ(clock().now(), at(c.after)) << c.start << " + " << c.advance;
    }
    // Times outside the range are refused; frames stop at the last second rather than reach year 10000.
    ASSERT_TRUE(clock().set(at("2026-03-02 10:00:00")));
    EXPECT_FALSE(clock().set(DateTime{0, 12, 31, 23, 59, 59}));
    EXPECT_FALSE(clock().set(DateTime{10000, 1, 1, 0, 0, 0}));
    EXPECT_EQ(clock().now(), at("2026-03-02 10:00:00"));
    ASSERT_TRUE(clock().set(at("9999-12-31 23:59:59")));
    for (int i = 0; i < 120; ++i) clock().tick(1.0 / 60);
    clock().tick(1e9);
    EXPECT_EQ(clock().now(), at("9999-12-31 23:59:59"));
}

}  // namespace
}  // namespace eng
