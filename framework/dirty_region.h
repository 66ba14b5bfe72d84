// The set of client rectangles that wait for a repaint. Knows nothing of controls.
#pragma once

#include "framework/geometry.h"

#include <vector>

namespace fw {

// Keeps a short list of rectangles: a rectangle inside another is dropped,
// two are merged when their union covers no more than the two apart would
// cost, and past a few entries everything collapses into the bounds.
class DirtyRegion {
public:
    explicit DirtyRegion(Rect bounds)
        : m_bounds(bounds)
    {
    }

    void add(Rect const& rect);
    void clear() { m_rects.clear(); }
    bool empty() const { return m_rects.empty(); }
    std::vector<Rect> const& rects() const { return m_rects; }

private:
    static constexpr std::size_t max_rects = 16;

    Rect m_bounds;
    std::vector<Rect> m_rects;
};

}
