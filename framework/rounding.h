// Rounding to whole pixels without the maths library: the program links
// only libc and Xlib, and mapping libm for two functions would cost more
// resident memory than anything else it adds.
#pragma once

namespace fw {

// To the nearest integer, halves away from zero (as lround).
constexpr int round_to_int(double v) { return v >= 0 ? static_cast<int>(v + 0.5) : -static_cast<int>(-v + 0.5); }

constexpr int floor_to_int(double v)
{
    int i = static_cast<int>(v);
    return v < i ? i - 1 : i;
}

constexpr int ceil_to_int(double v)
{
    int i = static_cast<int>(v);
    return v > i ? i + 1 : i;
}

}
