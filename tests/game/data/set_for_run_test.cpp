// A switch a test flips with game_test::SetForRun is back when the test's engine context ends, however
// the test ended: a failed ASSERT returns from the test body before any restore written after it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/context.h"
#include "game/data/static_data.h"
#include "tests/game/common/game_test_fixture.h"

namespace {

// A test body that flips switches and then stops at a failed assertion.
void FlipThenFail() {
    game_test::SetForRun(StaticData::isOpen_Shop, 0);
    game_test::SetForRun(StaticData::isOpen_Shop, 5);  // twice: the first old value is the one restored
    game_test::SetForRun(StaticData::rateUrl, "https://example.invalid/rate");
    ASSERT_EQ(StaticData::isOpen_Shop, 6) << "stops here";
}

TEST(SetForRun, PutsSwitchesBackWhenTheRunEndsEvenAfterAFailedAssertion) {
    const int shop = StaticData::isOpen_Shop;
    const std::string url = StaticData::rateUrl;
    {
        eng::ContextScope run;
        EXPECT_FATAL_FAILURE(FlipThenFail(), "stops here");
        EXPECT_EQ(StaticData::isOpen_Shop, 5) << "flipped for the rest of the run";
        EXPECT_EQ(StaticData::rateUrl, "https://example.invalid/rate");
    }
    EXPECT_EQ(StaticData::isOpen_Shop, shop);
    EXPECT_EQ(StaticData::rateUrl, url);
}

}  // namespace
