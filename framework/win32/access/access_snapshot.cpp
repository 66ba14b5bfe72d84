/*
 * Works out the tree from the flat list of nodes when asked: no links are stored, so parents,
 * children and siblings come from the roles, the shown flags and the grid. parent and children
 * must agree, since sibling goes up by the one and then searches the other's list. SharedAccess
 * keeps the snapshot and the alive flag under one reader/writer lock, which the loop takes
 * exclusively for a swap or a flag, and readers share.
 */
#include "framework/win32/access/access_snapshot.h"

#include <algorithm>

namespace fw::win32 {

namespace {

bool is_cell(AccessNode const& node) { return node.role == TAccessRole::Cell; }

}

bool AccessSnapshot::present(ElementId element) const
{
    if (element == root_element)
        return true;
    if (element == grid_element)
        return std::ranges::any_of(nodes, is_cell);
    // An element handed out keeps its id while snapshots change, so an id past the end of a
    // shorter list ends here, as no_element does.
    if (element < 0 || static_cast<std::size_t>(element) >= nodes.size())
        return false;
    AccessNode const& node = nodes[static_cast<std::size_t>(element)];
    // A crossed tile is still there, crossed, and still said; a hidden
    // button or badge is not.
    return is_cell(node) || node.shown;
}

ElementId AccessSnapshot::parent(ElementId element) const
{
    if (!present(element) || element == root_element)
        return no_element;
    if (element == grid_element)
        return root_element;
    return is_cell(nodes[static_cast<std::size_t>(element)]) ? grid_element : root_element;
}

// With a button, two cells and a shown status as nodes 0 to 3, the root's children are 0,
// grid_element and 3. A node has none.
std::vector<ElementId> AccessSnapshot::children(ElementId element) const
{
    std::vector<ElementId> found;
    if (element == root_element) {
        bool grid_placed = false;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            // Tested before `shown`, so that a crossed first cell still places the grid, as
            // present says.
            if (is_cell(nodes[i])) {
                if (!grid_placed)
                    found.push_back(grid_element);
                grid_placed = true;
            } else if (nodes[i].shown) {
                found.push_back(static_cast<ElementId>(i));
            }
        }
    } else if (element == grid_element) {
        for (AccessGrid::Cell const& cell : grid.Cells())
            found.push_back(static_cast<ElementId>(cell.node));
    }
    return found;
}

ElementId AccessSnapshot::child(ElementId element, bool last) const
{
    if (!present(element))
        return no_element;
    std::vector<ElementId> const list = children(element);
    if (list.empty())
        return no_element;
    return last ? list.back() : list.front();
}

ElementId AccessSnapshot::sibling(ElementId element, int step) const
{
    ElementId const up = parent(element);
    if (up == no_element)
        return no_element;
    std::vector<ElementId> const list = children(up);
    auto const here = std::ranges::find(list, element);
    if (here == list.end())
        return no_element;
    // Signed, so that a step back from the first child gives -1 and is caught below.
    auto const index = (here - list.begin()) + step;
    if (index < 0 || index >= static_cast<std::ptrdiff_t>(list.size()))
        return no_element;
    return list[static_cast<std::size_t>(index)];
}

Rect AccessSnapshot::bounds(ElementId element) const
{
    if (element == root_element)
        return client;
    if (element == grid_element)
        return grid.Bounds();
    if (!present(element))
        return {};
    return nodes[static_cast<std::size_t>(element)].bounds;
}

Rect AccessSnapshot::device_bounds(ElementId element) const { return DeviceRect(bounds(element), scale); }

// Never answers the grid: a point in a gap between tiles gives the root.
ElementId AccessSnapshot::at(Point board) const
{
    if (!client.contains(board))
        return no_element;
    // Later controls lie above earlier ones.
    for (std::size_t i = nodes.size(); i-- > 0;)
        if (present(static_cast<ElementId>(i)) && nodes[i].bounds.contains(board))
            return static_cast<ElementId>(i);
    return root_element;
}

ElementId AccessSnapshot::cell_at(int row, int column) const
{
    auto cell = grid.CellAt(row, column);
    return cell ? static_cast<ElementId>(*cell) : no_element;
}

// The caller gets the former snapshot back in its own, so the old strings and vectors are not
// freed under the lock.
void SharedAccess::publish(AccessSnapshot& snapshot) noexcept
{
    AcquireSRWLockExclusive(&m_lock);
    std::swap(m_snapshot, snapshot);
    ReleaseSRWLockExclusive(&m_lock);
}

// Waits for the readers inside `read` to finish; later ones find the flag down.
void SharedAccess::window_gone() noexcept
{
    AcquireSRWLockExclusive(&m_lock);
    m_alive = false;
    ReleaseSRWLockExclusive(&m_lock);
}

// Can be out of date once it returns; `read` tests the flag under the lock it reads by.
bool SharedAccess::alive() const noexcept
{
    AcquireSRWLockShared(&m_lock);
    bool const alive = m_alive;
    ReleaseSRWLockShared(&m_lock);
    return alive;
}

POINT SharedAccess::client_origin() const noexcept
{
    POINT origin { 0, 0 };
    ClientToScreen(m_window, &origin);
    return origin;
}

bool SharedAccess::window_focused() const noexcept
{
    GUITHREADINFO info {};
    info.cbSize = sizeof(info);
    DWORD const thread = GetWindowThreadProcessId(m_window, nullptr);
    // Thread 0 must not reach GetGUIThreadInfo, which would take it as the foreground thread.
    return thread && GetGUIThreadInfo(thread, &info) && info.hwndFocus == m_window;
}

bool SharedAccess::post(UINT message, WPARAM what, LPARAM node) const noexcept
{
    // PostMessageW can still fail on its own, as with a full queue, and that too gives false.
    return alive() && PostMessageW(m_window, message, what, node);
}

}
