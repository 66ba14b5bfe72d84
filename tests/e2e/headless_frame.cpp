/*
 * Flattens the headless board's screen into a pixel list and counts mismatches between two such
 * lists, 0 meaning identical.
 */
#include "headless_frame.h"

namespace e2e {

std::vector<Rgb> headless_frame(testing_support::BoardHarness& h)
{
    auto const& screen = h.backend().screen();
    std::vector<Rgb> pixels;
    // Row by row, so (x, y) lands at y * width + x; the other list must share this order.
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            auto p = screen.pixel(x, y);
            pixels.push_back({ p.r, p.g, p.b });
        }
    return pixels;
}

int differing(std::vector<Rgb> const& a, std::vector<Rgb> const& b)
{
    // Keeps b[i] below in range; two empty lists pass and give 0.
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        count += a[i] == b[i] ? 0 : 1;
    return count;
}

}
