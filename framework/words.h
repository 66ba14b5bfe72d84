// The program's words in the user's language: a gettext catalogue (.mo),
// chosen once at start from the languages the platform reports, and looked
// up wherever a word is made. English, the words in the code, where no
// catalogue fits or the one found is damaged. Knows no platform.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

// A compiled catalogue, as msgfmt writes it. Holds its own copy of the bytes.
class Catalogue {
public:
    // Nothing where `bytes` is no well-formed catalogue (damaged, cut short,
    // another format): every offset and length is checked here, once.
    static std::optional<Catalogue> Parse(std::string bytes);

    // The translation of `msgid` in `context` (nullptr: none); nullptr where
    // the catalogue has none, or an empty one.
    char const* Find(char const* context, std::string_view msgid) const;

private:
    struct Entry {
        std::string_view key; // "context\4msgid" or "msgid"
        std::string_view text;
    };
    std::string m_bytes;
    std::vector<Entry> m_entries; // sorted by key
};

// The catalogue's name ("fr", "pt_BR") for the first of `preferred` that one
// of `available` serves, read as gettext reads a language: "fr_CA.UTF-8",
// "fr-CA" and "fr" all find "fr"; "pt" finds "pt_BR" where it is the only
// Portuguese. "" for English: "en", "C" and "POSIX" ask for it, and so does
// a list that none serves.
std::string choose_language(std::span<std::string const> preferred, std::span<std::string const> available);

// The languages this program has catalogues for (po/LINGUAS), and the
// catalogues built into the program where it carries them (nothing on Linux,
// which reads them from files).
std::span<std::string const> catalogue_languages();
std::optional<std::string_view> built_in_catalogue(std::string_view language);

// Takes the words of `language` ("" for English) from `bytes`. Damaged or
// missing bytes give English. Returns the language now in use.
std::string const& use_words(std::string const& language, std::optional<std::string> bytes);
// "en", "fr", "pt_BR": the language of the words in use, for whoever tells
// a reader which voice to use.
std::string const& words_language();
// The same as a BCP 47 tag ("en", "fr", "pt-BR"), for the page and Windows.
std::string words_language_tag();

// The word in use for `msgid` (the English words themselves when none),
// ending in a NUL past the view's end, and alive for the program's life.
// The arguments must be string literals: xgettext reads them from the code.
std::string_view tr(char const* msgid);
// The same in a context, where one English word means two things.
std::string_view tr_in(char const* context, char const* msgid);

// `pattern` with each placeholder replaced by the next of `args`: "%s" and
// "%d" take the arguments in order, "%2$s" names the second, "%%" is "%".
// A placeholder beyond `args` stays as it is.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args);

}
