// Draws the board's pictures and the application icon into a directory as
// 24-bit BMP files. Usage: picture_gen OUTPUT_DIRECTORY
#include "tools/picture_gen/pictures.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    using namespace picture_gen;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
        return 2;
    }
    try {
        std::filesystem::path const out = argv[1];
        std::filesystem::create_directories(out);
        Fonts const fonts;
        auto save = [&](Picture const& picture, std::string const& name) {
            picture.write_bmp((out / name).string());
        };
        save(draw_banner(fonts), "banner.bmp");
        save(draw_footer(fonts), "footer.bmp");
        for (int number = 0; number <= 36; ++number)
            save(draw_lit_tile(fonts, number), "tile_lit_" + std::to_string(number) + ".bmp");
        save(draw_crossed_tile(fonts), "tile_crossed.bmp");
        for (BetWell const& bet : bet_wells)
            save(draw_badge(fonts, bet), std::string("badge_") + bet.file_stem + ".bmp");
        save(draw_icon(fonts), "icon.bmp");
    } catch (std::exception const& e) {
        std::fprintf(stderr, "picture_gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
