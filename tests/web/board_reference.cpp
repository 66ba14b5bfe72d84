// The board as the headless renderer draws it, for the browser tests to
// compare the page's canvas with: one picture of a named moment, at calendar
// second 1000000000, written as text (so that it passes any runner's
// standard output unharmed): "WIDTH HEIGHT", then one line per row of
// RRGGBB hex pixels.
//
// usage: board_reference start | spin17
//   start   the board at rest after its first status tick
//   spin17  17 entered as the first spin, its new advice run to the end
#include "tests/harness.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    bool start = argc == 2 && std::strcmp(argv[1], "start") == 0;
    bool spin17 = argc == 2 && std::strcmp(argv[1], "spin17") == 0;
    if (!start && !spin17) {
        std::fprintf(stderr, "usage: board_reference start | spin17\n");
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
    std::printf("%d %d\n", screen.width(), screen.height());
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x)
            std::printf("%06x", static_cast<unsigned>(screen.row(y)[x] & 0xffffffu));
        std::printf("\n");
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
