# What a Windows user downloads, made by the windows_package target:
#   morvane-<version>-windows-x64.zip  the program, a read-me and the licence;
#   morvane-<version>-setup.exe        an installer made by NSIS's makensis
#                                      from packaging/windows/morvane.nsi.
# Both land at the top of the build folder, beside morvane.exe.

set(MORVANE_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
set(MORVANE_ZIP ${CMAKE_BINARY_DIR}/morvane-${PROJECT_VERSION}-windows-x64.zip)
set(MORVANE_SETUP ${CMAKE_BINARY_DIR}/morvane-${PROJECT_VERSION}-setup.exe)

# The read-me and the licence with Windows line ends, so that Notepad of any
# age shows them as they are meant.
set(MORVANE_README_TXT ${MORVANE_PACKAGE_DIR}/README.txt)
set(MORVANE_LICENSE_TXT ${MORVANE_PACKAGE_DIR}/LICENSE.txt)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/README.txt.in ${MORVANE_README_TXT}
    @ONLY NEWLINE_STYLE CRLF)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${MORVANE_LICENSE_TXT} @ONLY NEWLINE_STYLE CRLF)

# The zip holds its three files at the top, as a portable program's zip does.
add_custom_command(
    OUTPUT ${MORVANE_ZIP}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:morvane> ${MORVANE_PACKAGE_DIR}/morvane.exe
    COMMAND ${CMAKE_COMMAND} -E rm -f ${MORVANE_ZIP}
    COMMAND ${CMAKE_COMMAND} -E tar cf ${MORVANE_ZIP} --format=zip morvane.exe README.txt LICENSE.txt
    WORKING_DIRECTORY ${MORVANE_PACKAGE_DIR}
    DEPENDS morvane ${MORVANE_README_TXT} ${MORVANE_LICENSE_TXT}
    COMMENT "Zipping morvane.exe, README.txt and LICENSE.txt"
    VERBATIM)

find_program(MORVANE_MAKENSIS makensis DOC "NSIS's compiler, for the Windows installer (Debian package nsis)")
set(MORVANE_NSIS_SCRIPT ${CMAKE_SOURCE_DIR}/packaging/windows/morvane.nsi)
if(MORVANE_MAKENSIS)
    add_custom_command(
        OUTPUT ${MORVANE_SETUP}
        # -V2: warnings and errors only; -WX: a warning fails the build.
        COMMAND ${MORVANE_MAKENSIS} -V2 -WX -NOCD
            -DVERSION=${PROJECT_VERSION}
            -DPROGRAM_EXE=$<TARGET_FILE:morvane>
            -DLICENSE_TXT=${MORVANE_LICENSE_TXT}
            -DICON=${MORVANE_ICON_ICO}
            -DOUTFILE=${MORVANE_SETUP}
            ${MORVANE_NSIS_SCRIPT}
        DEPENDS morvane ${MORVANE_NSIS_SCRIPT} ${MORVANE_LICENSE_TXT} ${MORVANE_ICON_ICO}
        COMMENT "Making the installer with NSIS"
        VERBATIM)
else()
    add_custom_command(
        OUTPUT ${MORVANE_SETUP}
        COMMAND ${CMAKE_COMMAND} -E echo "The installer needs NSIS's makensis: ./tools/install-deps.sh test installs it (Debian package nsis)."
        COMMAND ${CMAKE_COMMAND} -E false
        VERBATIM)
endif()

add_custom_target(windows_package DEPENDS ${MORVANE_ZIP} ${MORVANE_SETUP})

# The tests build the packages first, then check the zip's files, and install,
# start, close and uninstall the program under wine on a display of their own.
if(MORVANE_BUILD_TESTS)
    add_subdirectory(tests/windows_package)
endif()
