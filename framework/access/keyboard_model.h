// The keyboard's rules for a form: which control holds the focus, where Tab,
// the arrow keys, Home, End and typed numbers move it, and which keys take
// the focused control. Made from the access tree's nodes (their roles,
// names, places and states) and its grid; knows no platform and no board.
//
//   Tab, Shift+Tab   the next or previous Tab stop, round: the grid of cells
//                    is one stop, each enabled button another, in reading order
//   arrows           the next cell that way as the cells lie; at an edge, none
//   Home, End        the first or last cell of the row; with Ctrl, of the grid
//   digits           the cell whose number they type: a second digit within
//                    a second makes a two-digit number
//   Enter, Space     take the focused control, as a click at its middle would
#pragma once

#include "framework/access/access_tree.h"
#include "framework/keys.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fw {

class KeyboardModel {
public:
    // A second digit typed within this time makes a two-digit number.
    static constexpr std::uint64_t typing_ms = 1000;

    struct Outcome {
        bool handled = false; // the key means something here
        bool moved = false;   // the focus moved to another node
        bool take = false;    // the focused control is to take a click
    };

    // `nodes` and `grid` are the tree's, as last read. The queries change
    // nothing; Settle, Key and Focus do.

    // The node that holds the focus: the one last given it while it can
    // hold it, else the first Tab stop; none where nothing can hold it.
    std::optional<std::size_t> Focused(std::span<AccessNode const> nodes, AccessGrid const& grid) const;
    // Whether Tab stops at node `index`: the cell that holds the grid's stop,
    // or an enabled button.
    bool IsTabStop(std::span<AccessNode const> nodes, AccessGrid const& grid, std::size_t index) const;

    // After a read: a focus that its node can no longer hold goes to the
    // first Tab stop, and stays there.
    void Settle(std::span<AccessNode const> nodes, AccessGrid const& grid);
    Outcome Key(
        std::span<AccessNode const> nodes, AccessGrid const& grid, KeyStroke const& stroke, std::uint64_t now_ms);
    // Gives the focus to node `index` (a platform's own focus moved there):
    // false, and nothing moves, where that node cannot hold it.
    bool Focus(std::span<AccessNode const> nodes, AccessGrid const& grid, std::size_t index);

private:
    using Cell = AccessGrid::Cell;
    static bool Holds(AccessNode const& node);
    std::optional<std::size_t> GridStop(AccessGrid const& grid) const;
    std::vector<std::size_t> Stops(std::span<AccessNode const> nodes, AccessGrid const& grid) const;
    static std::optional<std::size_t> Across(AccessGrid const& grid, Cell const& from, int step);
    static std::optional<std::size_t> RowEnd(AccessGrid const& grid, Cell const& from, bool last);
    std::optional<std::size_t> Tabbed(
        std::span<AccessNode const> nodes, AccessGrid const& grid, std::size_t from, bool back) const;
    std::optional<std::size_t> Typed(
        std::span<AccessNode const> nodes, AccessGrid const& grid, int digit, std::uint64_t now_ms);

    std::optional<std::size_t> m_focused;
    std::optional<std::size_t> m_grid_stop; // the cell Tab comes back to in the grid
    std::string m_typed;
    std::optional<std::uint64_t> m_typed_at_ms;
};

}
