# The Windows program: a GUI-subsystem executable with its icon, version
# information and manifest, linked statically so that it needs no DLL that
# does not come with Windows.
enable_language(RC)

set(MORVANE_ICON_ICO ${CMAKE_BINARY_DIR}/generated/morvane.ico)
add_custom_command(
    OUTPUT ${MORVANE_ICON_ICO}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND icon_ico ${CMAKE_SOURCE_DIR}/assets/icon.bmp ${MORVANE_ICON_ICO}
    DEPENDS $<TARGET_FILE:icon_ico> ${CMAKE_SOURCE_DIR}/assets/icon.bmp
    COMMENT "Converting the application icon to a Windows icon")

# The version information's description in each language of po/ as well,
# one string block for each, from the same catalogues as the program's words.
set(description "Morvane 3.0 even-money advisor for single-zero roulette")
file(READ ${CMAKE_SOURCE_DIR}/app/windows/morvane.rc.in rc_text)
string(FIND "${rc_text}" "N_(\"${description}\")" description_at)
if(description_at LESS 0)
    message(FATAL_ERROR "app/windows/morvane.rc.in does not describe the program as \"${description}\"")
endif()
set(MORVANE_VERSION_BLOCKS "")
set(MORVANE_VERSION_TRANSLATIONS "")
# Windows' language ids for the catalogues' languages.
set(lcid_fr 0x040C)
set(lcid_de 0x0407)
set(lcid_es 0x0C0A)
set(lcid_it 0x0410)
set(lcid_pt_BR 0x0416)
set(lcid_ru 0x0419)
foreach(language IN LISTS MORVANE_LANGUAGES)
    if(NOT DEFINED lcid_${language})
        message(FATAL_ERROR "cmake/WindowsProgram.cmake: no Windows language id for ${language} (po/LINGUAS)")
    endif()
    file(READ ${CMAKE_SOURCE_DIR}/po/${language}.po po_text)
    # The msgstr's lines, wrapped or not, after the description's msgid.
    if(NOT po_text MATCHES "\nmsgid \"${description}\"\nmsgstr ((\"[^\n]*\"\n)+)")
        message(FATAL_ERROR "po/${language}.po has no entry for "${description}"")
    endif()
    string(REGEX REPLACE "\"\n\"" "" translated "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "^\"|\"\n$" "" translated "${translated}")
    if(translated STREQUAL "")
        set(translated "${description}")
    endif()
    string(REPLACE "0x" "" block_id ${lcid_${language}})
    string(APPEND MORVANE_VERSION_BLOCKS
        "        BLOCK \"${block_id}04B0\"\n        BEGIN\n"
        "            VALUE \"CompanyName\", \"The Morvane developers\"\n"
        "            VALUE \"FileDescription\", \"${translated}\"\n"
        "            VALUE \"FileVersion\", \"${PROJECT_VERSION}\"\n"
        "            VALUE \"InternalName\", \"morvane\"\n"
        "            VALUE \"LegalCopyright\", \"Copyright (c) 2026 The Morvane developers. MIT licence.\"\n"
        "            VALUE \"OriginalFilename\", \"morvane.exe\"\n"
        "            VALUE \"ProductName\", \"Morvane\"\n"
        "            VALUE \"ProductVersion\", \"${PROJECT_VERSION}\"\n"
        "        END\n")
    string(APPEND MORVANE_VERSION_TRANSLATIONS ", ${lcid_${language}}, 1200")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/po/${language}.po)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/app/windows/morvane.rc.in ${CMAKE_BINARY_DIR}/generated/morvane.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/generated/morvane.rc PROPERTIES
    OBJECT_DEPENDS "${MORVANE_ICON_ICO};${CMAKE_SOURCE_DIR}/app/windows/morvane.manifest")

add_executable(morvane WIN32 app/main.cpp ${CMAKE_BINARY_DIR}/generated/morvane.rc)
target_link_libraries(morvane PRIVATE morvane_entry morvane_framework_win32)
# Linked statically like every program of the build (see the top level);
# stripped, since nobody debugs the shipped program in place.
target_link_options(morvane PRIVATE $<$<CONFIG:Release>:-s>)
