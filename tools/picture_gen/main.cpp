// Draws the board's pictures and the application icon into a directory as
// 24-bit BMP files. Usage: picture_gen [--density 2] OUTPUT_DIRECTORY
//                   picture_gen --libraries   (the rasterisers' versions)
// With --density 2 the set is drawn for twice 96 pixels per inch.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "pictures.h"
#include "raster.h"

int main(int argc, char** argv)
{
    using namespace picture_gen;
    // Exit code 2 marks a wrong command line, 1 a failure while drawing or writing.
    auto usage = [&] {
        std::fprintf(stderr, "usage: %s [--density 1|2] OUTPUT_DIRECTORY | --libraries\n", argv[0]);
        return 2;
    };
    // This must come before the directory is read, because a single argument would otherwise be
    // taken as the output directory.
    if (argc == 2 && std::string(argv[1]) == "--libraries") {
        std::printf("%s\n", library_versions().c_str());
        return 0;
    }
    int density = 1;
    if (argc == 4 && std::string(argv[1]) == "--density") {
        std::string const value = argv[2];
        if (value != "1" && value != "2")
            return usage();
        density = value == "2" ? 2 : 1;
    } else if (argc != 2) {
        return usage();
    }
    try {
        // The directory is the last argument in both accepted forms: argv[1] alone, or argv[3]
        // after --density and its value.
        std::filesystem::path const out = argv[argc - 1];
        std::filesystem::create_directories(out);
        // The fonts are loaded once and shared by all pictures. A missing font throws here, before
        // the first picture is written.
        Fonts const fonts;
        auto save = [&](Picture const& picture, std::string const& name) { picture.write_bmp((out / name).string()); };
        save(draw_banner(fonts, density), "banner.bmp");
        save(draw_footer(fonts, density), "footer.bmp");
        for (int number = 0; number <= 36; ++number)
            save(draw_lit_tile(fonts, number, density), "tile_lit_" + std::to_string(number) + ".bmp");
        save(draw_crossed_tile(fonts, density), "tile_crossed.bmp");
        for (BetWell const& bet : bet_wells)
            save(draw_badge(fonts, bet, density), std::string("badge_") + bet.file_stem + ".bmp");
        save(draw_icon(fonts, density), "icon.bmp");
    } catch (std::exception const& e) {
        // Pictures saved before the exception stay in the directory, so a failed run can leave a
        // partial set.
        std::fprintf(stderr, "picture_gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
