/*
 * Keeps a readable snapshot of the form's controls that have an access role, one node per control
 * at a fixed index. Update reads the controls again, notes what differs from the snapshot and
 * rearranges the grid of cells; TakeChanges hands over the differences gathered so far and starts
 * a new record. AccessGrid finds cells by row and column or by node index, and DeviceRect scales
 * board coordinates to device pixels.
 */
#include "framework/access/access_tree.h"

#include "framework/form.h"
#include "framework/rounding.h"

#include <algorithm>
#include <tuple>

namespace fw {

namespace {

std::string const& caption_of(TControl const& control)
{
    // The function returns a reference, so the empty result must outlive the call.
    static std::string const none;
    if (auto const* label = dynamic_cast<TLabel const*>(&control))
        return label->Caption();
    if (auto const* button = dynamic_cast<TSpeedButton const*>(&control))
        return button->Caption();
    return none;
}

}

// The controls are chosen once, here: one created or given a role later is not picked up. The tree
// keeps plain pointers, so the form must outlive it.
AccessTree::AccessTree(TForm const& form)
    : m_form(form)
{
    for (auto const& control : form.Controls())
        if (control->AccessRole != TAccessRole::None)
            m_controls.push_back(control.get());
    m_nodes.resize(m_controls.size());
}

bool AccessTree::Update()
{
    bool ignoring = m_form.IgnoresInput && m_form.IgnoresInput();
    bool changed = !m_read_once;
    // Until the first take, each update drops the differences of the one before, so they do not
    // pile up.
    if (!m_taken)
        m_changes = {};
    // Must precede the loop, which looks up rows and columns in these edges.
    PlaceCells();
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        TControl const& control = *m_controls[i];
        // A scratch node reused between passes; it still holds old values, so every field is set
        // again.
        AccessNode& read = m_read;
        read.role = control.AccessRole;
        read.name = control.AccessName.empty() ? caption_of(control) : control.AccessName;
        read.bounds = control.BoundsRect();
        // Shown where the client area shows it: the form's hidden captions lie below it.
        read.shown = control.Visible() && !read.bounds.intersected(m_form.ClientRect()).empty();
        read.enabled = read.shown && control.Enabled();
        read.row = read.column = -1;
        if (read.role == TAccessRole::Cell) {
            // The position among the distinct tops is the row: with tops 88, 120 and 152, a cell
            // at 120 is in row 1.
            read.row
                = static_cast<int>(std::lower_bound(m_tops.begin(), m_tops.end(), read.bounds.top) - m_tops.begin());
            read.column = static_cast<int>(
                std::lower_bound(m_lefts.begin(), m_lefts.end(), read.bounds.left) - m_lefts.begin());
        }
        // A control whose middle is covered by another is not available, even if it is shown.
        read.available
            = read.shown && !ignoring && control.OnClick && m_form.ControlAt(read.bounds.middle()) == &control;

        AccessNode& node = m_nodes[i];
        // Status text is announced when it appears or changes, but not on the first read. The test
        // needs the old node, so it comes before the swap.
        if (read.role == TAccessRole::Status && m_read_once && read.shown && !read.name.empty()
            && (!node.shown || node.name != read.name)) {
            if (!m_changes.said.empty())
                m_changes.said += ". ";
            m_changes.said += read.name;
        }
        if (read != node) {
            changed = true;
            // After the swap the scratch node holds the former value, which Changed records.
            std::swap(node, read);
            if (m_read_once)
                Changed(i, read);
        }
    }
    if (changed)
        m_grid.Arrange(m_nodes);
    m_read_once = true;
    return changed;
}

// A node read anew: its value at the last take is kept, once.
void AccessTree::Changed(std::size_t index, AccessNode const& was)
{
    // A node that goes from A to B to C between takes keeps A as its former value, and stays
    // listed even if it returns to A.
    if (std::find(m_changes.changed.begin(), m_changes.changed.end(), index) != m_changes.changed.end())
        return;
    m_changes.changed.push_back(index);
    m_changes.was.push_back(was);
}

AccessChanges AccessTree::TakeChanges()
{
    AccessChanges taken = std::move(m_changes);
    taken.first = !m_taken;
    m_changes = {};
    m_taken = true;
    return taken;
}

Rect DeviceRect(Rect const& board, double scale)
{
    // Edges are scaled, not widths, so rectangles that touch still touch: at 1.25 a right edge of
    // 7 + 33 = 40 becomes 50, as does a left edge of 40.
    int const left = round_to_int(board.left * scale);
    int const top = round_to_int(board.top * scale);
    return { left, top, round_to_int((board.left + board.width) * scale) - left,
        round_to_int((board.top + board.height) * scale) - top };
}

void AccessGrid::Arrange(std::span<AccessNode const> nodes)
{
    m_cells.clear();
    m_bounds = {};
    m_rows = m_columns = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].role != TAccessRole::Cell)
            continue;
        m_cells.push_back({ i, nodes[i].row, nodes[i].column });
        m_bounds = m_bounds.united(nodes[i].bounds);
        m_rows = std::max(m_rows, nodes[i].row + 1);
        m_columns = std::max(m_columns, nodes[i].column + 1);
    }
    // Reading order; the node index settles ties, so CellAt returns the lowest node when two cells
    // share a place.
    std::sort(m_cells.begin(), m_cells.end(), [](Cell const& a, Cell const& b) {
        return std::tie(a.row, a.column, a.node) < std::tie(b.row, b.column, b.node);
    });
}

std::optional<std::size_t> AccessGrid::CellAt(int row, int column) const
{
    for (Cell const& cell : m_cells)
        if (cell.row == row && cell.column == column)
            return cell.node;
    return std::nullopt;
}

// The pointer is into m_cells and holds only until the next Arrange; it is null for a node that is
// not a cell.
AccessGrid::Cell const* AccessGrid::CellOf(std::size_t node) const
{
    auto found = std::find_if(m_cells.begin(), m_cells.end(), [node](Cell const& c) { return c.node == node; });
    return found == m_cells.end() ? nullptr : &*found;
}

// The distinct tops and left edges of the cells, in order.
void AccessTree::PlaceCells()
{
    m_tops.clear();
    m_lefts.clear();
    // Hidden cells count too, so hiding one does not renumber the rest.
    for (TControl const* control : m_controls) {
        if (control->AccessRole != TAccessRole::Cell)
            continue;
        m_tops.push_back(control->Top());
        m_lefts.push_back(control->Left());
    }
    for (std::vector<int>* edges : { &m_tops, &m_lefts }) {
        std::sort(edges->begin(), edges->end());
        edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
    }
}

}
