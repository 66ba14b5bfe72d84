// What assistive technology is told of a form: the controls that have an
// access role, with their words, places and states, and, in words, what the
// form has just shown. Read from the form after each turn of the loop; knows
// no platform and no board.
#pragma once

#include "framework/controls.h"
#include "framework/geometry.h"

#include <cstdint>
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

class AccessTree {
public:
    // `form` outlives the tree; its controls are all created.
    explicit AccessTree(TForm const& form);

    // Reads the form again. Returns true when a node differs from the last
    // read (the first read always does). A Status control newly shown, or
    // whose text changed while shown, makes its text the announcement; the
    // first read only notes what is shown.
    bool Update();

    // Cell, Button and Status controls, in creation order.
    std::vector<AccessNode> const& Nodes() const { return m_nodes; }
    // The control of node `index`.
    TControl const& Control(std::size_t index) const { return *m_controls[index]; }

    // What the last read found newly shown, in words ("" for nothing, or
    // once taken); two things shown between two reads are joined by ". ".
    std::string TakeAnnouncement();

private:
    void PlaceCells();

    TForm const& m_form;
    std::vector<TControl const*> m_controls;
    std::vector<AccessNode> m_nodes;
    AccessNode m_read;       // one node read, kept between reads: an unchanged turn allocates nothing
    std::vector<int> m_tops; // kept between reads, as m_read
    std::vector<int> m_lefts;
    std::string m_announcement;
    bool m_read_once = false;
};

}
