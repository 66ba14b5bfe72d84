// The footer strip: a raised, speckled bar with semicircular ends, set with
// six label wells and the number circle, each black inside with a thin rim.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "pictures.h"
#include "prng.h"

namespace picture_gen {

namespace {

constexpr int strip_width = 500;
constexpr int strip_height = 40;

// The bar, as a capsule with edges at x 3..438 and y 2..39 (columns 3..437,
// rows 2..38).
constexpr double bar_left = 3.0, bar_right = 438.0, bar_top = 2.0, bar_bottom = 39.0;
constexpr double bar_radius = (bar_bottom - bar_top) / 2.0;
constexpr double bar_mid_y = (bar_top + bar_bottom) / 2.0;

// Distance from (x, y) into the bar, negative outside; and which way the
// nearest edge faces, -1 up to +1 down.
struct EdgeProbe {
    double depth;
    double facing;
};

EdgeProbe bar_probe(double x, double y)
{
    double const cx = std::clamp(x, bar_left + bar_radius, bar_right - bar_radius);
    double const dx = x - cx, dy = y - bar_mid_y;
    double const dist = std::hypot(dx, dy);
    return { bar_radius - dist, dist > 0.0 ? dy / dist : 0.0 };
}

double smoothstep(double e0, double e1, double v)
{
    double const t = std::clamp((v - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// The bevel of the bar's edge: a light line along the top, three thin lines
// along the bottom, the lightest innermost. Returns the face level where
// the bevel is not.
Rgb bevel(double depth, double facing, Rgb face)
{
    Rgb top = face;
    if (depth < 1.0)
        top = grey(197);
    else if (depth < 2.0)
        top = mix(face, grey(197), 0.22);
    Rgb bottom = face;
    if (depth < 1.0)
        bottom = grey(92);
    else if (depth < 2.0)
        bottom = grey(116);
    else if (depth < 3.0)
        bottom = grey(150);
    else if (depth < 4.0)
        bottom = mix(face, grey(150), 0.18);
    return mix(top, bottom, smoothstep(-0.35, 0.35, facing));
}

// A well or the number circle: black wherever a pixel's centre lies inside,
// so the black region is exact; a one-pixel rim outside that is darker on
// top and lighter below, softened over a further half pixel.
struct Hollow {
    virtual ~Hollow() = default;
    // Distance outside the black (negative inside) and facing of the edge.
    virtual EdgeProbe probe(double x, double y) const = 0;
};

struct RoundedWell final : Hollow {
    double left, top, right, bottom, radius; // pixel edges
    RoundedWell(int col_left, int col_right, int row_top, int row_bottom, double r)
        : left(col_left)
        , top(row_top)
        , right(col_right + 1.0)
        , bottom(row_bottom + 1.0)
        , radius(r)
    {
    }
    EdgeProbe probe(double x, double y) const override
    {
        double const cx = std::clamp(x, left + radius, right - radius);
        double const cy = std::clamp(y, top + radius, bottom - radius);
        double const dx = x - cx, dy = y - cy;
        double const dist = std::hypot(dx, dy);
        if (dist > 0.0)
            return { dist - radius, dy / dist };
        // Inside the core rectangle: distance to the nearest straight edge.
        double const inward = std::min({ x - left, right - x, y - top, bottom - y });
        return { -inward - radius, 0.0 };
    }
};

struct Disc final : Hollow {
    double cx, cy, rx, ry;
    Disc(int col_left, int col_right, int row_top, int row_bottom)
        : cx((col_left + col_right + 1) / 2.0)
        , cy((row_top + row_bottom + 1) / 2.0)
        , rx((col_right + 1 - col_left) / 2.0)
        , ry((row_bottom + 1 - row_top) / 2.0)
    {
    }
    EdgeProbe probe(double x, double y) const override
    {
        double const dx = x - cx, dy = y - cy;
        double const g = (dx * dx) / (rx * rx) + (dy * dy) / (ry * ry) - 1.0;
        double const gx = 2.0 * dx / (rx * rx), gy = 2.0 * dy / (ry * ry);
        double const len = std::hypot(gx, gy);
        if (len == 0.0)
            return { -std::min(rx, ry), 0.0 };
        return { g / len, gy / len };
    }
};

Rgb rim_colour(double facing) { return mix(grey(88), grey(142), smoothstep(-0.6, 0.6, facing)); }

}

Picture draw_footer(Fonts const& fonts, int density)
{
    int const w = strip_width * density, h = strip_height * density;
    double const d = density;
    Picture strip(w, h, ground);

    // The bar face: fine speckle of near-black greys, levels 1..53, a touch
    // lighter towards the top so the bar reads as rounded. The grain is one
    // level for each 96-ppi pixel; at a higher density its pixels vary
    // around that level, by amounts that cancel within it.
    Prng grain(0x4D6F7276616E6546ull);
    std::vector<int> levels(static_cast<std::size_t>(strip_width) * strip_height);
    for (int y = 0; y < strip_height; ++y)
        for (int x = 0; x < strip_width; ++x) {
            double const u = grain.unit();
            double const sheen = 0.18 * (1.0 - smoothstep(4.0, 20.0, y));
            levels[static_cast<std::size_t>(y) * strip_width + x]
                = 1 + std::min(52, static_cast<int>(53.0 * std::pow(u, 2.85 - sheen * 3.0)));
        }
    std::vector<int> const jitter = block_jitter(strip_width, strip_height, density, 6, 0x466F6F74ull);
    constexpr int subsamples = 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int const level = std::clamp(levels[static_cast<std::size_t>(y / density) * strip_width + x / density]
                    + jitter[static_cast<std::size_t>(y) * w + x],
                1, 53);
            EdgeProbe const centre = bar_probe((x + 0.5) / d, (y + 0.5) / d);
            if (centre.depth < -1.0)
                continue;
            int inside = 0;
            for (int sy = 0; sy < subsamples; ++sy)
                for (int sx = 0; sx < subsamples; ++sx)
                    if (bar_probe((x + (sx + 0.5) / subsamples) / d, (y + (sy + 0.5) / subsamples) / d).depth > 0.0)
                        ++inside;
            if (inside == 0)
                continue;
            Rgb const surface = bevel(std::max(centre.depth, 0.0), centre.facing, grey(level));
            strip.set(x, y, mix(ground, surface, inside / double(subsamples * subsamples)));
        }

    // Wells and the number circle.
    std::vector<std::unique_ptr<Hollow>> hollows;
    for (BetWell const& bet : bet_wells)
        hollows.push_back(std::make_unique<RoundedWell>(bet.well_left, bet.well_right, 9, 32, 3.5));
    hollows.push_back(std::make_unique<Disc>(204, 229, 9, 31));
    for (auto const& hollow : hollows)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                EdgeProbe const e = hollow->probe((x + 0.5) / d, (y + 0.5) / d);
                if (e.depth <= 0.0) {
                    strip.set(x, y, Rgb { 0, 0, 0 });
                } else if (e.depth < 1.6) {
                    double const rim = e.depth < 1.0 ? 1.0 : 1.0 - (e.depth - 1.0) / 0.6;
                    strip.set(x, y, mix(strip.at(x, y), rim_colour(e.facing), rim));
                }
            }

    // The unlit labels, dark grey and without glow.
    for (BetWell const& bet : bet_wells) {
        TextFit fit;
        fit.left = bet.label_left;
        fit.right = bet.label_right;
        fit.top = 16;
        fit.bottom = 24;
        fit.min_width = bet.label_right - bet.label_left - 1;
        fit.tracking = 0.06;
        fit.embolden = 0.3;
        strip.paint(text_mask(w, h, fonts.digits, bet.label, at_density(fit, density)), grey(52));
    }
    return strip;
}

}
