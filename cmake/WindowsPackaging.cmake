# What a Windows user downloads, made by the windows_package target:
#   morvane-<version>-windows-x64.zip  the program, a read-me and the licence;
#   morvane-<version>-setup.exe        an installer made by NSIS's makensis
#                                      from packaging/windows/morvane.nsi.
# Both land at the top of the build folder, beside morvane.exe.
#
# Given a code-signing certificate, morvane.exe, the installer and the
# uninstaller inside it are signed with Authenticode (packaging/windows/sign.sh):
#   MORVANE_SIGN_PKCS12         the certificate with its private key (.p12/.pfx)
#   MORVANE_SIGN_PASSWORD_FILE  a file holding its password
#   MORVANE_SIGN_TIMESTAMP_URL  an RFC 3161 timestamp server (optional)
# Without them the packages are unsigned, and the build says so.
set(MORVANE_SIGN_PKCS12 "" CACHE FILEPATH "Code-signing certificate (PKCS#12) for the Windows packages; empty: unsigned")
set(MORVANE_SIGN_PASSWORD_FILE "" CACHE FILEPATH "File holding the password of MORVANE_SIGN_PKCS12")
set(MORVANE_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 timestamp server for the signatures; empty: none")
set(MORVANE_SIGN_SCRIPT ${CMAKE_SOURCE_DIR}/packaging/windows/sign.sh)
if(MORVANE_SIGN_PKCS12 OR MORVANE_SIGN_PASSWORD_FILE)
    if(NOT MORVANE_SIGN_PKCS12 OR NOT MORVANE_SIGN_PASSWORD_FILE)
        message(FATAL_ERROR "Signing needs both MORVANE_SIGN_PKCS12 and MORVANE_SIGN_PASSWORD_FILE.")
    endif()
    foreach(file ${MORVANE_SIGN_PKCS12} ${MORVANE_SIGN_PASSWORD_FILE})
        if(NOT EXISTS "${file}")
            message(FATAL_ERROR "Signing: ${file} does not exist.")
        endif()
    endforeach()
    find_program(MORVANE_OSSLSIGNCODE osslsigncode REQUIRED DOC "Authenticode signing (Debian package osslsigncode)")
    set(MORVANE_SIGNED ON)
else()
    set(MORVANE_SIGNED OFF)
endif()

set(MORVANE_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
# The morvane.exe that both packages ship: the built one, signed when signing.
set(MORVANE_PACKAGED_EXE ${MORVANE_PACKAGE_DIR}/morvane.exe)
set(MORVANE_ZIP ${CMAKE_BINARY_DIR}/morvane-${PROJECT_VERSION}-windows-x64.zip)
set(MORVANE_SETUP ${CMAKE_BINARY_DIR}/morvane-${PROJECT_VERSION}-setup.exe)

# The read-me and the licence with Windows line ends, so that Notepad of any
# age shows them as they are meant.
set(MORVANE_README_TXT ${MORVANE_PACKAGE_DIR}/README.txt)
set(MORVANE_LICENSE_TXT ${MORVANE_PACKAGE_DIR}/LICENSE.txt)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/README.txt.in ${MORVANE_README_TXT}
    @ONLY NEWLINE_STYLE CRLF)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${MORVANE_LICENSE_TXT} @ONLY NEWLINE_STYLE CRLF)

set(sign_arguments ${MORVANE_SIGN_PKCS12} ${MORVANE_SIGN_PASSWORD_FILE} ${MORVANE_SIGN_TIMESTAMP_URL})
if(MORVANE_SIGNED)
    add_custom_command(
        OUTPUT ${MORVANE_PACKAGED_EXE}
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:morvane> ${MORVANE_PACKAGED_EXE}
        COMMAND ${MORVANE_SIGN_SCRIPT} ${MORVANE_PACKAGED_EXE} ${sign_arguments}
        DEPENDS morvane ${MORVANE_SIGN_SCRIPT} ${MORVANE_SIGN_PKCS12} ${MORVANE_SIGN_PASSWORD_FILE}
        COMMENT "Signing morvane.exe"
        VERBATIM)
else()
    add_custom_command(
        OUTPUT ${MORVANE_PACKAGED_EXE}
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:morvane> ${MORVANE_PACKAGED_EXE}
        DEPENDS morvane
        VERBATIM)
endif()

# Both packages come out the same bit for bit from every build of one commit:
# the zip's times, modes and order are fixed (tools/release/pack_zip.py), the
# installer's files carry the source's time and its PE header none.
find_program(MORVANE_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(MORVANE_TOUCH touch REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(MORVANE_PACK_ZIP ${CMAKE_SOURCE_DIR}/tools/release/pack_zip.py)

# The zip holds its three files at the top, as a portable program's zip does.
add_custom_command(
    OUTPUT ${MORVANE_ZIP}
    COMMAND ${MORVANE_PYTHON3} ${MORVANE_PACK_ZIP} ${MORVANE_ZIP} ${MORVANE_SOURCE_DATE_EPOCH} ${MORVANE_PACKAGE_DIR}
        morvane.exe README.txt LICENSE.txt
    DEPENDS ${MORVANE_PACKAGED_EXE} ${MORVANE_README_TXT} ${MORVANE_LICENSE_TXT} ${MORVANE_PACK_ZIP}
    COMMENT "Zipping morvane.exe, README.txt and LICENSE.txt"
    VERBATIM)

find_program(MORVANE_MAKENSIS makensis DOC "NSIS's compiler, for the Windows installer (Debian package nsis)")
set(MORVANE_NSIS_SCRIPT ${CMAKE_SOURCE_DIR}/packaging/windows/morvane.nsi)
if(MORVANE_MAKENSIS)
    set(nsis_sign_defines "")
    if(MORVANE_SIGNED)
        # The script signs the uninstaller (!uninstfinalize) and the installer (!finalize).
        set(nsis_sign_defines
            -DSIGN_SCRIPT=${MORVANE_SIGN_SCRIPT}
            -DSIGN_PKCS12=${MORVANE_SIGN_PKCS12}
            -DSIGN_PASSWORD_FILE=${MORVANE_SIGN_PASSWORD_FILE}
            -DSIGN_TIMESTAMP_URL=${MORVANE_SIGN_TIMESTAMP_URL})
    endif()
    # The installer keeps each file's time and installs it with it: the
    # files go in from a folder of their own, dated as the source is.
    set(installer_input ${CMAKE_BINARY_DIR}/installer-input)
    add_custom_command(
        OUTPUT ${MORVANE_SETUP}
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${installer_input}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${installer_input}
        COMMAND ${CMAKE_COMMAND} -E copy ${MORVANE_PACKAGED_EXE} ${MORVANE_LICENSE_TXT} ${installer_input}
        COMMAND ${MORVANE_TOUCH} -d @${MORVANE_SOURCE_DATE_EPOCH} ${installer_input}/morvane.exe ${installer_input}/LICENSE.txt
        # -V2: warnings and errors only; -WX: a warning fails the build.
        COMMAND ${MORVANE_MAKENSIS} -V2 -WX -NOCD
            -DVERSION=${PROJECT_VERSION}
            -DPROGRAM_EXE=${installer_input}/morvane.exe
            -DLICENSE_TXT=${installer_input}/LICENSE.txt
            -DICON=${MORVANE_ICON_ICO}
            -DOUTFILE=${MORVANE_SETUP}
            -DHEADER_FILE=${installer_input}/header.exe
            -DHEADER_TOOL=${CMAKE_SOURCE_DIR}/tools/release/zero_pe_timestamp.py
            ${nsis_sign_defines}
            ${MORVANE_NSIS_SCRIPT}
        DEPENDS ${MORVANE_PACKAGED_EXE} ${MORVANE_NSIS_SCRIPT} ${MORVANE_LICENSE_TXT} ${MORVANE_ICON_ICO}
            ${CMAKE_SOURCE_DIR}/tools/release/zero_pe_timestamp.py
        COMMENT "Making the installer with NSIS"
        VERBATIM)
else()
    add_custom_command(
        OUTPUT ${MORVANE_SETUP}
        COMMAND ${CMAKE_COMMAND} -E echo "The installer needs NSIS's makensis: ./tools/install-deps.sh test installs it (Debian package nsis)."
        COMMAND ${CMAKE_COMMAND} -E false
        VERBATIM)
endif()

if(MORVANE_SIGNED)
    add_custom_target(windows_package DEPENDS ${MORVANE_ZIP} ${MORVANE_SETUP})
else()
    add_custom_target(windows_package
        COMMAND ${CMAKE_COMMAND} -E echo "The Windows packages are unsigned: make windows-package SIGN_PKCS12=... SIGN_PASSWORD_FILE=... signs them (docs/WINDOWS.md: Signing)."
        DEPENDS ${MORVANE_ZIP} ${MORVANE_SETUP}
        VERBATIM)
endif()

# The tests build the packages first, then check the zip's files, and install,
# start, close and uninstall the program under wine on a display of their own.
if(MORVANE_BUILD_TESTS)
    add_subdirectory(tests/windows_package)
endif()
