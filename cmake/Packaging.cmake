# Desktop integration and the Debian package: `cmake --install` puts the
# program, its menu entry and its icon in the usual places under the prefix;
# `cpack -G DEB` wraps the same files into a .deb.

# The icon theme wants a PNG; the program's own icon is a BMP.
add_executable(icon_png tools/icon_png/icon_png.cpp)
find_package(ZLIB REQUIRED)
target_link_libraries(icon_png PRIVATE ZLIB::ZLIB)
set(MORVANE_ICON_PNG ${CMAKE_BINARY_DIR}/generated/morvane.png)
add_custom_command(
    OUTPUT ${MORVANE_ICON_PNG}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND icon_png ${CMAKE_SOURCE_DIR}/assets/icon.bmp ${MORVANE_ICON_PNG}
    DEPENDS icon_png ${CMAKE_SOURCE_DIR}/assets/icon.bmp
    COMMENT "Converting the application icon to PNG")
add_custom_target(morvane_icon ALL DEPENDS ${MORVANE_ICON_PNG})

# The menu entry's Name, GenericName, Comment and Keywords in every language
# of po/, merged from the same catalogues as the program's words.
set(MORVANE_DESKTOP ${CMAKE_BINARY_DIR}/generated/morvane.desktop)
add_custom_command(
    OUTPUT ${MORVANE_DESKTOP}
    COMMAND ${MORVANE_MSGFMT} --check --desktop --template=${CMAKE_SOURCE_DIR}/packaging/morvane.desktop.in
        -d ${CMAKE_SOURCE_DIR}/po -o ${MORVANE_DESKTOP}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/morvane.desktop.in ${CMAKE_SOURCE_DIR}/po/LINGUAS ${MORVANE_PO_FILES}
    COMMENT "Merging the menu entry's translations")
add_custom_target(morvane_desktop ALL DEPENDS ${MORVANE_DESKTOP})
install(FILES ${MORVANE_DESKTOP} DESTINATION share/applications)
install(FILES ${MORVANE_ICON_PNG} DESTINATION share/icons/hicolor/32x32/apps)
foreach(language IN LISTS MORVANE_LANGUAGES)
    install(FILES ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES/morvane.mo
        DESTINATION share/locale/${language}/LC_MESSAGES)
endforeach()

# What software centres list: AppStream metadata, with the release of the
# newest changelog entry, and the project's web address and a screenshot
# there, which whoever publishes the package sets (placeholders under
# .invalid, as for the maintainer).
set(MORVANE_APPSTREAM_ID invalid.morvane.Morvane)
set(MORVANE_HOMEPAGE_URL "https://morvane.invalid/"
    CACHE STRING "The project's web address, for the AppStream metadata")
set(MORVANE_SCREENSHOT_URL "https://morvane.invalid/board-advice.png"
    CACHE STRING "Where software centres find the screenshot (docs/board-advice.png), for the AppStream metadata")
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT changelog_trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "packaging/changelog: the newest entry has no date: ${changelog_trailer}")
endif()
set(release_day ${CMAKE_MATCH_1})
set(release_year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} release_month)
if(release_month LESS 0)
    message(FATAL_ERROR "packaging/changelog: '${CMAKE_MATCH_2}' is not a month")
endif()
math(EXPR release_month "${release_month} + 1")
if(release_month LESS 10)
    set(release_month 0${release_month})
endif()
set(MORVANE_RELEASE_DATE ${release_year}-${release_month}-${release_day})
set(MORVANE_METAINFO ${CMAKE_BINARY_DIR}/generated/${MORVANE_APPSTREAM_ID}.metainfo.xml)
# Filled in, then its summary, description and caption merged from po/ (the
# file's name, *.metainfo.xml, tells msgfmt its rules).
set(metainfo_template ${CMAKE_BINARY_DIR}/generated/template/${MORVANE_APPSTREAM_ID}.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/packaging/morvane.metainfo.xml.in ${metainfo_template} @ONLY)
add_custom_command(
    OUTPUT ${MORVANE_METAINFO}
    COMMAND ${MORVANE_MSGFMT} --check --xml --template=${metainfo_template} -d ${CMAKE_SOURCE_DIR}/po
        -o ${MORVANE_METAINFO}
    DEPENDS ${metainfo_template} ${CMAKE_SOURCE_DIR}/po/LINGUAS ${MORVANE_PO_FILES}
    COMMENT "Merging the AppStream metadata's translations")
add_custom_target(morvane_metainfo ALL DEPENDS ${MORVANE_METAINFO})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
install(FILES ${MORVANE_METAINFO} DESTINATION share/metainfo)

# The manual page and the changelog, compressed the way Debian wants them:
# gzip at its best, without the file's name and time, so that the same
# sources give the same bytes.
function(morvane_gzip source output)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
        COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" gzip ${source} ${output}
        DEPENDS ${source}
        COMMENT "Compressing ${source}"
        VERBATIM)
endfunction()
set(MORVANE_MANUAL_GZ ${CMAKE_BINARY_DIR}/generated/morvane.6.gz)
set(MORVANE_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/generated/changelog.gz)
morvane_gzip(${CMAKE_SOURCE_DIR}/packaging/morvane.6 ${MORVANE_MANUAL_GZ})
morvane_gzip(${CMAKE_SOURCE_DIR}/packaging/changelog ${MORVANE_CHANGELOG_GZ})
add_custom_target(morvane_documents ALL DEPENDS ${MORVANE_MANUAL_GZ} ${MORVANE_CHANGELOG_GZ})

# The copyright file in Debian's machine-readable format, carrying LICENSE's
# text: each line indented by one space, an empty line written as " .".
file(READ ${CMAKE_SOURCE_DIR}/LICENSE MORVANE_LICENSE_TEXT)
string(REGEX REPLACE "\n$" "" MORVANE_LICENSE_TEXT "${MORVANE_LICENSE_TEXT}")
string(REGEX REPLACE "\n\n" "\n.\n" MORVANE_LICENSE_TEXT "${MORVANE_LICENSE_TEXT}")
string(REGEX REPLACE "\n" "\n " MORVANE_LICENSE_TEXT "${MORVANE_LICENSE_TEXT}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${MORVANE_LICENSE_TEXT}")
set(MORVANE_COPYRIGHT_HOLDER "${CMAKE_MATCH_1}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${CMAKE_BINARY_DIR}/generated/copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)

install(FILES ${MORVANE_MANUAL_GZ} DESTINATION share/man/man6)
install(FILES ${CMAKE_BINARY_DIR}/generated/copyright ${MORVANE_CHANGELOG_GZ} DESTINATION share/doc/morvane)

# Whoever publishes the package should put a working address here.
set(MORVANE_PACKAGE_MAINTAINER "The Morvane developers <developers@morvane.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvane)
set(CPACK_PACKAGE_VENDOR "The Morvane developers")
set(CPACK_PACKAGE_CONTACT "${MORVANE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "even-money bet advisor for single-zero roulette")
# Below the summary, lines of at most 80 characters; CPack indents each by one space.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A small window that stays above other windows, to sit beside a game of
single-zero roulette. After each spin the player clicks the number that
came up; the window scores its previous advice as a win or a miss, runs a
short progress bar and lights its next advice: one of the even-money bets
1-18, EVEN, RED, BLACK, ODD or 19-36.
.
It writes no files and keeps no state between runs.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A game, so its program lives in /usr/games with a section-6 manual page.
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The run-time libraries it links (libx11-6, libxcursor1, libc6) come from
# the binary itself through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ATK's bridge is opened at run time, where assistive technology is on,
# and so named by hand, as Debian's policy asks for a library loaded with
# dlopen: the package that holds it here (libatk-bridge2.0-0 on Debian 12,
# libatk-bridge2.0-0t64 on 13). It brings ATK and GLib with it.
execute_process(
    COMMAND dpkg-query -S "*/libatk-bridge-2.0.so.0"
    OUTPUT_VARIABLE bridge_owner
    ERROR_QUIET
    OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX MATCH "^[a-z0-9.+-]+" MORVANE_BRIDGE_PACKAGE "${bridge_owner}")
if(NOT MORVANE_BRIDGE_PACKAGE)
    set(MORVANE_BRIDGE_PACKAGE "libatk-bridge2.0-0t64 | libatk-bridge2.0-0")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${MORVANE_BRIDGE_PACKAGE}")
set(CPACK_STRIP_FILES ON)
# The same package from every build of one commit: every time in it is the
# source's own. cpack reads SOURCE_DATE_EPOCH from its environment; the
# project's config file, read by cpack before it packs, sets the one from
# configure time unless the caller gave one. The modes of the folders and of
# the ar members are made under cpack's umask, so a release runs it under
# 022, as dpkg-buildpackage does (tools/release/make_release.sh).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/generated/cpack_project_config.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
    "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n"
    "    set(ENV{SOURCE_DATE_EPOCH} ${MORVANE_SOURCE_DATE_EPOCH})\n"
    "endif()\n")
include(CPack)
