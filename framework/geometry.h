// Points and rectangles in client-area pixels. Knows nothing of controls or backends.
#pragma once

#include <algorithm>

namespace fw {

// Integer geometry in which a rectangle with a zero or negative width or height counts as empty,
// wherever its corner lies. Clipping and merging both keep to that rule, so their results can be
// chained without testing for emptiness in between.
struct Point {
    int x = 0;
    int y = 0;
};

// Half-open: covers columns left..left+width-1 and rows top..top+height-1.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool empty() const { return width <= 0 || height <= 0; }
    long long area() const { return empty() ? 0 : static_cast<long long>(width) * height; }
    Point middle() const { return { left + width / 2, top + height / 2 }; }

    bool contains(Point p) const { return p.x >= left && p.x < right() && p.y >= top && p.y < bottom(); }
    // An empty `r` is inside every rectangle, even an empty one.
    bool contains(Rect const& r) const
    {
        return r.empty() || (r.left >= left && r.top >= top && r.right() <= right() && r.bottom() <= bottom());
    }

    Rect intersected(Rect const& r) const
    {
        int l = std::max(left, r.left);
        int t = std::max(top, r.top);
        int rr = std::min(right(), r.right());
        int b = std::min(bottom(), r.bottom());
        // Rectangles that merely touch share no pixel: columns 0..9 and 10..19 give l = 10 and rr
        // = 10, hence the all-zero rectangle.
        if (rr <= l || b <= t)
            return {};
        return { l, t, rr - l, b - t };
    }

    Rect united(Rect const& r) const
    {
        // An empty side is skipped, or its corner would stretch the result.
        if (empty())
            return r;
        if (r.empty())
            return *this;
        int l = std::min(left, r.left);
        int t = std::min(top, r.top);
        return { l, t, std::max(right(), r.right()) - l, std::max(bottom(), r.bottom()) - t };
    }

    bool operator==(Rect const&) const = default;
};

}
