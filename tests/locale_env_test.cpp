// The user's languages on Linux, read from the environment as gettext reads them.
#include "framework/x11/locale_env.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Runs a table of small environments through gettext_languages and compares the language list it
// returns. Each case supplies its variables through a lookup callback over its own map, so no
// process variable has to be set.
TEST(LocaleEnv, ReadsTheVariablesInGettextsOrder)
{
    // Languages are listed by preference: "pt_BR:fr::de" with LANG es_ES.UTF-8 gives pt_BR, fr,
    // de, then the locale itself, the empty entry dropped.
    struct {
        char const* name;
        std::map<std::string, std::string> environment;
        std::vector<std::string> languages;
    } const cases[] = {
        { "nothing set", {}, {} },
        { "LANG alone", { { "LANG", "fr_FR.UTF-8" } }, { "fr_FR.UTF-8" } },
        { "LC_MESSAGES over LANG", { { "LANG", "de_DE.UTF-8" }, { "LC_MESSAGES", "ru_RU.UTF-8" } }, { "ru_RU.UTF-8" } },
        { "LC_ALL over both", { { "LANG", "de_DE" }, { "LC_MESSAGES", "ru_RU" }, { "LC_ALL", "it_IT.UTF-8" } },
            { "it_IT.UTF-8" } },
        { "an empty LC_ALL is unset", { { "LC_ALL", "" }, { "LANG", "es_ES" } }, { "es_ES" } },
        { "LANGUAGE before the locale", { { "LANGUAGE", "pt_BR:fr::de" }, { "LANG", "es_ES.UTF-8" } },
            { "pt_BR", "fr", "de", "es_ES.UTF-8" } },
        { "LANGUAGE is not read in the C locale", { { "LANGUAGE", "fr" }, { "LC_ALL", "C" } }, { "C" } },
        { "nor in C.UTF-8", { { "LANGUAGE", "fr" }, { "LANG", "C.UTF-8" } }, { "C" } },
        { "nor with no locale at all", { { "LANGUAGE", "fr" } }, {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const languages = fw::x11::gettext_languages([&](char const* name) -> char const* {
            // As with getenv, null means unset, while LC_ALL="" yields a non-null empty string.
            // The pointer stays valid after the return because the map in cases owns the text.
            auto const found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        });
        // Vector equality also checks order and length.
        EXPECT_EQ(languages, c.languages);
    }
}

}
