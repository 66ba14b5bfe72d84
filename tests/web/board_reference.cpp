// The board as the headless renderer draws it, for the browser tests to
// compare the page's canvas with: one picture of a named moment, at calendar
// second 1000000000, written to FILE as a binary PPM (P6, 8-bit RGB). A file,
// not standard output: node may end before a pipe has taken all of it.
//
// usage: board_reference start|spin17 FILE
//   start   the board at rest after its first status tick
//   spin17  17 entered as the first spin, its new advice run to the end
#include "tests/harness.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    bool start = argc == 3 && std::strcmp(argv[1], "start") == 0;
    bool spin17 = argc == 3 && std::strcmp(argv[1], "spin17") == 0;
    if (!start && !spin17) {
        std::fprintf(stderr, "usage: board_reference start|spin17 FILE\n");
        return 2;
    }
    testing_support::BoardHarness h(1000000000u);
    h.advance(20); // the first status tick blanks the number circle
    if (spin17) {
        h.click(*h.board().Num_17);
        h.run_until_idle();
        h.advance(20);
    }
    fw::Framebuffer const& screen = h.backend().screen();
    std::FILE* file = std::fopen(argv[2], "wb");
    if (!file) {
        std::fprintf(stderr, "board_reference: cannot write '%s'\n", argv[2]);
        return 1;
    }
    std::fprintf(file, "P6\n%d %d\n255\n", screen.width(), screen.height());
    std::vector<unsigned char> row;
    for (int y = 0; y < screen.height(); ++y) {
        row.clear();
        for (int x = 0; x < screen.width(); ++x) {
            std::uint32_t pixel = screen.row(y)[x]; // 0x00RRGGBB
            row.insert(row.end(),
                { static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                    static_cast<unsigned char>(pixel) });
        }
        std::fwrite(row.data(), 1, row.size(), file);
    }
    bool written = !std::ferror(file);
    return std::fclose(file) == 0 && written ? 0 : 1;
}
