// Resamples a framebuffer to another size with an area (box) filter: each
// target pixel is the mean of the source area it covers, weighted by how
// much of each source pixel lies inside it. Works both ways, reducing and
// enlarging. The weights are worked out once per pair of sizes, so a frame
// costs only the pixels it touches.
#pragma once

#include "framework/framebuffer.h"

#include <cstdint>
#include <vector>

namespace fw {

class AreaScaler {
public:
    AreaScaler() = default;
    // Source pixels per target pixel: `ratio` along both axes, from 0.25 to 2;
    // source pixel columns and rows beyond the source's size count for nothing.
    AreaScaler(int source_width, int source_height, int target_width, int target_height, double ratio);

    // Fills `rect` of `target` (in target pixels) from `source`.
    void resample(Framebuffer const& source, Framebuffer& target, Rect const& rect) const;

    // The target pixels whose areas meet the source rectangle `rect`.
    Rect target_rect(Rect const& source_rect) const;

private:
    // The source pixels of one target column or row and their weights,
    // which sum to `one`. A target pixel never covers more than three
    // source pixels along an axis (ratios from 0.25 to 2); `count` of them
    // are used, and the rest padded with the last one at weight 0.
    struct Taps {
        int index[3] = { 0, 0, 0 };
        std::uint32_t weight[3] = { 0, 0, 0 };
        int count = 1;
    };
    static constexpr std::uint32_t one = 1u << 12;
    static std::vector<Taps> taps(int source_size, int target_size, double ratio);

    double m_ratio = 1.0;
    int m_target_width = 0;
    int m_target_height = 0;
    std::vector<Taps> m_columns;
    std::vector<Taps> m_rows;
};

}
