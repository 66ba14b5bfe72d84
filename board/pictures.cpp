/*
 * Hands out pictures by file name, each made at its first request over the built-in pixels and
 * then kept in one shared map. Double-density pixels come from the built-in set or from one handed
 * over later, and a picture gets them whether it was requested before or after that.
 */
#include "board/pictures.h"

#include "board/embedded_pictures.h"

#include <map>
#include <string>

namespace board {

namespace {

// One picture object per file for the life of the program: the 37 crossed
// tiles share one.
std::map<std::string, std::shared_ptr<fw::TPicture>, std::less<>>& shared_pictures()
{
    static std::map<std::string, std::shared_ptr<fw::TPicture>, std::less<>> shared;
    return shared;
}

std::span<EmbeddedPicture const> later_2x;

void take_2x(fw::TPicture& picture, std::string_view file_name, std::span<EmbeddedPicture const> set)
{
    // An entry that is not exactly twice as wide and high is passed over. The span is four times
    // as long: 33 x 25 is 825 pixels, 66 x 50 is 3300.
    for (auto const& dense : set) {
        if (file_name == dense.name && dense.width == 2 * picture.Width && dense.height == 2 * picture.Height)
            picture.Pixels2x = { dense.pixels, picture.Pixels.size() * 4 };
    }
}

}

std::shared_ptr<fw::TPicture const> board_picture(std::string_view file_name)
{
    auto& shared = shared_pictures();
    if (auto it = shared.find(file_name); it != shared.end())
        return it->second;
    for (auto const& embedded : embedded_pictures()) {
        if (file_name != embedded.name)
            continue;
        std::span<std::uint32_t const> pixels(
            embedded.pixels, static_cast<std::size_t>(embedded.width) * static_cast<std::size_t>(embedded.height));
        auto picture = std::make_shared<fw::TPicture>(embedded.width, embedded.height, pixels);
        take_2x(*picture, file_name, embedded_pictures_2x());
        // Comes second, so that a match here replaces the built-in one.
        take_2x(*picture, file_name, later_2x);
        shared.emplace(std::string(file_name), picture);
        return picture;
    }
    return nullptr;
}

void use_pictures_2x(std::span<EmbeddedPicture const> pictures)
{
    later_2x = pictures;
    for (auto& [name, picture] : shared_pictures())
        take_2x(*picture, name, later_2x);
}

}
