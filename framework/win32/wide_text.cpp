#include "framework/win32/wide_text.h"

#include <windows.h>

namespace fw::win32 {

std::wstring widen(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    int const size = static_cast<int>(utf8.size());
    // Invalid UTF-8 becomes U+FFFD rather than failing: a message is still shown.
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

}
