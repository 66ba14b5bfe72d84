// The board's words in the user's language: the catalogue chosen from the
// languages the platform reports, the names a reader hears in each, English
// where none fits or the catalogue is damaged; and the catalogue reader.
#include "advisor/access_names.h"
#include "board/unit1.h"
#include "framework/access/access_tree.h"
#include "framework/application.h"
#include "framework/headless/headless_backend.h"
#include "framework/words.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The board started as the entry routine starts it, with the platform
// reporting `languages`; the words go back to English at the end.
class Started {
public:
    // Order matters here: the languages and whatever `prepare` changes are set on the backend
    // before the application is built on it, the names are given before the access tree is filled,
    // and the tree is filled before name_of can search it.
    explicit Started(
        std::vector<std::string> languages, std::function<void(fw::headless::HeadlessBackend&)> const& prepare = {})
    {
        backend.set_languages(std::move(languages));
        // The default argument is an empty std::function, and calling that would throw, so a test
        // that needs no preparation skips the call.
        if (prepare)
            prepare(backend);
        application = std::make_unique<fw::TApplication>(backend);
        application->Initialize();
        // The form is handed back through `board`, which is null until this call and is
        // dereferenced on the next line.
        application->CreateForm(board);
        advisor::name_for_listeners(*board);
        application->ShowMainForm();
        tree = std::make_unique<fw::AccessTree>(*board);
        tree->Update();
    }
    // The words in use belong to the whole program, not to this object. Without the reset, a later
    // test would start in the last case's language.
    ~Started() { fw::use_words("", std::nullopt); }

    // Finds the control's node by address. The tree's Control(i) and Nodes()[i] describe the same
    // entry, so the index found in one is used in the other.
    std::string name_of(fw::TControl const* control) const
    {
        for (std::size_t i = 0; i < tree->Nodes().size(); ++i)
            if (&tree->Control(i) == control)
                return tree->Nodes()[i].name;
        // A control without a node gives a text that no case expects, so the check fails with a
        // readable message.
        return "(no node)";
    }

    // Members are destroyed in reverse order: the tree goes before the application, and the
    // application before the backend it was given by reference. Keep the declarations in this
    // order.
    fw::headless::HeadlessBackend backend;
    std::unique_ptr<fw::TApplication> application;
    TMorvane_3* board = nullptr;
    std::unique_ptr<fw::AccessTree> tree;
};

// One start of the board: the languages reported, in order of preference, and the words expected
// for them.
struct LanguageCase {
    char const* name;
    std::vector<std::string> languages;
    // The catalogue's own code, which may differ from the one reported: "pt_PT.UTF-8" is expected
    // to end up as "pt_BR".
    char const* language; // in use
    char const* tile_17;
    char const* tile_0;
    char const* tile_1;
    char const* black;
    char const* odd;
    char const* low;
    char const* recalculate;
    char const* grid;
};

TEST(Words, TheBoardSaysItsNamesInTheFirstLanguageItHasWordsFor)
{
    LanguageCase const cases[] = {
        { "French from a locale", { "fr_FR.UTF-8" }, "fr", "17, noir", "0, vert", "1, rouge",
            "Prochaine mise\u00a0: noir", "Prochaine mise\u00a0: impair", "Prochaine mise\u00a0: manque (1 à 18)",
            "Recalculer", "Numéros" },
        { "German from a BCP 47 tag", { "de-DE" }, "de", "17, schwarz", "0, grün", "1, rot",
            "Nächster Einsatz: Schwarz", "Nächster Einsatz: Ungerade", "Nächster Einsatz: Manque (1 bis 18)",
            "Neu berechnen", "Zahlen" },
        { "Spanish", { "es" }, "es", "17, negro", "0, verde", "1, rojo", "Próxima apuesta: negro",
            "Próxima apuesta: impar", "Próxima apuesta: falta (1 a 18)", "Recalcular", "Números" },
        { "Italian", { "it_IT" }, "it", "17, nero", "0, verde", "1, rosso", "Prossima puntata: nero",
            "Prossima puntata: dispari", "Prossima puntata: manque (da 1 a 18)", "Ricalcola", "Numeri" },
        { "Brazilian Portuguese", { "pt-BR" }, "pt_BR", "17, preto", "0, verde", "1, vermelho", "Próxima aposta: preto",
            "Próxima aposta: ímpar", "Próxima aposta: baixos (1 a 18)", "Recalcular", "Números" },
        { "Portuguese from Portugal takes Brazil's words", { "pt_PT.UTF-8" }, "pt_BR", "17, preto", "0, verde",
            "1, vermelho", "Próxima aposta: preto", "Próxima aposta: ímpar", "Próxima aposta: baixos (1 a 18)",
            "Recalcular", "Números" },
        { "Russian", { "ru_RU.UTF-8" }, "ru", "17, чёрное", "0, зелёное", "1, красное", "Следующая ставка: чёрное",
            "Следующая ставка: нечет", "Следующая ставка: малые (от 1 до 18)", "Пересчитать", "Номера" },
        { "an unknown language, then French", { "ja_JP", "fr" }, "fr", "17, noir", "0, vert", "1, rouge",
            "Prochaine mise\u00a0: noir", "Prochaine mise\u00a0: impair", "Prochaine mise\u00a0: manque (1 à 18)",
            "Recalculer", "Numéros" },
        { "an unknown language alone gives English", { "ja_JP.UTF-8" }, "en", "17, black", "0, green", "1, red",
            "Next: BLACK", "Next: ODD", "Next: 1-18", "Re-Calculate", "Numbers" },
        { "English before French", { "en_GB", "fr" }, "en", "17, black", "0, green", "1, red", "Next: BLACK",
            "Next: ODD", "Next: 1-18", "Re-Calculate", "Numbers" },
        { "the C locale", { "C" }, "en", "17, black", "0, green", "1, red", "Next: BLACK", "Next: ODD", "Next: 1-18",
            "Re-Calculate", "Numbers" },
        { "no language reported", {}, "en", "17, black", "0, green", "1, red", "Next: BLACK", "Next: ODD", "Next: 1-18",
            "Re-Calculate", "Numbers" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Built afresh in each pass and destroyed at its end, so no case inherits the language of
        // the one before. The checks must run while it lives, since its destructor puts English
        // back.
        Started s(c.languages);
        EXPECT_EQ(fw::words_language(), c.language);
        EXPECT_EQ(s.name_of(s.board->Num_17), c.tile_17);
        EXPECT_EQ(s.name_of(s.board->Num_0), c.tile_0);
        EXPECT_EQ(s.name_of(s.board->Num_1), c.tile_1);
        EXPECT_EQ(s.name_of(s.board->Bet_Black), c.black);
        EXPECT_EQ(s.name_of(s.board->Bet_Odd), c.odd);
        EXPECT_EQ(s.name_of(s.board->Bet_1_18), c.low);
        EXPECT_EQ(s.name_of(s.board->ReCalculate), c.recalculate);
        // Looked up directly, with "grid" as the context, instead of through a control's node.
        EXPECT_EQ(fw::tr_in("grid", "Numbers"), c.grid);
        // The caption stays as the board draws it.
        EXPECT_EQ(s.board->ReCalculate->Caption(), "Re-Calculate");
    }
}

TEST(Words, AMissingOrDamagedCatalogueGivesEnglish)
{
    std::string const french(*fw::built_in_catalogue("fr"));
    std::string flipped = french;
    // Byte 19 is the highest of the little-endian 32-bit offset in bytes 16 to 19, so the offset
    // becomes at least 0x7f000000, over two thousand million, while the catalogue's length is
    // unchanged.
    flipped[19] = static_cast<char>(0x7f); // the translations' table far past the end
    struct {
        char const* name;
        // Each row holds a value, which the unchecked *c.bytes below relies on. The "empty" row is
        // a catalogue of zero bytes, not std::nullopt; having no catalogue at all is the next
        // test's case.
        std::optional<std::string> bytes;
    } const cases[] = {
        { "empty", std::string() },
        { "cut short in its tables", french.substr(0, 40) },
        { "cut short in its strings", french.substr(0, french.size() - 10) },
        { "a table offset past the end", flipped },
        { "not a catalogue", std::string("msgid \"Numbers\"\nmsgstr \"Numéros\"\n") },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // French is still the language asked for, so English in the checks below can only come
        // from the catalogue being turned down.
        Started s({ "fr_FR" }, [&](fw::headless::HeadlessBackend& b) { b.set_catalogue("fr", *c.bytes); });
        EXPECT_EQ(fw::words_language(), "en");
        EXPECT_EQ(s.name_of(s.board->Num_17), "17, black");
        EXPECT_EQ(s.name_of(s.board->Bet_Black), "Next: BLACK");
        EXPECT_EQ(s.name_of(s.board->ReCalculate), "Re-Calculate");
    }
}

TEST(Words, NoCatalogueForTheLanguageChosenGivesEnglish)
{
    // As on Linux where the file is not installed.
    EXPECT_EQ(fw::use_words("fr", std::nullopt), "en");
    EXPECT_EQ(fw::tr_in("grid", "Numbers"), "Numbers");
    // The tag is written with a hyphen where the language code has an underscore: "pt_BR" in use
    // gives "pt-BR".
    EXPECT_EQ(fw::words_language_tag(), "en");
    EXPECT_EQ(fw::use_words("pt_BR", std::string(*fw::built_in_catalogue("pt_BR"))), "pt_BR");
    EXPECT_EQ(fw::words_language_tag(), "pt-BR");
    // No Started object cleans up here, so the test restores English itself. The EXPECT checks
    // above do not end the test when they fail, so this line is still reached.
    fw::use_words("", std::nullopt);
}

TEST(Words, TheCatalogueKeepsContextsApartAndGivesNothingForAnUnknownWord)
{
    auto const french = fw::Catalogue::Parse(std::string(*fw::built_in_catalogue("fr")));
    // Ends the test if parsing failed, because each line below dereferences the result.
    ASSERT_TRUE(french);
    EXPECT_STREQ(french->Find("tile", "%d, black"), "%d, noir");
    // A null context looks only among words that have none, so an entry filed under "tile" must
    // not be found.
    EXPECT_EQ(french->Find(nullptr, "%d, black"), nullptr) << "the word has a context";
    EXPECT_EQ(french->Find("advice", "%d, black"), nullptr);
    EXPECT_EQ(french->Find(nullptr, "Morvane 3.0"), nullptr) << "left untranslated";
    EXPECT_EQ(french->Find(nullptr, "no such words"), nullptr);
}

TEST(Words, FillPutsEachArgumentInItsPlace)
{
    // Each pattern is filled with the same two arguments, "17" and "display". Numbered places
    // count from 1, so "%2$s before %1$s" swaps them. Position 0 and one too large for 32 bits
    // name no argument, and those placeholders must come out unchanged.
    struct {
        char const* pattern;
        char const* filled;
    } const cases[] = {
        { "%d, black", "17, black" },
        { "%s then %s", "17 then display" },
        { "%2$s before %1$s", "display before 17" },
        { "100%% of %s", "100% of 17" },
        { "%s, %s and %s", "17, display and %s" }, // a placeholder beyond the arguments stays
        { "%x and %", "%x and %" },
        { "%0$s %99999999999$s", "%0$s %99999999999$s" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(fw::fill(c.pattern, { "17", "display" }), c.filled);
    }
}

}
