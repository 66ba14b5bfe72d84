#include "advisor/seeded_draw.h"

#include <gtest/gtest.h>

// Second 1000000000, stepped by hand: the state after each step and the draws.
TEST(SeededDraw, ReseedAndThreeDrawsGiveTheKnownStatesAndValues)
{
    advisor::SeededDraw draw;
    draw.reseed(1000000000u);
    EXPECT_EQ(draw.state(), 2224542209u); // low word 0x8497D201, high word 0
    EXPECT_EQ(draw.draw(), 892468699);
    EXPECT_EQ(draw.state(), 0x3531FDDBB56AC836ull);
    EXPECT_EQ(draw.draw(), 1896159423);
    EXPECT_EQ(draw.state(), 0x710518BF181BE72Full);
    // The high word 0x894ECE6E has its top bit set: the draw clears it.
    EXPECT_EQ(draw.draw(), 156159598);
}

TEST(SeededDraw, ReseedForgetsEverythingBefore)
{
    advisor::SeededDraw a;
    advisor::SeededDraw b;
    a.reseed(7);
    for (int i = 0; i < 10; ++i)
        a.draw();
    a.reseed(1000000000u);
    b.reseed(1000000000u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a.draw(), b.draw());
}

TEST(SeededDraw, DrawsAreNeverNegativeAcrossSeedEdges)
{
    for (std::uint32_t seed : { 0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu }) {
        SCOPED_TRACE(seed);
        advisor::SeededDraw draw;
        draw.reseed(seed);
        for (int i = 0; i < 1000; ++i)
            ASSERT_GE(draw.draw(), 0);
    }
}
