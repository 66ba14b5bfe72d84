// The user's languages on Linux, as gettext reads them from the environment,
// and the catalogues where Debian installs them, found from the program's
// own place. The rules are pure text handling, tested without a display.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fw::x11 {

// gettext's order: the locale is the first set of LC_ALL, LC_MESSAGES and
// LANG; "C" or "POSIX" (also unset) means the program's own words, and then
// LANGUAGE, a list of languages split by ':', is not read; otherwise
// LANGUAGE, where set, comes before the locale. `getenv` reads one variable
// (nullptr: unset).
std::vector<std::string> gettext_languages(std::function<char const*(char const*)> const& getenv);

// The catalogue of `language` ("fr", "pt_BR") beside the program
// (locale/LL/LC_MESSAGES/morvane.mo in the build folder) or where it is
// installed (../share/locale/LL/LC_MESSAGES/morvane.mo from /usr/games);
// nothing where neither can be read.
std::optional<std::string> read_installed_catalogue(std::string const& language);

}
