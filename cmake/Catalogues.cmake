# The program's words in other languages: po/LINGUAS names them, po/LL.po
# holds each, and msgfmt compiles each into locale/LL/LC_MESSAGES/morvane.mo
# in the build folder, beside the program, where it finds them as it finds
# /usr/share/locale from /usr/games. --check fails the build on a
# translation whose placeholders differ from its English.
find_program(MORVANE_MSGFMT msgfmt REQUIRED)
file(STRINGS ${CMAKE_SOURCE_DIR}/po/LINGUAS linguas_lines REGEX "^[^#]")
string(REGEX REPLACE "[ \t]+" ";" MORVANE_LANGUAGES "${linguas_lines}")
list(REMOVE_ITEM MORVANE_LANGUAGES "")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/po/LINGUAS)

set(MORVANE_CATALOGUES "")
set(MORVANE_PO_FILES "")
foreach(language IN LISTS MORVANE_LANGUAGES)
    set(mo ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES/morvane.mo)
    add_custom_command(
        OUTPUT ${mo}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES
        COMMAND ${MORVANE_MSGFMT} --check -o ${mo} ${CMAKE_SOURCE_DIR}/po/${language}.po
        DEPENDS ${CMAKE_SOURCE_DIR}/po/${language}.po
        COMMENT "Compiling the ${language} catalogue")
    list(APPEND MORVANE_CATALOGUES ${mo})
    list(APPEND MORVANE_PO_FILES ${CMAKE_SOURCE_DIR}/po/${language}.po)
endforeach()
add_custom_target(morvane_mo ALL DEPENDS ${MORVANE_CATALOGUES})

# A program that carries its catalogues carries only the words it says: the
# board's, the entry's and its own platform's, not the menu entry's, the
# AppStream text or another platform's (msggrep picks them by the files
# po/morvane.pot names for each). The native build carries them whole, for
# the tests.
# msggrep's * stops at a /: each folder is named.
if(EMSCRIPTEN)
    set(own_words -N framework/web/*)
elseif(WIN32)
    set(own_words -N framework/win32/* -N framework/win32/access/*)
endif()
set(MORVANE_CARRIED_DIR ${CMAKE_BINARY_DIR}/locale)
if(DEFINED own_words)
    find_program(MORVANE_MSGGREP msggrep REQUIRED)
    set(MORVANE_CARRIED_DIR ${CMAKE_BINARY_DIR}/generated/carried_locale)
    set(carried "")
    foreach(language IN LISTS MORVANE_LANGUAGES)
        set(folder ${MORVANE_CARRIED_DIR}/${language}/LC_MESSAGES)
        add_custom_command(
            OUTPUT ${folder}/morvane.mo
            COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
            COMMAND ${MORVANE_MSGGREP} -N advisor/* -N app/entry.cpp ${own_words}
                -o ${folder}/morvane.po ${CMAKE_SOURCE_DIR}/po/${language}.po
            COMMAND ${MORVANE_MSGFMT} --check --no-hash -o ${folder}/morvane.mo ${folder}/morvane.po
            DEPENDS ${CMAKE_SOURCE_DIR}/po/${language}.po
            COMMENT "Picking the ${language} words the program says"
            VERBATIM)
        list(APPEND carried ${folder}/morvane.mo)
    endforeach()
    set(MORVANE_CATALOGUES_CARRIED ${carried})
else()
    set(MORVANE_CATALOGUES_CARRIED ${MORVANE_CATALOGUES})
endif()

# The languages, and the catalogues themselves for a program that carries
# them (morvane_catalogues) or the names alone (morvane_catalogue_names).
set(catalogues_source ${CMAKE_BINARY_DIR}/generated/catalogues.cpp)
set(catalogue_names_source ${CMAKE_BINARY_DIR}/generated/catalogue_names.cpp)
add_custom_command(
    OUTPUT ${catalogues_source}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${catalogues_source} "-DLANGUAGES=${MORVANE_LANGUAGES}"
        -DMO_DIR=${MORVANE_CARRIED_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/EmbedCatalogues.cmake
    DEPENDS ${MORVANE_CATALOGUES_CARRIED} ${CMAKE_SOURCE_DIR}/cmake/EmbedCatalogues.cmake
    COMMENT "Embedding the catalogues"
    VERBATIM)
add_custom_command(
    OUTPUT ${catalogue_names_source}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${catalogue_names_source} "-DLANGUAGES=${MORVANE_LANGUAGES}" -DNAMES_ONLY=ON
        -P ${CMAKE_SOURCE_DIR}/cmake/EmbedCatalogues.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/EmbedCatalogues.cmake ${CMAKE_SOURCE_DIR}/po/LINGUAS
    COMMENT "Listing the catalogues"
    VERBATIM)
add_library(morvane_catalogues STATIC ${catalogues_source})
add_library(morvane_catalogue_names STATIC ${catalogue_names_source})
target_include_directories(morvane_catalogues PRIVATE ${CMAKE_SOURCE_DIR})
target_include_directories(morvane_catalogue_names PRIVATE ${CMAKE_SOURCE_DIR})
