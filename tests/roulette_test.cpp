// The game's rules as the program has them, checked against the reference
// model in tests/model, which was written from the rules alone.
#include "advisor/roulette.h"
#include "tests/model/reference_board.h"

#include <gtest/gtest.h>

#include <vector>

using namespace advisor;

namespace {

// Returns the accepted bets in ascending order, so a result compares directly with a literal list.
// The range runs past 0 to 5 on both sides, so a bet number wrongly accepted there shows up as an
// extra entry.
std::vector<int> covering(int number)
{
    std::vector<int> bets;
    for (int bet = -2; bet <= 7; ++bet)
        if (covers(bet, number))
            bets.push_back(bet);
    return bets;
}

}

// The numbers where a range ends or the colours change their parity.
TEST(Roulette, NumbersAtTheRangeAndColourEdgesAreCoveredByTheirThreeBets)
{
    // Each list is sorted as covering() builds it. 10 is low (0), even (1) and black (3); 11 is
    // still low and black but odd (4).
    struct Case {
        int number;
        std::vector<int> bets;
    } const cases[] = {
        { 1, { 0, 2, 4 } },
        { 2, { 0, 1, 3 } },
        { 10, { 0, 1, 3 } },
        { 11, { 0, 3, 4 } },
        { 12, { 0, 1, 2 } },
        { 18, { 0, 1, 2 } },
        { 19, { 2, 4, 5 } },
        { 28, { 1, 3, 5 } },
        { 29, { 3, 4, 5 } },
        { 30, { 1, 2, 5 } },
        { 36, { 1, 2, 5 } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(covering(c.number), c.bets);
    }
}

TEST(Roulette, NothingCoversZeroOrNumbersOffTheWheelAndNoBetCoversNothing)
{
    // 0, 100 and -36 are even, so parity alone would let bet 1 take them; the number's range has
    // to count too.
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

TEST(Roulette, RedSetIsTheReferenceModelsAndFollowsTheParityRule)
{
    for (int n = -1; n <= 37; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(is_red(n), model::is_red(n));
        // Odd numbers are red from 1 to 10 and 19 to 28, even ones from 11 to 18 and 29 to 36.
        bool odd_part = (n >= 1 && n <= 10) || (n >= 19 && n <= 28);
        // 12 is in this part and even, so red; 11 is in it but odd, so not. -1, 0 and 37 are in
        // neither part.
        bool even_part = (n >= 11 && n <= 18) || (n >= 29 && n <= 36);
        EXPECT_EQ(is_red(n), (odd_part && n % 2 == 1) || (even_part && n % 2 == 0));
    }
}

TEST(Roulette, EveryBetCoversWhatTheReferenceModelSays)
{
    for (int bet = -5; bet <= 10; ++bet)
        for (int number = -40; number <= 100; ++number) {
            SCOPED_TRACE(testing::Message() << "bet " << bet << " number " << number);
            EXPECT_EQ(covers(bet, number), model::covers(bet, number));
        }
}

TEST(Roulette, EveryBetCoversEighteenNumbersAndEachNumberOneBetOfEachPair)
{
    for (int bet = 0; bet < bet_count; ++bet) {
        int covered = 0;
        // Starting at 0 makes a bet that also took zero count 19.
        for (int n = 0; n <= 36; ++n)
            covered += covers(bet, n) ? 1 : 0;
        EXPECT_EQ(covered, 18) << "bet " << bet;
    }
    // Zero is left out because no bet covers it, so EXPECT_NE would fail on two false answers.
    // Opposite bets add up to 5: 17 has 0, 3 and 4, and their opposites 5, 2 and 1 must refuse it.
    for (int n = 1; n <= 36; ++n) {
        SCOPED_TRACE(n);
        auto bets = covering(n);
        ASSERT_EQ(bets.size(), 3u);
        for (int bet = 0; bet < bet_count; ++bet)
            EXPECT_NE(covers(bet, n), covers(5 - bet, n)) << "the opposite of " << bet;
    }
}
