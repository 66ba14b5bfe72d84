#include "framework/x11/locale_env.h"

#include <fstream>
#include <iterator>
#include <sstream>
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
        std::istringstream parts(list);
        for (std::string part; std::getline(parts, part, ':');)
            if (!part.empty())
                languages.push_back(part);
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
    for (std::string const& place : { folder + "/locale", folder + "/../share/locale" }) {
        std::ifstream in(place + file, std::ios::binary);
        if (in)
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return std::nullopt;
}

}
