#include "framework/access/keyboard_model.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace fw {

namespace {

// The number a cell's words begin with ("17, black": "17"); "" for none.
std::string_view leading_number(std::string const& name)
{
    std::size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9')
        ++digits;
    return std::string_view(name).substr(0, digits);
}

}

// A cell holds the focus also while the board hides it: the focus does not
// jump away under the user's hands, and a click there is the board's to ignore.
bool KeyboardModel::Holds(AccessNode const& node)
{
    return node.role == TAccessRole::Cell || (node.role == TAccessRole::Button && node.enabled);
}

std::optional<std::size_t> KeyboardModel::GridStop(AccessGrid const& grid) const
{
    if (m_grid_stop && grid.CellOf(*m_grid_stop))
        return m_grid_stop;
    if (grid.Cells().empty())
        return std::nullopt;
    return grid.Cells().front().node;
}

std::optional<std::size_t> KeyboardModel::Focused(std::span<AccessNode const> nodes, AccessGrid const& grid) const
{
    if (m_focused && *m_focused < nodes.size() && Holds(nodes[*m_focused]))
        return m_focused;
    // The first Tab stop, as a window that opens gives its first control the focus.
    auto stops = Stops(nodes, grid);
    if (stops.empty())
        return std::nullopt;
    return stops.front();
}

void KeyboardModel::Settle(std::span<AccessNode const> nodes, AccessGrid const& grid)
{
    m_focused = Focused(nodes, grid);
    m_grid_stop = GridStop(grid);
}

bool KeyboardModel::IsTabStop(std::span<AccessNode const> nodes, AccessGrid const& grid, std::size_t index) const
{
    if (index >= nodes.size())
        return false;
    AccessNode const& node = nodes[index];
    if (node.role == TAccessRole::Cell)
        return GridStop(grid) == index;
    return node.role == TAccessRole::Button && node.enabled;
}

// Across: the nearest cell that way in the same row, else the nearest in
// the nearest row that has one (from the zero's column into the rows beside
// it). Ties go to the first in reading order.
std::optional<std::size_t> KeyboardModel::Across(AccessGrid const& grid, Cell const& from, int step)
{
    auto distance = [&from](Cell const& c) {
        return std::tuple(c.row != from.row, std::abs(c.column - from.column), std::abs(c.row - from.row));
    };
    Cell const* best = nullptr;
    for (Cell const& c : grid.Cells())
        if ((c.column - from.column) * step > 0 && (!best || distance(c) < distance(*best)))
            best = &c;
    if (!best)
        return std::nullopt;
    return best->node;
}

std::optional<std::size_t> KeyboardModel::RowEnd(AccessGrid const& grid, Cell const& from, bool last)
{
    std::optional<std::size_t> end;
    for (Cell const& c : grid.Cells())
        if (c.row == from.row && (last || !end))
            end = c.node;
    return end;
}

// The Tab stops in reading order; the grid stands where its first cell lies.
std::vector<std::size_t> KeyboardModel::Stops(std::span<AccessNode const> nodes, AccessGrid const& grid) const
{
    std::vector<std::size_t> stops;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (IsTabStop(nodes, grid, i))
            stops.push_back(i);
    auto place = [&](std::size_t i) {
        Rect const& at = nodes[nodes[i].role == TAccessRole::Cell ? grid.Cells().front().node : i].bounds;
        return std::tuple(at.top, at.left, i);
    };
    std::sort(stops.begin(), stops.end(), [&](std::size_t a, std::size_t b) { return place(a) < place(b); });
    return stops;
}

std::optional<std::size_t> KeyboardModel::Tabbed(
    std::span<AccessNode const> nodes, AccessGrid const& grid, std::size_t from, bool back) const
{
    auto stops = Stops(nodes, grid);
    if (stops.empty())
        return std::nullopt;
    std::size_t stop = nodes[from].role == TAccessRole::Cell ? GridStop(grid).value_or(from) : from;
    auto at = std::find(stops.begin(), stops.end(), stop);
    if (at == stops.end())
        return stops.front();
    std::size_t index = static_cast<std::size_t>(at - stops.begin());
    index = back ? (index + stops.size() - 1) % stops.size() : (index + 1) % stops.size();
    return stops[index];
}

// One or two digits name a number. A second digit within typing_ms joins the
// first; where the two name no cell, nothing moves and typing starts afresh.
std::optional<std::size_t> KeyboardModel::Typed(
    std::span<AccessNode const> nodes, AccessGrid const& grid, int digit, std::uint64_t now_ms)
{
    bool joins = m_typed.size() == 1 && m_typed_at_ms && now_ms - *m_typed_at_ms < typing_ms;
    std::string number = joins ? m_typed : std::string();
    number += static_cast<char>('0' + digit);
    m_typed_at_ms = now_ms;
    for (Cell const& c : grid.Cells())
        if (leading_number(nodes[c.node].name) == number) {
            m_typed = number;
            return c.node;
        }
    m_typed.clear();
    return std::nullopt;
}

KeyboardModel::Outcome KeyboardModel::Key(
    std::span<AccessNode const> nodes, AccessGrid const& grid, KeyStroke const& stroke, std::uint64_t now_ms)
{
    Settle(nodes, grid);
    Outcome outcome;
    if (!m_focused)
        return outcome;
    std::size_t const from = *m_focused;
    Cell const* cell = grid.CellOf(from);
    std::optional<std::size_t> to;
    outcome.handled = true;
    switch (stroke.key) {
    case TKey::None: outcome.handled = false; break;
    case TKey::Enter:
    case TKey::Space:
        // Held down, a key takes the control once.
        outcome.take = !stroke.repeat;
        break;
    case TKey::Tab: to = Tabbed(nodes, grid, from, stroke.shift); break;
    case TKey::Digit:
        if (stroke.digit < 0 || stroke.digit > 9 || stroke.ctrl)
            outcome.handled = false;
        else
            to = Typed(nodes, grid, stroke.digit, now_ms);
        break;
    case TKey::Left:
    case TKey::Right:
        if (cell)
            to = Across(grid, *cell, stroke.key == TKey::Right ? 1 : -1);
        break;
    case TKey::Up:
    case TKey::Down:
        if (cell) // the cell of the same column in the next row
            to = grid.CellAt(cell->row + (stroke.key == TKey::Down ? 1 : -1), cell->column);
        break;
    case TKey::Home:
    case TKey::End: {
        bool last = stroke.key == TKey::End;
        if (stroke.ctrl && !grid.Cells().empty())
            to = last ? grid.Cells().back().node : grid.Cells().front().node;
        else if (cell)
            to = RowEnd(grid, *cell, last);
        break;
    }
    }
    if (to && *to != from) {
        m_focused = to;
        if (grid.CellOf(*to))
            m_grid_stop = to;
        outcome.moved = true;
    }
    return outcome;
}

bool KeyboardModel::Focus(std::span<AccessNode const> nodes, AccessGrid const& grid, std::size_t index)
{
    Settle(nodes, grid);
    if (index >= nodes.size() || !Holds(nodes[index]))
        return false;
    m_focused = index;
    if (grid.CellOf(index))
        m_grid_stop = index;
    return true;
}

}
