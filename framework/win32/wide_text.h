// UTF-8, the framework's text, to the UTF-16 that the wide Win32 calls take.
#pragma once

#include <string>
#include <string_view>

namespace fw::win32 {

std::wstring widen(std::string_view utf8);

}
