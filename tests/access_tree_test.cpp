// What assistive technology is told of the board: the tiles and Re-Calculate
// with their words, places and states, and what is said as the board shows it.
#include "advisor/access_names.h"
#include "framework/access/access_tree.h"
#include "tests/harness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fw::AccessNode;
using fw::AccessTree;
using fw::Rect;
using fw::TAccessRole;
using testing_support::BoardHarness;

AccessNode const* named(AccessTree const& tree, std::string const& name)
{
    for (auto const& node : tree.Nodes())
        if (node.name == name)
            return &node;
    return nullptr;
}

int count(AccessTree const& tree, TAccessRole role, bool available)
{
    int found = 0;
    for (auto const& node : tree.Nodes())
        found += node.role == role && node.available == available;
    return found;
}

// The board as the page starts it: named for listeners.
TMorvane_3& named(BoardHarness& h)
{
    advisor::name_for_listeners(h.board());
    return h.board();
}

struct Board {
    BoardHarness h;
    AccessTree tree;
    Board()
        : tree(named(h))
    {
        tree.Update();
    }
    // What the board says once the loop has run the next `ms`.
    std::string said_after(std::uint64_t ms)
    {
        h.advance(ms);
        tree.Update();
        return tree.TakeChanges().said;
    }
};

TEST(AccessTree, TellsEachTileAndReCalculateWithItsPlaceAndWhetherItTakesAClick)
{
    Board b;
    struct Case {
        char const* name;
        TAccessRole role;
        Rect bounds;
        bool available;
    } const cases[] = {
        { "17, black", TAccessRole::Cell, { 200, 120, 33, 25 }, true },
        { "0, green", TAccessRole::Cell, { 7, 120, 33, 25 }, true },
        { "1, red", TAccessRole::Cell, { 40, 152, 33, 25 }, true },
        { "36, red", TAccessRole::Cell, { 392, 88, 33, 25 }, true },
        { "Re-Calculate", TAccessRole::Button, { 336, 56, 92, 15 }, false }, // created disabled
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        AccessNode const* node = named(b.tree, c.name);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role, c.role);
        EXPECT_EQ(node->bounds, c.bounds);
        EXPECT_TRUE(node->shown);
        EXPECT_EQ(node->available, c.available);
    }
    EXPECT_EQ(count(b.tree, TAccessRole::Cell, true), 37);
    EXPECT_EQ(count(b.tree, TAccessRole::Status, false), 7) << "the number circle and six badges, none taking clicks";
}

// Enter and every reader's click come to TakeNode, which takes only what a
// click would reach now.
TEST(AccessTree, TakingANodeEntersItsNumberOnlyWhereTheBoardTakesAClick)
{
    Board b;
    auto index_of = [&b](std::string const& name) {
        auto const& nodes = b.tree.Nodes();
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].name == name)
                return i;
        return nodes.size();
    };
    EXPECT_FALSE(b.h.board().TakeNode(index_of("Re-Calculate"))) << "disabled";
    EXPECT_FALSE(b.h.board().TakeNode(b.tree.Nodes().size())) << "no such node";
    EXPECT_TRUE(b.h.board().TakeNode(index_of("17, black")));
    EXPECT_EQ(b.h.board().Current_Num->Tag, 17);
    EXPECT_FALSE(b.h.board().TakeNode(index_of("5, red"))) << "busy";
    EXPECT_FALSE(b.h.board().TakeNode(index_of("17, black"))) << "busy";
}

TEST(AccessTree, DuringARunNoTileTakesAClickAndTheCrossedOnesAreNotShown)
{
    Board b;
    b.h.click(*b.h.board().Num_17);
    EXPECT_TRUE(b.tree.Update());
    EXPECT_EQ(count(b.tree, TAccessRole::Cell, true), 0) << "busy";
    EXPECT_TRUE(named(b.tree, "17, black")->shown);
    EXPECT_FALSE(named(b.tree, "5, red")->shown) << "crossed out";

    b.h.run_until_idle();
    EXPECT_TRUE(b.tree.Update());
    EXPECT_EQ(count(b.tree, TAccessRole::Cell, true), 37) << "ready again";
    EXPECT_FALSE(b.tree.Update()) << "nothing changed since";
}

TEST(AccessTree, SaysTheNumberEnteredAndTheAdviceAsTheBoardShowsThemAndNothingElse)
{
    Board b; // the design text "2" in the number circle is not said
    EXPECT_EQ(b.tree.TakeChanges().said, "");
    EXPECT_EQ(b.said_after(20), "") << "the first status tick blanks the circle";

    // At second 1000000000 a new advice always draws BLACK.
    b.h.click(*b.h.board().Num_17);
    EXPECT_EQ(b.said_after(0), "") << "the circle shows 17 at the next status tick";
    EXPECT_EQ(b.said_after(20), "17");
    EXPECT_EQ(b.said_after(1000), "") << "the run says nothing, nor the miss it counted";
    b.h.run_until_idle();
    EXPECT_EQ(b.said_after(0), "Next: BLACK");

    // 17 again, a win: the circle does not change, the advice lights again.
    b.h.click(*b.h.board().Num_17);
    EXPECT_EQ(b.said_after(40), "");
    b.h.run_until_idle();
    EXPECT_EQ(b.said_after(0), "Next: BLACK");
}

}
