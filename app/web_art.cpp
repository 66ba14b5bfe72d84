// The web page's program takes the pictures and font drawn for twice the
// density when the page has fetched them, apart from the program and only
// where its screen needs them. Until then a board at density 2 shows its
// 96-ppi pictures and font enlarged; once they are in, it is painted anew
// (a few rows a turn, as the web backend paints).
#include "board/embedded_pictures.h"
#include "board/pictures.h"
#include "framework/application.h"
#include "framework/exception.h"
#include "framework/font.h"
#include "framework/form.h"
#include "framework/web/dense_art.h"
#include "framework/web/page_loop.h"

#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <vector>

// clang-format off
EM_JS(void, js_copy_art, (void* to), { HEAPU8.set(Module.board.takeArt(), to); });
// clang-format on

namespace {

std::unique_ptr<fw::web::DenseArt> taken_art;
std::vector<board::EmbeddedPicture> taken_pictures;

}

extern "C" {

// The page holds the file, `size` bytes (board.js's takeArt() hands them
// over). Returns 1 when the board uses them from now on, 0 when the file
// was refused (the reason goes to the console) and the board keeps its
// enlarged pictures.
EMSCRIPTEN_KEEPALIVE int morvane_take_art(int size)
{
    if (taken_art)
        return 1;
    try {
        if (size <= 0)
            throw fw::Exception("The high-density pictures could not be read: the file is empty.");
        std::vector<std::uint32_t> words((static_cast<std::size_t>(size) + 3) / 4);
        js_copy_art(words.data());
        auto art = std::make_unique<fw::web::DenseArt>(std::move(words), static_cast<std::size_t>(size));
        std::vector<board::EmbeddedPicture> pictures;
        for (auto const& picture : art->pictures())
            pictures.push_back({ picture.name.c_str(), picture.width, picture.height, picture.pixels.data() });
        taken_art = std::move(art);
        taken_pictures = std::move(pictures);
    } catch (fw::Exception const& e) {
        std::fprintf(stderr, "morvane: %s\n", e.Message().c_str());
        return 0;
    } catch (std::exception const& e) {
        std::fprintf(stderr, "morvane: the high-density pictures could not be taken: %s\n", e.what());
        return 0;
    }
    board::use_pictures_2x(taken_pictures);
    fw::use_faces_2x(taken_art->regular(), taken_art->bold());
    if (fw::TApplication* application = fw::web::page_application()) {
        fw::TForm* form = application->MainForm();
        if (form && form->Density() == 2)
            form->Invalidate(form->ClientRect());
    }
    return 1;
}
}
