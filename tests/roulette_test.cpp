#include "advisor/roulette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace advisor;

namespace {

std::vector<int> covering(int number)
{
    std::vector<int> bets;
    for (int bet = -2; bet <= 7; ++bet)
        if (covers(bet, number))
            bets.push_back(bet);
    return bets;
}

}

TEST(Roulette, TellingNumbersAreCoveredByTheirThreeBets)
{
    struct Case {
        int number;
        std::vector<int> bets;
    } const cases[] = {
        { 1, { 0, 2, 4 } }, { 2, { 0, 1, 3 } }, { 10, { 0, 1, 3 } }, { 11, { 0, 3, 4 } }, { 12, { 0, 1, 2 } },
        { 18, { 0, 1, 2 } }, { 19, { 2, 4, 5 } }, { 28, { 1, 3, 5 } }, { 29, { 3, 4, 5 } }, { 30, { 1, 2, 5 } },
        { 36, { 1, 2, 5 } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(covering(c.number), c.bets);
    }
}

TEST(Roulette, NothingCoversZeroOrNumbersOffTheWheelAndNoBetCoversNothing)
{
    for (int bet = -5; bet <= 10; ++bet)
        for (int number : { -1, 0, 37, 100, -36 }) {
            SCOPED_TRACE(testing::Message() << "bet " << bet << " number " << number);
            EXPECT_FALSE(covers(bet, number));
        }
    for (int number = 0; number <= 36; ++number) {
        EXPECT_FALSE(covers(no_bet, number));
        EXPECT_FALSE(covers(6, number));
    }
}

TEST(Roulette, RedSetMatchesItsTwoStatements)
{
    std::vector<int> const red { 1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36 };
    for (int n = 0; n <= 36; ++n) {
        SCOPED_TRACE(n);
        bool listed = std::find(red.begin(), red.end(), n) != red.end();
        EXPECT_EQ(is_red(n), listed);
        // Odd numbers are red from 1 to 10 and 19 to 28, even ones from 11 to 18 and 29 to 36.
        bool odd_part = (n >= 1 && n <= 10) || (n >= 19 && n <= 28);
        bool even_part = (n >= 11 && n <= 18) || (n >= 29 && n <= 36);
        EXPECT_EQ(is_red(n), (odd_part && n % 2 == 1) || (even_part && n % 2 == 0));
    }
}

TEST(Roulette, EveryBetCoversEighteenNumbersAndEachNumberOneBetOfEachPair)
{
    for (int bet = 0; bet < bet_count; ++bet) {
        int covered = 0;
        for (int n = 0; n <= 36; ++n)
            covered += covers(bet, n) ? 1 : 0;
        EXPECT_EQ(covered, 18) << "bet " << bet;
    }
    for (int n = 1; n <= 36; ++n) {
        SCOPED_TRACE(n);
        auto bets = covering(n);
        ASSERT_EQ(bets.size(), 3u);
        for (int bet = 0; bet < bet_count; ++bet)
            EXPECT_NE(covers(bet, n), covers(5 - bet, n)) << "the opposite of " << bet;
    }
}

TEST(Roulette, BetLabelsFollowTheBadgeOrder)
{
    EXPECT_EQ(bet_label(0), "1-18");
    EXPECT_EQ(bet_label(1), "EVEN");
    EXPECT_EQ(bet_label(2), "RED");
    EXPECT_EQ(bet_label(3), "BLACK");
    EXPECT_EQ(bet_label(4), "ODD");
    EXPECT_EQ(bet_label(5), "19-36");
    EXPECT_EQ(bet_label(-1), "");
    EXPECT_EQ(bet_label(6), "");
}
