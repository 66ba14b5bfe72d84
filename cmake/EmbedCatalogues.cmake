# Writes the C++ source that names the program's languages and, unless
# NAMES_ONLY, carries their compiled catalogues as bytes (the Windows program
# and the page, which read no file). Run as a script:
#   cmake -DOUTPUT=x.cpp -DLANGUAGES="fr;de" -DMO_DIR=dir [-DNAMES_ONLY=ON] -P EmbedCatalogues.cmake
set(names "")
set(arrays "")
set(table "")
foreach(language IN LISTS LANGUAGES)
    string(APPEND names "    \"${language}\",\n")
    if(NOT NAMES_ONLY)
        file(READ ${MO_DIR}/${language}/LC_MESSAGES/morvane.mo hex HEX)
        string(LENGTH "${hex}" hex_length)
        math(EXPR size "${hex_length} / 2")
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
        string(REGEX REPLACE "(([^,]*,){24})" "\\1\n    " bytes "${bytes}")
        string(MAKE_C_IDENTIFIER "${language}" id)
        string(APPEND arrays "unsigned char const mo_${id}[] = {\n    ${bytes}\n};\n")
        string(APPEND table "    if (language == \"${language}\")\n"
            "        return std::string_view(reinterpret_cast<char const*>(mo_${id}), ${size});\n")
    endif()
endforeach()
file(WRITE ${OUTPUT}.new
    "// Generated from po/ at build time (cmake/EmbedCatalogues.cmake). Do not edit.\n"
    "#include \"framework/words.h\"\n\nnamespace fw {\n\nnamespace {\n\n"
    "std::string const names[] = {\n${names}};\n\n${arrays}\n}\n\n"
    "std::span<std::string const> catalogue_languages() { return names; }\n\n"
    "std::optional<std::string_view> built_in_catalogue([[maybe_unused]] std::string_view language)\n{\n"
    "${table}    return std::nullopt;\n}\n\n}\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
