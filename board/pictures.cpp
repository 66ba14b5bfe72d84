#include "board/pictures.h"

#include "board/embedded_pictures.h"

#include <map>
#include <string>

namespace board {

std::shared_ptr<fw::TPicture const> board_picture(std::string_view file_name)
{
    // One picture object per file for the life of the program: the 37
    // crossed tiles share one.
    static std::map<std::string, std::shared_ptr<fw::TPicture const>, std::less<>> shared;
    if (auto it = shared.find(file_name); it != shared.end())
        return it->second;
    for (auto const& embedded : embedded_pictures()) {
        if (file_name != embedded.name)
            continue;
        std::span<std::uint32_t const> pixels(
            embedded.pixels, static_cast<std::size_t>(embedded.width) * static_cast<std::size_t>(embedded.height));
        auto picture = std::make_shared<fw::TPicture>(embedded.width, embedded.height, pixels);
        for (auto const& dense : embedded_pictures_2x()) {
            if (file_name == dense.name && dense.width == 2 * embedded.width && dense.height == 2 * embedded.height)
                picture->Pixels2x = { dense.pixels, pixels.size() * 4 };
        }
        shared.emplace(std::string(file_name), picture);
        return picture;
    }
    return nullptr;
}

}
