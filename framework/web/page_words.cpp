#include "framework/web/page_words.h"

#include "framework/words.h"

#include <emscripten.h>

#include <string>
#include <string_view>

// clang-format off
#ifdef EM_JS_DEPS
EM_JS_DEPS(morvane_page_words, "$UTF8ToString");
#endif
// A host without a document (the tests' stand-in page) has no words to set.
EM_JS(void, js_page_language, (char const* tag, int length), {
    if (typeof document !== "undefined") document.documentElement.lang = UTF8ToString(tag, length);
});
// An element the page has not (yet) is left alone.
EM_JS(void, js_page_word, (char const* id, char const* attribute, char const* text, int length), {
    const element = typeof document !== "undefined" && document.getElementById(UTF8ToString(id));
    if (!element) return;
    const words = UTF8ToString(text, length);
    const name = UTF8ToString(attribute);
    if (name) element.setAttribute(name, words);
    else element.textContent = words;
});
// clang-format on

namespace fw::web {

namespace {

struct PageWord {
    char const* id;
    char const* attribute; // "" for the element's text
    std::string_view words;
};

}

void show_page_words()
{
    std::string const tag = words_language_tag();
    js_page_language(tag.data(), static_cast<int>(tag.size()));
    if (words_language() == "en")
        return; // the page's own words
    // The English words are index.html's and the scripts' own, word for word.
    PageWord const page[] = {
        { "intro", "",
            tr("An advisor for single-zero roulette. After each spin, click the number that came up: the board scores "
               "its last advice against it and lights one even-money bet for the next spin.") },
        // TRANSLATORS: the board's name for a reader, on the page.
        { "board", "aria-label", tr("Roulette board: click the number that came up") },
        { "turn-hint", "", tr("Turn your phone sideways for larger numbers.") },
        { "float-support", "",
            tr("Chrome and Edge (version 116 and later) and Firefox (version 153 and later) on desktops can keep the "
               "board floating above every other window; Safari and browsers on phones and tablets show it here in "
               "the page.") },
        // TRANSLATORS: the button that floats the board above every other window.
        { "keep-on-top", "", tr("Keep on top") },
        { "error-ok", "", tr("OK") },
        { "board-grid", "aria-label", tr_in("grid", "Numbers") },
    };
    for (PageWord const& word : page)
        js_page_word(word.id, word.attribute, word.words.data(), static_cast<int>(word.words.size()));
}

}
