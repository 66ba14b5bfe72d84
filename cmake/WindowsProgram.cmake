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

configure_file(${CMAKE_SOURCE_DIR}/app/windows/morvane.rc.in ${CMAKE_BINARY_DIR}/generated/morvane.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/generated/morvane.rc PROPERTIES
    OBJECT_DEPENDS "${MORVANE_ICON_ICO};${CMAKE_SOURCE_DIR}/app/windows/morvane.manifest")

add_executable(morvane WIN32 app/main.cpp ${CMAKE_BINARY_DIR}/generated/morvane.rc)
target_link_libraries(morvane PRIVATE morvane_entry morvane_framework_win32)
# Linked statically like every program of the build (see the top level);
# stripped, since nobody debugs the shipped program in place.
target_link_options(morvane PRIVATE $<$<CONFIG:Release>:-s>)
