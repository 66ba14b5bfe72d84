#include "framework/dirty_region.h"

#include <algorithm>

namespace fw {

void DirtyRegion::add(Rect const& rect)
{
    Rect incoming = rect.intersected(m_bounds);
    if (incoming.empty())
        return;

    // Merging can make a rectangle that swallows or should merge with others,
    // so repeat until the incoming rectangle settles.
    bool changed = true;
    while (changed) {
        changed = false;
        for (auto it = m_rects.begin(); it != m_rects.end(); ++it) {
            if (it->contains(incoming))
                return;
            Rect united = it->united(incoming);
            if (incoming.contains(*it) || united.area() <= it->area() + incoming.area()) {
                incoming = united;
                m_rects.erase(it);
                changed = true;
                break;
            }
        }
    }
    m_rects.push_back(incoming);
    if (m_rects.size() > max_rects)
        m_rects.assign(1, m_bounds);
}

}
