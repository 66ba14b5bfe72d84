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
    // A click at its middle would reach it and run its handler, and the
    // form takes input now.
    bool available = false;

    bool operator==(AccessNode const&) const = default;
};

class AccessTree {
public:
    // `form` outlives the tree; its controls are all created.
    explicit AccessTree(TForm const& form);

    // Reads the form again. Returns true when a node differs from the last
    // read (the first read always does). A Status control newly shown, or
    // whose text changed while shown, adds its text to the announcement; the
    // first read only notes what is shown.
    bool Update();

    // Cell, Button and Status controls, in creation order.
    std::vector<AccessNode> const& Nodes() const { return m_nodes; }

    // What the form showed since the last call, in words ("" for nothing);
    // two things shown in one turn are joined by ". ".
    std::string TakeAnnouncement();

private:
    TForm const& m_form;
    std::vector<TControl const*> m_controls;
    std::vector<AccessNode> m_nodes;
    AccessNode m_read; // one node read, kept between reads: an unchanged turn allocates nothing
    std::string m_announcement;
    bool m_read_once = false;
};

}
