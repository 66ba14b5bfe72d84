#include "framework/x11/locale_env.h"

#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace fw::x11 {

namespace {

bool is_set(char const* value) { return value && *value; }

// The folder of the running program: /proc/self/exe, as the kernel names it.
std::string program_folder()
{
    char path[4096];
    ssize_t const length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "";
    std::string const program(path, static_cast<std::size_t>(length));
    return program.substr(0, program.find_last_of('/'));
}

// The whole file at `path`, through the C library alone: the C++ streams
// would link their locale machinery in, and the window would start with a
// few hundred kilobytes more of resident memory. A catalogue is a few
// kilobytes; anything past 1 MiB is taken as not one.
std::optional<std::string> read_file(std::string const& path)
{
    int const file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return std::nullopt;
    std::string bytes;
    char block[4096];
    ssize_t got = 0;
    while ((got = read(file, block, sizeof block)) > 0 && bytes.size() <= (1u << 20))
        bytes.append(block, static_cast<std::size_t>(got));
    close(file);
    if (got < 0 || bytes.size() > (1u << 20))
        return std::nullopt;
    return bytes;
}

}

std::vector<std::string> gettext_languages(std::function<char const*(char const*)> const& getenv)
{
    char const* locale = nullptr;
    for (char const* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
        if (is_set(locale = getenv(name)))
            break;
    if (!is_set(locale))
        return {};
    std::string const locale_name(locale);
    // "C.UTF-8" is the C locale in another character set.
    if (locale_name == "C" || locale_name == "POSIX" || locale_name.starts_with("C."))
        return { "C" };
    std::vector<std::string> languages;
    if (char const* list = getenv("LANGUAGE"); is_set(list)) {
        std::string_view rest(list);
        while (!rest.empty()) {
            std::size_t const colon = rest.find(':');
            if (colon != 0)
                languages.emplace_back(rest.substr(0, colon));
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    languages.push_back(locale_name);
    return languages;
}

std::optional<std::string> read_installed_catalogue(std::string const& language)
{
    std::string const folder = program_folder();
    if (folder.empty())
        return std::nullopt;
    std::string const file = "/" + language + "/LC_MESSAGES/morvane.mo";
    for (std::string const& place : { folder + "/locale", folder + "/../share/locale" })
        if (auto bytes = read_file(place + file))
            return bytes;
    return std::nullopt;
}

}
