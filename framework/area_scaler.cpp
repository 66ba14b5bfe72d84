#include "framework/area_scaler.h"

#include "framework/rounding.h"

#include <algorithm>
#include <cmath>

namespace fw {

AreaScaler::AreaScaler(int source_width, int source_height, int target_width, int target_height, double ratio)
    : m_ratio(std::clamp(ratio, 0.25, 2.0))
    , m_target_width(target_width)
    , m_target_height(target_height)
{
    m_columns = taps(source_width, target_width, m_ratio);
    m_rows = taps(source_height, target_height, m_ratio);
}

std::vector<AreaScaler::Taps> AreaScaler::taps(int source_size, int target_size, double ratio)
{
    std::vector<Taps> out(static_cast<std::size_t>(std::max(target_size, 0)));
    int const last_source = std::max(source_size - 1, 0);
    for (int t = 0; t < target_size; ++t) {
        Taps& taps = out[static_cast<std::size_t>(t)];
        double from = t * ratio;
        double to = std::min((t + 1) * ratio, static_cast<double>(source_size));
        if (to <= from) {
            // Wholly past the source: its last pixel.
            taps.index[0] = taps.index[1] = taps.index[2] = last_source;
            taps.weight[0] = one;
            continue;
        }
        int first = floor_to_int(from);
        int count = std::min(std::min(ceil_to_int(to), source_size) - first, 3);
        taps.count = std::max(count, 1);
        double length = to - from;
        std::uint32_t given = 0;
        int heaviest = 0;
        for (int i = 0; i < 3; ++i) {
            if (i >= count) {
                taps.index[i] = first + count - 1;
                continue;
            }
            int s = first + i;
            double covered = std::min(to, s + 1.0) - std::max(from, static_cast<double>(s));
            taps.index[i] = s;
            taps.weight[i] = static_cast<std::uint32_t>(round_to_int(covered / length * one));
            given += taps.weight[i];
            if (taps.weight[i] > taps.weight[heaviest])
                heaviest = i;
        }
        // Rounding may leave the sum a step off: the heaviest weight takes it up.
        taps.weight[heaviest] = taps.weight[heaviest] + one - given;
    }
    return out;
}

Rect AreaScaler::target_rect(Rect const& source_rect) const
{
    if (source_rect.empty())
        return {};
    // Rounds outward so that partly covered target pixels are included: at ratio 1.5, source
    // column 2 runs from 1.33 to 2 and yields target column 1.
    int left = floor_to_int(source_rect.left / m_ratio);
    int top = floor_to_int(source_rect.top / m_ratio);
    int right = ceil_to_int(source_rect.right() / m_ratio);
    int bottom = ceil_to_int(source_rect.bottom() / m_ratio);
    return Rect { left, top, right - left, bottom - top }.intersected({ 0, 0, m_target_width, m_target_height });
}

void AreaScaler::resample(Framebuffer const& source, Framebuffer& target, Rect const& rect) const
{
    Rect area = rect.intersected(target.bounds()).intersected({ 0, 0, m_target_width, m_target_height });
    if (area.empty())
        return;
    // Red and blue go together in the two 32-bit halves of one 64-bit sum,
    // green alone: two multiplies a tap instead of three, with the same
    // sums. A half never carries into the other: a column's sum is at most
    // 255 x one (20 bits), a pixel's at most 255 x one x one plus the half
    // added for rounding, under 2^32.
    auto spread = [](std::uint32_t p) { return (std::uint64_t { p } & 0xFF0000u) << 16 | (p & 0xFFu); };
    for (int y = area.top; y < area.bottom(); ++y) {
        Taps const& row = m_rows[static_cast<std::size_t>(y)];
        std::uint32_t const* in[3] = { source.row(row.index[0]), source.row(row.index[1]), source.row(row.index[2]) };
        std::uint32_t* out = target.row(y);
        for (int x = area.left; x < area.right(); ++x) {
            Taps const& column = m_columns[static_cast<std::size_t>(x)];
            std::uint64_t rb = 0;
            std::uint32_t g = 0;
            // The padding's taps weigh nothing: at the scales of a phone
            // most pixels take four taps, not nine.
            for (int j = 0; j < row.count; ++j) {
                std::uint64_t column_rb = 0;
                std::uint32_t column_g = 0;
                for (int i = 0; i < column.count; ++i) {
                    std::uint32_t p = in[j][column.index[i]];
                    std::uint32_t w = column.weight[i];
                    column_rb += w * spread(p);
                    column_g += w * ((p >> 8) & 0xFF);
                }
                rb += row.weight[j] * column_rb;
                g += row.weight[j] * column_g;
            }
            constexpr std::uint32_t half = one * one / 2;
            constexpr int shift = 24; // one * one == 1 << 24
            rb += std::uint64_t { half } << 32 | half;
            g += half;
            std::uint32_t r = static_cast<std::uint32_t>(rb >> (32 + shift));
            std::uint32_t b = static_cast<std::uint32_t>(rb >> shift) & 0xFFu;
            out[x] = (r << 16) | ((g >> shift) << 8) | b;
        }
    }
}

}
