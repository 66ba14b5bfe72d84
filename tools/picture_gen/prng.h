// A small seeded generator for the speckled textures: the same seed gives the
// same grain on every platform and library, unlike std:: distributions.
#pragma once

#include <cstdint>

namespace picture_gen {

class Prng {
public:
    explicit Prng(std::uint64_t seed)
        : m_state(seed)
    {
    }

    // SplitMix64 step.
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1), from the top 53 bits.
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

private:
    std::uint64_t m_state;
};

}

namespace picture_gen {

// Smooth value noise in -1..1 with features about `cell` pixels across:
// seeded lattice values, blended with a smoothstep.
inline double value_noise(std::uint64_t seed, double x, double y, double cell)
{
    auto lattice = [seed](long ix, long iy) {
        Prng p(seed ^ (static_cast<std::uint64_t>(ix) * 0x9E3779B185EBCA87ull)
            ^ (static_cast<std::uint64_t>(iy) * 0xC2B2AE3D27D4EB4Full));
        return p.unit() * 2.0 - 1.0;
    };
    double const fx = x / cell, fy = y / cell;
    long const ix = static_cast<long>(fx < 0 ? fx - 1 : fx), iy = static_cast<long>(fy < 0 ? fy - 1 : fy);
    double const tx = fx - ix, ty = fy - iy;
    double const sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    double const top = lattice(ix, iy) + (lattice(ix + 1, iy) - lattice(ix, iy)) * sx;
    double const bottom = lattice(ix, iy + 1) + (lattice(ix + 1, iy + 1) - lattice(ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

}

#include <utility>
#include <vector>

namespace picture_gen {

// Fine grain for a picture drawn at `density` pixels to each 96-ppi pixel:
// one offset for each pixel, width * density by height * density, each
// within -spread..spread, in pairs of opposite sign inside every
// density x density block, so that a block's offsets sum to zero and its
// mean stays the level of its 96-ppi pixel. All zero at density 1.
inline std::vector<int> block_jitter(int width, int height, int density, int spread, std::uint64_t seed)
{
    int const w = width * density;
    std::vector<int> out(static_cast<std::size_t>(w) * height * density, 0);
    if (density == 1)
        return out;
    Prng p(seed);
    int const n = density * density;
    std::vector<int> block(static_cast<std::size_t>(n));
    for (int by = 0; by < height; ++by)
        for (int bx = 0; bx < width; ++bx) {
            for (int i = 0; i + 1 < n; i += 2) {
                int const v = static_cast<int>(p.unit() * (2 * spread + 1)) - spread;
                block[static_cast<std::size_t>(i)] = v;
                block[static_cast<std::size_t>(i) + 1] = -v;
            }
            if (n % 2 == 1)
                block[static_cast<std::size_t>(n) - 1] = 0;
            for (int i = n - 1; i > 0; --i) // shuffled, so the signs fall anywhere
                std::swap(block[static_cast<std::size_t>(i)],
                    block[static_cast<std::size_t>(p.next() % static_cast<std::uint64_t>(i + 1))]);
            for (int j = 0; j < n; ++j)
                out[static_cast<std::size_t>(by * density + j / density) * w + bx * density + j % density]
                    = block[static_cast<std::size_t>(j)];
        }
    return out;
}

}
