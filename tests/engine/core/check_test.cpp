/*
 * Fails check macros on purpose and verifies that each failure logs its condition text, function
 * and file position, raises the failure count, and makes the enclosing function return early, with
 * or without a value.
 */
#include "engine/core/check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"

namespace {

int Slot(const std::vector<int>& slots, int i) {
    CS_CHECK_OR(i >= 0 && i < static_cast<int>(slots.size()), -1);
    return slots[i];
}

void Touch(int* p) {
    CS_CHECK(p != nullptr);
    *p = 1;
}

TEST(Check, FailureLogsConditionFunctionAndLineThenReturns) {
    std::vector<std::string> lines;
    eng::LogSink old = eng::set_log_sink([&](eng::LogLevel level, std::string_view text) {
        if (level == eng::LogLevel::Error) lines.emplace_back(text);
    });
    // The counter is shared with other code, so only the difference is compared.
    const int before = eng::check_failures();
    EXPECT_EQ(Slot({4, 5, 6}, 2), 6);
    EXPECT_EQ(Slot({4, 5, 6}, 3), -1);
    Touch(nullptr);
    // The sink writes to a local by reference, so it is replaced before any ASSERT can return.
    eng::set_log_sink(old);

    EXPECT_EQ(eng::check_failures() - before, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("i >= 0 && i < static_cast<int>(slots.size())"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("in Slot (tests/engine/core/check_test.cpp:"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("p != nullptr in Touch"), std::string::npos) << lines[1];
}

}  // namespace
