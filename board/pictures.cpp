#include "board/pictures.h"

#include "board/bmp.h"
#include "board/embedded_files.h"
#include "framework/exception.h"

#include <map>
#include <string>

namespace board {

std::shared_ptr<fw::TPicture const> board_picture(std::string_view file_name)
{
    // Decoded pictures live as long as the program; the 37 crossed tiles share one.
    static std::map<std::string, std::shared_ptr<fw::TPicture const>, std::less<>> decoded;
    if (auto it = decoded.find(file_name); it != decoded.end())
        return it->second;
    for (auto const& file : embedded_files()) {
        if (file_name != file.name)
            continue;
        auto result = decode_bmp(file.bytes);
        if (auto const* error = std::get_if<std::string>(&result))
            throw fw::Exception("The picture " + std::string(file_name) + " is damaged: " + *error + ".");
        auto picture = std::make_shared<fw::TPicture const>(std::move(std::get<fw::TPicture>(result)));
        decoded.emplace(std::string(file_name), picture);
        return picture;
    }
    return nullptr;
}

}
