# Desktop integration and the Debian package: `cmake --install` puts the
# program, its menu entry and its icon in the usual places under the prefix;
# `cpack -G DEB` wraps the same files into a .deb.

# The icon theme wants a PNG; the program's own icon is a BMP.
add_executable(icon_png tools/icon_png/icon_png.cpp)
set(MORVANE_ICON_PNG ${CMAKE_BINARY_DIR}/generated/morvane.png)
add_custom_command(
    OUTPUT ${MORVANE_ICON_PNG}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND icon_png ${CMAKE_SOURCE_DIR}/assets/icon.bmp ${MORVANE_ICON_PNG}
    DEPENDS icon_png ${CMAKE_SOURCE_DIR}/assets/icon.bmp
    COMMENT "Converting the application icon to PNG")
add_custom_target(morvane_icon ALL DEPENDS ${MORVANE_ICON_PNG})

install(FILES packaging/morvane.desktop DESTINATION share/applications)
install(FILES ${MORVANE_ICON_PNG} DESTINATION share/icons/hicolor/32x32/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvane)
set(CPACK_PACKAGE_VENDOR "Morvane")
set(CPACK_PACKAGE_CONTACT "Morvane maintainers <morvane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Even-money bet advisor for single-zero roulette")
set(CPACK_PACKAGE_DESCRIPTION
    "A small always-on-top window: click the number that came up after each spin; it scores its last advice and lights the next even-money bet.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The run-time libraries (libsdl2-2.0-0, libx11-6, libc6, ...) come from the
# binary itself through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
