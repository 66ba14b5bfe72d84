// What assistive technology is told of a form: the controls that have an
// access role, with their words, places and states, the grid their cells
// lie in, and, in words, what the form has just shown. One tree per form,
// read from it after each turn; each platform's adapter takes the record of
// what changed. Knows no platform and no board.
#pragma once

#include "framework/controls.h"
#include "framework/geometry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fw {

class TForm;

struct AccessNode {
    TAccessRole role = TAccessRole::None;
    std::string name;
    Rect bounds {}; // board pixels
    bool shown = false;
    // Shown and enabled: a control the keyboard may hold.
    bool enabled = false;
    // A click at its middle would reach it and run its handler, and the
    // form takes input now.
    bool available = false;
    // A Cell's row and column in the grid, as the cells lie: rows by their
    // tops, columns by their left edges, from 0. -1 for other roles.
    int row = -1;
    int column = -1;

    bool operator==(AccessNode const&) const = default;
};

// The grid the cells lie in, worked out once for each read that changes
// them: the cells in reading order (by row, then column), the grid's size,
// and the cell at a place. Keys, readers and the page only look it up.
class AccessGrid {
public:
    AccessGrid() = default;
    explicit AccessGrid(std::span<AccessNode const> nodes) { Arrange(nodes); }
    // Kept between reads: an unchanged arrangement allocates nothing.
    void Arrange(std::span<AccessNode const> nodes);

    struct Cell {
        std::size_t node;
        int row;
        int column;
    };
    std::vector<Cell> const& Cells() const { return m_cells; }
    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }
    Rect Bounds() const { return m_bounds; } // the cells' union
    // The node of the cell at a place, or of a cell node: its place.
    std::optional<std::size_t> CellAt(int row, int column) const;
    Cell const* CellOf(std::size_t node) const;

private:
    std::vector<Cell> m_cells; // in reading order
    Rect m_bounds {};
    int m_rows = 0;
    int m_columns = 0;
};

// A board rectangle in device pixels at `scale`, its edges where the form
// puts them (TForm::DeviceSize).
Rect DeviceRect(Rect const& board, double scale);

// What changed between two takes (AccessTree::TakeChanges).
struct AccessChanges {
    bool first = false;               // the first take: every node is new
    std::vector<std::size_t> changed; // the nodes that differ, each once
    std::vector<AccessNode> was;      // their values at the take before
    // The node that holds the keyboard focus, at the take before and now
    // (filled by the form, whose keyboard holds it).
    std::optional<std::size_t> focus_before;
    std::optional<std::size_t> focus_after;
    // What was newly shown, in words; two things are joined by ". ".
    std::string said;
};

class AccessTree {
public:
    // `form` outlives the tree; its controls are all created.
    explicit AccessTree(TForm const& form);

    // Reads the form again. Returns true when a node differs from the last
    // read (the first read always does). A Status control newly shown, or
    // whose text changed while shown, is said; the first read only notes
    // what is shown.
    bool Update();
    // What changed since the last take. Until the first take nothing is
    // kept between reads.
    AccessChanges TakeChanges();

    // Cell, Button and Status controls, in creation order.
    std::vector<AccessNode> const& Nodes() const { return m_nodes; }
    // The control of node `index`.
    TControl const& Control(std::size_t index) const { return *m_controls[index]; }

    // The grid as the last read found it.
    AccessGrid const& Grid() const { return m_grid; }

private:
    void PlaceCells();
    void Changed(std::size_t index, AccessNode const& was);

    TForm const& m_form;
    std::vector<TControl const*> m_controls;
    std::vector<AccessNode> m_nodes;
    AccessNode m_read;       // one node read, kept between reads: an unchanged turn allocates nothing
    std::vector<int> m_tops; // kept between reads, as m_read
    std::vector<int> m_lefts;
    AccessGrid m_grid;
    AccessChanges m_changes;
    bool m_read_once = false;
    bool m_taken = false;
};

}
