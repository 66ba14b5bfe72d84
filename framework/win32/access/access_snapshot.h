// What UI Automation is told of the board's window, as the loop last read
// it: the access tree's nodes, the focus, the scale. The loop keeps it after
// each turn; UI Automation reads it on threads of its own, so the form
// itself is never read off the loop.
//
// The elements, as UI Automation sees them: the window is the fragment
// root; its children are, in the controls' creation order, the grid of
// cells (where the first cell lies), and each button and status that is
// shown. The grid holds every cell, in reading order, shown or crossed.
#pragma once

#include "framework/access/access_tree.h"
#include "framework/geometry.h"

#include <windows.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fw::win32 {

// An element: the root, the grid, or access node n (from 0).
using ElementId = int;
constexpr ElementId root_element = -1;
constexpr ElementId grid_element = -2;
constexpr ElementId no_element = -3;

struct AccessSnapshot {
    std::vector<AccessNode> nodes;
    std::vector<std::string> ids; // each node's control's name
    AccessGrid grid;
    std::optional<std::size_t> focused;
    Rect client {}; // board pixels
    double scale = 1.0;

    // In the tree now.
    bool present(ElementId element) const;
    ElementId parent(ElementId element) const;
    // The first or last child, or the next or previous sibling (`step` 1 or -1).
    ElementId child(ElementId element, bool last) const;
    ElementId sibling(ElementId element, int step) const;
    // Board pixels; the grid's is the cells' union, the root's the client area.
    Rect bounds(ElementId element) const;
    // Device pixels from the client area's corner.
    Rect device_bounds(ElementId element) const;
    // The deepest element under a board pixel: the root where nothing else
    // is, no_element outside the client area.
    ElementId at(Point board) const;
    int rows() const { return grid.Rows(); }
    int columns() const { return grid.Columns(); }
    ElementId cell_at(int row, int column) const;

private:
    std::vector<ElementId> children(ElementId element) const;
};

// The snapshot and the window it tells of, shared by the loop and every
// element handed out, on any thread. Once the window has gone, nothing is
// read from it.
class SharedAccess {
public:
    explicit SharedAccess(HWND window) noexcept
        : m_window(window)
    {
    }

    // From the loop.
    void publish(AccessSnapshot& snapshot) noexcept;
    void window_gone() noexcept;

    // Runs `read` on the snapshot under the lock, or answers `gone` once the
    // window has gone.
    template<typename T, typename Read>
    T read(T gone, Read const& read) const
    {
        Shared lock(m_lock);
        return m_alive ? read(m_snapshot) : gone;
    }

    HWND window() const noexcept { return m_window; }
    bool alive() const noexcept;
    // The client area's corner on the screen, in physical pixels.
    POINT client_origin() const noexcept;
    // The window holds the keyboard focus (asked of its thread, so that it
    // answers right on any thread).
    bool window_focused() const noexcept;
    // Posts a request to the loop: false once the window has gone.
    bool post(UINT message, WPARAM what, LPARAM node) const noexcept;

private:
    struct Shared {
        explicit Shared(SRWLOCK& lock) noexcept
            : m_lock(lock)
        {
            AcquireSRWLockShared(&m_lock);
        }
        ~Shared() { ReleaseSRWLockShared(&m_lock); }
        Shared(Shared const&) = delete;
        Shared& operator=(Shared const&) = delete;
        SRWLOCK& m_lock;
    };

    HWND const m_window;
    mutable SRWLOCK m_lock = SRWLOCK_INIT;
    AccessSnapshot m_snapshot;
    bool m_alive = true;
};

}
