#include "framework/area_scaler.h"

#include <algorithm>
#include <cmath>

namespace fw {

AreaScaler::AreaScaler(int source_width, int source_height, int target_width, int target_height, double ratio)
    : m_ratio(ratio)
    , m_target_width(target_width)
    , m_target_height(target_height)
{
    m_columns = spans(source_width, target_width, ratio, m_weights);
    m_rows = spans(source_height, target_height, ratio, m_weights);
}

std::vector<AreaScaler::Span> AreaScaler::spans(int source_size, int target_size, double ratio,
    std::vector<std::uint16_t>& weights)
{
    std::vector<Span> out(static_cast<std::size_t>(std::max(target_size, 0)));
    for (int t = 0; t < target_size; ++t) {
        double from = t * ratio;
        double to = std::min((t + 1) * ratio, static_cast<double>(source_size));
        Span& span = out[static_cast<std::size_t>(t)];
        span.offset = static_cast<std::uint32_t>(weights.size());
        if (to <= from) {
            // Wholly past the source: repeat its last pixel.
            span.first = std::max(source_size - 1, 0);
            span.count = 1;
            weights.push_back(static_cast<std::uint16_t>(one));
            continue;
        }
        int first = static_cast<int>(std::floor(from));
        int last = std::min(static_cast<int>(std::ceil(to)), source_size) - 1;
        span.first = first;
        span.count = last - first + 1;
        double length = to - from;
        std::uint32_t given = 0;
        std::size_t heaviest = weights.size();
        for (int s = first; s <= last; ++s) {
            double covered = std::min(to, s + 1.0) - std::max(from, static_cast<double>(s));
            auto w = static_cast<std::uint32_t>(std::lround(covered / length * one));
            if (weights.size() == span.offset || w > weights[heaviest])
                heaviest = weights.size();
            weights.push_back(static_cast<std::uint16_t>(w));
            given += w;
        }
        // Rounding may leave the sum a step off: the heaviest weight takes it up.
        weights[heaviest] = static_cast<std::uint16_t>(weights[heaviest] + one - given);
    }
    return out;
}

Rect AreaScaler::target_rect(Rect const& source_rect) const
{
    if (source_rect.empty())
        return {};
    int left = static_cast<int>(std::floor(source_rect.left / m_ratio));
    int top = static_cast<int>(std::floor(source_rect.top / m_ratio));
    int right = static_cast<int>(std::ceil(source_rect.right() / m_ratio));
    int bottom = static_cast<int>(std::ceil(source_rect.bottom() / m_ratio));
    return Rect { left, top, right - left, bottom - top }.intersected({ 0, 0, m_target_width, m_target_height });
}

void AreaScaler::resample(Framebuffer const& source, Framebuffer& target, Rect const& rect) const
{
    Rect area = rect.intersected(target.bounds()).intersected({ 0, 0, m_target_width, m_target_height });
    if (area.empty())
        return;
    for (int y = area.top; y < area.bottom(); ++y) {
        Span const& row = m_rows[static_cast<std::size_t>(y)];
        std::uint32_t* out = target.row(y);
        for (int x = area.left; x < area.right(); ++x) {
            Span const& column = m_columns[static_cast<std::size_t>(x)];
            std::uint32_t r = 0, g = 0, b = 0;
            for (int j = 0; j < row.count; ++j) {
                std::uint32_t wy = m_weights[row.offset + static_cast<std::uint32_t>(j)];
                std::uint32_t const* in = source.row(row.first + j) + column.first;
                std::uint32_t rr = 0, gg = 0, bb = 0;
                for (int i = 0; i < column.count; ++i) {
                    std::uint32_t wx = m_weights[column.offset + static_cast<std::uint32_t>(i)];
                    std::uint32_t p = in[i];
                    rr += wx * ((p >> 16) & 0xFF);
                    gg += wx * ((p >> 8) & 0xFF);
                    bb += wx * (p & 0xFF);
                }
                r += wy * rr;
                g += wy * gg;
                b += wy * bb;
            }
            constexpr std::uint32_t half = one * one / 2;
            constexpr int shift = 24; // one * one == 1 << 24
            out[x] = (((r + half) >> shift) << 16) | (((g + half) >> shift) << 8) | ((b + half) >> shift);
        }
    }
}

}
