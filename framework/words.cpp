#include "framework/words.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace fw {

namespace {

// The layout of a .mo file (GNU gettext's manual, "The Format of MO Files"):
// a magic number, whose byte order is the file's, a revision, the count of
// strings, and the offsets of two tables of (length, offset) pairs: the
// original strings, sorted, and their translations. Each string ends in NUL.
constexpr std::uint32_t mo_magic = 0x950412de;
constexpr std::uint32_t mo_magic_swapped = 0xde120495;

std::uint32_t read_u32(std::string_view bytes, std::size_t at, bool swapped)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    if (swapped)
        value = (value >> 24) | ((value >> 8) & 0xff00) | ((value << 8) & 0xff0000) | (value << 24);
    return value;
}

// The string of the table entry at `at`, or nothing where it lies outside
// the file or does not end in NUL.
std::optional<std::string_view> table_string(std::string_view bytes, std::size_t at, bool swapped)
{
    if (at > bytes.size() || bytes.size() - at < 8)
        return std::nullopt;
    std::uint64_t const length = read_u32(bytes, at, swapped);
    std::uint64_t const offset = read_u32(bytes, at + 4, swapped);
    if (offset + length >= bytes.size() || bytes[offset + length] != '\0')
        return std::nullopt;
    return bytes.substr(offset, length);
}

struct Words {
    std::optional<Catalogue> catalogue;
    std::string language = "en";
};

Words& words()
{
    static Words in_use;
    return in_use;
}

// "fr_CA.UTF-8@euro", "fr-CA", "FR": the language ("fr") and region ("CA").
std::pair<std::string, std::string> split_tag(std::string_view tag)
{
    tag = tag.substr(0, tag.find_first_of(".@"));
    std::size_t const dash = tag.find_first_of("_-");
    std::string language(tag.substr(0, dash));
    std::string region(dash == std::string_view::npos ? std::string_view() : tag.substr(dash + 1));
    for (char& c : language)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (char& c : region)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    // "zh-Hant-TW": a script between them; the region is the last part.
    if (std::size_t const last = region.find_last_of("_-"); last != std::string::npos)
        region = region.substr(last + 1);
    return { language, region };
}

}

std::optional<Catalogue> Catalogue::Parse(std::string bytes)
{
    Catalogue catalogue;
    catalogue.m_bytes = std::move(bytes);
    std::string_view const all = catalogue.m_bytes;
    if (all.size() < 28)
        return std::nullopt;
    std::uint32_t const magic = read_u32(all, 0, false);
    if (magic != mo_magic && magic != mo_magic_swapped)
        return std::nullopt;
    bool const swapped = magic == mo_magic_swapped;
    if ((read_u32(all, 4, swapped) >> 16) != 0) // a major revision this reader does not know
        return std::nullopt;
    std::uint64_t const count = read_u32(all, 8, swapped);
    std::uint64_t const originals = read_u32(all, 12, swapped);
    std::uint64_t const translations = read_u32(all, 16, swapped);
    if (count > all.size() / 16 || originals + count * 8 > all.size() || translations + count * 8 > all.size())
        return std::nullopt;
    catalogue.m_entries.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        auto const key = table_string(all, originals + i * 8, swapped);
        auto const text = table_string(all, translations + i * 8, swapped);
        if (!key || !text)
            return std::nullopt;
        // The header (empty msgid) and plural forms (the singular's
        // translation is the text up to the first NUL) need nothing more.
        catalogue.m_entries.push_back({ *key, std::string_view(text->data()) });
    }
    std::sort(catalogue.m_entries.begin(), catalogue.m_entries.end(),
        [](Entry const& a, Entry const& b) { return a.key < b.key; });
    return catalogue;
}

char const* Catalogue::Find(char const* context, std::string_view msgid) const
{
    std::string key;
    if (context)
        key.append(context).append(1, '\4');
    key.append(msgid);
    auto const found = std::lower_bound(m_entries.begin(), m_entries.end(), key,
        [](Entry const& entry, std::string const& wanted) { return entry.key < wanted; });
    if (found == m_entries.end() || found->key != key || found->text.empty())
        return nullptr;
    return found->text.data();
}

std::string choose_language(std::span<std::string const> preferred, std::span<std::string const> available)
{
    auto const has = [&](std::string const& name) {
        return std::find(available.begin(), available.end(), name) != available.end();
    };
    for (std::string const& tag : preferred) {
        auto const [language, region] = split_tag(tag);
        if (language.empty())
            continue;
        if (language == "en" || language == "c" || language == "posix")
            return "";
        if (!region.empty() && has(language + "_" + region))
            return language + "_" + region;
        if (has(language))
            return language;
        // A reader of Portuguese from Portugal is better served by Brazil's
        // words than by English.
        for (std::string const& name : available)
            if (name.starts_with(language + "_"))
                return name;
    }
    return "";
}

std::string const& use_words(std::string const& language, std::optional<std::string> bytes)
{
    Words& in_use = words();
    in_use.catalogue.reset();
    in_use.language = "en";
    if (language.empty() || !bytes)
        return in_use.language;
    in_use.catalogue = Catalogue::Parse(std::move(*bytes));
    if (in_use.catalogue)
        in_use.language = language;
    return in_use.language;
}

std::string const& words_language() { return words().language; }

std::string words_language_tag()
{
    std::string tag = words().language;
    std::replace(tag.begin(), tag.end(), '_', '-');
    return tag;
}

std::string_view tr(char const* msgid) { return tr_in(nullptr, msgid); }

std::string_view tr_in(char const* context, char const* msgid)
{
    Words const& in_use = words();
    if (in_use.catalogue)
        if (char const* text = in_use.catalogue->Find(context, msgid))
            return text;
    return msgid;
}

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args)
{
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            out += pattern[i];
            continue;
        }
        if (pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t at = i + 1;
        std::size_t index = next;
        std::size_t digits = at;
        while (digits < pattern.size() && pattern[digits] >= '0' && pattern[digits] <= '9')
            ++digits;
        bool const positional = digits > at && digits - at <= 2 && digits < pattern.size() && pattern[digits] == '$';
        if (positional) {
            index = 0;
            for (std::size_t d = at; d < digits; ++d)
                index = index * 10 + static_cast<std::size_t>(pattern[d] - '0');
            index -= 1; // "%0$s" wraps past every argument, and stays as it is
            at = digits + 1;
        }
        if (at < pattern.size() && (pattern[at] == 's' || pattern[at] == 'd') && index < args.size()) {
            out += args.begin()[index];
            if (!positional)
                ++next;
            i = at;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

}
