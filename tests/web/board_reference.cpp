// The board as the headless renderer draws it, for the browser tests to
// compare the page's canvas with: one picture of a named moment, at calendar
// second 1000000000, written to FILE as a binary PPM (P6, 8-bit RGB). A file,
// not standard output: node may end before a pipe has taken all of it.
//
// usage: board_reference start|spin17 FILE [SCALE ART]
//   start   the board at rest after its first status tick
//   spin17  17 entered as the first spin, its new advice run to the end
//   SCALE   the device scale, 1 unless given
//   ART     the site's pictures and font of twice the density, unpacked
//           (art-2x.bin gunzipped), as the page gives them to the program
#include "board/embedded_pictures.h"
#include "board/pictures.h"
#include "framework/exception.h"
#include "framework/font.h"
#include "framework/web/dense_art.h"
#include "tests/harness.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Reads ART and gives it to the board as the page's program takes it.
std::unique_ptr<fw::web::DenseArt> use_art(char const* path, std::vector<board::EmbeddedPicture>& pictures)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw fw::Exception(std::string("cannot read '") + path + "'");
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::uint32_t> words((bytes.size() + 3) / 4);
    if (!bytes.empty())
        std::memcpy(words.data(), bytes.data(), bytes.size());
    auto art = std::make_unique<fw::web::DenseArt>(std::move(words), bytes.size());
    for (auto const& picture : art->pictures())
        pictures.push_back({ picture.name.c_str(), picture.width, picture.height, picture.pixels.data() });
    board::use_pictures_2x(pictures);
    fw::use_faces_2x(art->regular(), art->bold());
    return art;
}

}

int main(int argc, char** argv)
{
    bool const arguments = argc == 3 || argc == 5;
    bool start = arguments && std::strcmp(argv[1], "start") == 0;
    bool spin17 = arguments && std::strcmp(argv[1], "spin17") == 0;
    double scale = argc == 5 ? std::strtod(argv[3], nullptr) : 1.0;
    if ((!start && !spin17) || !(scale >= 0.5 && scale <= 4)) {
        std::fprintf(stderr, "usage: board_reference start|spin17 FILE [SCALE ART]\n");
        return 2;
    }
    std::vector<board::EmbeddedPicture> pictures;
    std::unique_ptr<fw::web::DenseArt> art;
    if (argc == 5) {
        try {
            art = use_art(argv[4], pictures);
        } catch (fw::Exception const& e) {
            std::fprintf(stderr, "board_reference: %s\n", e.Message().c_str());
            return 1;
        }
    }
    testing_support::BoardHarness h(1000000000u, true, scale);
    h.advance(20); // the first status tick blanks the number circle
    if (spin17) {
        // At the device pixel over the tile's middle: the harness's places
        // are device pixels.
        fw::TControl const& tile = *h.board().Num_17;
        auto device = [scale](int board) { return static_cast<int>((board + 0.5) * scale); };
        h.click_at(device(tile.Left() + tile.Width() / 2), device(tile.Top() + tile.Height() / 2));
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
