# The board as a static web site: the program compiled to WebAssembly, its
# page, style sheet and scripts, a web app manifest, icons made from
# assets/icon.bmp, and a service worker that keeps it all offline.
#   site/       what is hosted (make web)
#   site-test/  the same with one test hook more, for the browser tests only

# WebAssembly memory at start: at 96 ppi the program needs the same memory
# all its life, 15 pages of 64 KiB, and one more is headroom
# (docs/PERFORMANCE.md). A denser screen grows it, to at most the maximum:
# the board at scale 4 with the 2x pictures takes about 12 MB, and on the
# largest phone screen held sideways (3208 x 1644 device pixels, scale 7.3)
# about 30 MB, briefly more while a turn of the phone swaps framebuffers.
set(MORVANE_WEB_MEMORY 1048576 CACHE STRING "The page's WebAssembly memory in bytes, a multiple of 64 KiB")
set(MORVANE_WEB_MAXIMUM_MEMORY 67108864 CACHE STRING "The most the page's WebAssembly memory grows to, in bytes")
set(MORVANE_WEB_STACK 65536 CACHE STRING "The page's C++ stack in bytes")

# The code is compiled at -O2, not for size: -Oz left a start-up of 326
# small functions, each compiled by the browser on its first call (Chromium
# compiles a module's functions lazily), against 128 at -O2, which halved
# the time from the module's arrival to the first frame for 2.4 KB more
# gzip. The link still makes the module and its JavaScript as small as it
# can.
set(MORVANE_WEB_LINK_OPTIONS
    -Oz
    # No main(): the page starts the program (app/main.cpp), so that it is
    # not started in the task that instantiates the module, nor left by
    # exit()'s thrown status.
    --no-entry
    # Made only when start.js asks, in a task after page.js's own.
    -sMODULARIZE=1
    -sEXPORT_NAME=createMorvane
    -sENVIRONMENT=web
    -sFILESYSTEM=0
    -sINITIAL_MEMORY=${MORVANE_WEB_MEMORY}
    # Grows only on a screen above 96 ppi: the framebuffers of density 2
    # and the device's size, and the 2x pictures once fetched.
    -sALLOW_MEMORY_GROWTH=1
    -sMAXIMUM_MEMORY=${MORVANE_WEB_MAXIMUM_MEMORY}
    -sTOTAL_STACK=${MORVANE_WEB_STACK}
    -sMALLOC=emmalloc
    -sDYNAMIC_EXECUTION=0 # no eval: the page's Content-Security-Policy allows none
    -sTEXTDECODER=2
    -sSUPPORT_LONGJMP=0)
# Strict mode needs no -sSTRICT_JS (which newer Emscripten refuses with
# MODULARIZE): the program's JavaScript ends page.js, whose first script's
# "use strict" covers the whole file.

# The page itself is written apart, once the files it names are in: it asks
# for each by its contents' version (cmake/stamp_versions.cmake).
set(MORVANE_WEB_PAGE_FILES
    ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest)
# The page's scripts, in the order they run, go out with the program's own
# JavaScript as one file, page.js: a browser opens at most six connections to
# a host over HTTP/1.1, and each script more is a request more before the
# board can start.
set(MORVANE_WEB_PAGE_SCRIPTS
    ${CMAKE_SOURCE_DIR}/web/first_frame.js
    ${CMAKE_SOURCE_DIR}/framework/web/board.js
    ${CMAKE_SOURCE_DIR}/framework/web/board_access.js
    ${CMAKE_SOURCE_DIR}/web/floating.js
    ${CMAKE_SOURCE_DIR}/web/touch_screen.js
    ${CMAKE_SOURCE_DIR}/web/start.js)

# The icons, once for both sites: the 32 x 32 emblem at 1x, 6x and 16x,
# each board pixel a square block.
set(MORVANE_WEB_ICONS "")
foreach(scale_size 1:32 6:192 16:512)
    string(REPLACE ":" ";" pair ${scale_size})
    list(GET pair 0 scale)
    list(GET pair 1 size)
    set(icon ${CMAKE_BINARY_DIR}/web-icons/icon-${size}.png)
    add_custom_command(
        OUTPUT ${icon}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/web-icons
        COMMAND icon_png ${CMAKE_SOURCE_DIR}/assets/icon.bmp ${icon} ${scale}
        DEPENDS icon_png ${CMAKE_SOURCE_DIR}/assets/icon.bmp
        COMMENT "Making the ${size} x ${size} web icon")
    list(APPEND MORVANE_WEB_ICONS ${icon})
endforeach()

# What the browser alone fetches, to install the site as an app: neither the
# page nor its service worker ever downloads these. The maskable icons, the
# emblem in the safe zone of a launcher's own shape (4x in 192, 12x in
# 512); and the install prompt's screenshots of the app's window, upright
# and sideways, the board drawn by the headless backend at twice the
# density after a spin, on the window's grey.
set(MORVANE_WEB_INSTALL_FILES "")
foreach(scale_size 4:192 12:512)
    string(REPLACE ":" ";" pair ${scale_size})
    list(GET pair 0 scale)
    list(GET pair 1 size)
    set(icon ${CMAKE_BINARY_DIR}/web-icons/icon-maskable-${size}.png)
    add_custom_command(
        OUTPUT ${icon}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/web-icons
        COMMAND icon_png ${CMAKE_SOURCE_DIR}/assets/icon.bmp ${icon} ${scale} ${size}
        DEPENDS icon_png ${CMAKE_SOURCE_DIR}/assets/icon.bmp
        COMMENT "Making the ${size} x ${size} maskable web icon")
    list(APPEND MORVANE_WEB_INSTALL_FILES ${icon})
endforeach()
foreach(form_size narrow:882:1568 wide:882:452)
    string(REPLACE ":" ";" triple ${form_size})
    list(GET triple 0 form)
    list(GET triple 1 width)
    list(GET triple 2 height)
    set(picture ${CMAKE_BINARY_DIR}/web-install/screenshot-${form}.png)
    add_custom_command(
        OUTPUT ${picture}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/web-install
        COMMAND first_frame_png --install ${width} ${height} ${picture}
        DEPENDS first_frame_png
        COMMENT "Drawing the ${form} install screenshot")
    list(APPEND MORVANE_WEB_INSTALL_FILES ${picture})
endforeach()

# Copies each file given into the site `site` as it is; the caller's
# `copied` (their paths in the site) and `names` gain them.
macro(morvane_copy_into_site site)
    foreach(source ${ARGN})
        get_filename_component(name ${source} NAME)
        add_custom_command(
            OUTPUT ${site}/${name}
            COMMAND ${CMAKE_COMMAND} -E copy ${source} ${site}/${name}
            DEPENDS ${source})
        list(APPEND copied ${site}/${name})
        list(APPEND names ${name})
    endforeach()
endmacro()

# One site in ${CMAKE_BINARY_DIR}/${folder}, from `program` and the page's
# files. The program is linked beside the site, in ${folder}-program/; its
# module goes into the site as morvane.wasm, and its JavaScript at the end of
# page.js.
function(morvane_web_site target folder program)
    set(site ${CMAKE_BINARY_DIR}/${folder})
    set(linked ${CMAKE_BINARY_DIR}/${folder}-program)
    set_target_properties(${program} PROPERTIES
        OUTPUT_NAME morvane
        SUFFIX .js
        RUNTIME_OUTPUT_DIRECTORY ${linked})
    target_link_options(${program} PRIVATE ${MORVANE_WEB_LINK_OPTIONS})

    add_custom_command(
        OUTPUT ${site}/morvane.wasm
        COMMAND ${CMAKE_COMMAND} -E copy ${linked}/morvane.wasm ${site}/morvane.wasm
        DEPENDS ${program})
    set(copied ${site}/morvane.wasm)
    set(names morvane.wasm)
    morvane_copy_into_site(${site} ${MORVANE_WEB_PAGE_FILES} ${MORVANE_WEB_ICONS})
    # The style sheet without its comments: the page holds it inline.
    add_custom_command(
        OUTPUT ${site}/page.css
        COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
        COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/web/page.css -DOUTPUT=${site}/page.css -DKIND=css
            -P ${CMAKE_SOURCE_DIR}/cmake/strip_comments.cmake
        DEPENDS ${CMAKE_SOURCE_DIR}/web/page.css ${CMAKE_SOURCE_DIR}/cmake/strip_comments.cmake)
    list(APPEND copied ${site}/page.css)
    list(APPEND names page.css)

    # The pictures and font of twice the density: fetched by the page only
    # where its screen needs them, so the service worker keeps them once
    # fetched and does not precache them (docs/WEB.md).
    add_custom_command(
        OUTPUT ${site}/art-2x.bin
        COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
        COMMAND pack_art ${site}/art-2x.bin
        DEPENDS pack_art
        COMMENT "Packing the pictures and font of twice the density for ${folder}")
    # The board at rest as it starts, shown by the page until the program
    # has drawn the same pixels on the canvas; only where the screen's
    # ratio is 1 or 2 (docs/WEB.md), so it is kept once fetched, as the 2x art.
    add_custom_command(
        OUTPUT ${site}/first-frame.png
        COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
        COMMAND first_frame_png ${site}/first-frame.png
        DEPENDS first_frame_png
        COMMENT "Drawing the board's first frame for ${folder}")
    set(lazy_names art-2x.bin first-frame.png)

    # The scripts name the module, the manifest and the 2x art by version.
    string(REPLACE ";" "\\;" scripts_argument "${MORVANE_WEB_PAGE_SCRIPTS}")
    add_custom_command(
        OUTPUT ${site}/page.js
        COMMAND ${CMAKE_COMMAND} -DOUTPUT=${site}/page.js "-DINPUTS=${scripts_argument}"
            -DAS_IS=${linked}/morvane.js -P ${CMAKE_SOURCE_DIR}/cmake/concatenate.cmake
        COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DINPUT=${site}/page.js -DOUTPUT=${site}/page.js
            -P ${CMAKE_SOURCE_DIR}/cmake/stamp_versions.cmake
        DEPENDS ${MORVANE_WEB_PAGE_SCRIPTS} ${program} ${site}/morvane.wasm ${site}/art-2x.bin
            ${site}/manifest.webmanifest ${site}/page.css
            ${CMAKE_SOURCE_DIR}/cmake/concatenate.cmake ${CMAKE_SOURCE_DIR}/cmake/stamp_versions.cmake
        COMMENT "Joining the page's scripts and the program of ${folder}")
    list(APPEND copied ${site}/page.js)
    list(APPEND names page.js)

    # The page holds its style sheet inline, with its hash in the page's
    # Content-Security-Policy, and names its scripts, module and icons by
    # version; neither keeps its comments.
    add_custom_command(
        OUTPUT ${site}/index.html
        COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/web/index.html -DOUTPUT=${site}/index.html
            -DKIND=html -P ${CMAKE_SOURCE_DIR}/cmake/strip_comments.cmake
        COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DINPUT=${site}/index.html
            -DOUTPUT=${site}/index.html -P ${CMAKE_SOURCE_DIR}/cmake/stamp_versions.cmake
        DEPENDS ${CMAKE_SOURCE_DIR}/web/index.html ${site}/page.js ${site}/page.css ${site}/morvane.wasm
            ${site}/icon-32.png ${site}/icon-192.png ${site}/first-frame.png
            ${CMAKE_SOURCE_DIR}/cmake/stamp_versions.cmake ${CMAKE_SOURCE_DIR}/cmake/strip_comments.cmake
        COMMENT "Writing the page of ${folder}")
    list(APPEND copied ${site}/index.html)
    list(APPEND names index.html)

    string(REPLACE ";" "\\;" names_argument "${names}")
    string(REPLACE ";" "\\;" lazy_argument "${lazy_names}")
    add_custom_command(
        OUTPUT ${site}/sw.js
        COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/sw.js.in
            "-DFILES=${names_argument}" "-DLAZY_FILES=${lazy_argument}"
            -P ${CMAKE_SOURCE_DIR}/cmake/web_service_worker.cmake
        DEPENDS ${copied} ${site}/art-2x.bin ${site}/first-frame.png ${program} ${CMAKE_SOURCE_DIR}/web/sw.js.in
            ${CMAKE_SOURCE_DIR}/cmake/web_service_worker.cmake
        COMMENT "Writing the service worker of ${folder}")
    list(APPEND names sw.js ${lazy_names})
    # Not in the worker's lists: only the browser fetches them, to install.
    morvane_copy_into_site(${site} ${MORVANE_WEB_INSTALL_FILES})
    add_custom_target(${target} ALL DEPENDS ${site}/sw.js ${site}/art-2x.bin ${site}/first-frame.png ${copied})
    add_dependencies(${target} ${program})

    # On every build, whatever else the folder holds goes.
    string(REPLACE ";" "\\;" keep_argument "${names}")
    add_custom_target(${target}_prune
        COMMAND ${CMAKE_COMMAND} -DSITE=${site} "-DKEEP=${keep_argument}" -P ${CMAKE_SOURCE_DIR}/cmake/prune_site.cmake)
    add_dependencies(${target} ${target}_prune)
    list(APPEND copied ${site}/sw.js ${site}/art-2x.bin ${site}/first-frame.png)
    set(${target}_NAMES ${names} PARENT_SCOPE)
    set(${target}_FILES ${copied} PARENT_SCOPE)
endfunction()

add_library(morvane_framework_web STATIC
    framework/web/dense_art.cpp framework/web/page_access.cpp framework/web/page_words.cpp framework/web/page_loop.cpp framework/web/web_backend.cpp)
target_link_libraries(morvane_framework_web PUBLIC morvane_framework morvane_catalogues)
# Built as the framework is, with memory.fill and memory.copy.
target_compile_options(morvane_framework_web PRIVATE -mbulk-memory)

add_executable(morvane app/main.cpp app/web_art.cpp)
target_link_libraries(morvane PRIVATE morvane_entry morvane_framework_web)
morvane_web_site(web_site site morvane)

# The site as one download, the same bit for bit from every build of one
# commit (tools/release/pack_zip.py): its files in a folder of their own,
# with fixed times, modes and order. make release puts it beside the others.
find_program(MORVANE_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(MORVANE_WEB_ARCHIVE_NAME morvane-${PROJECT_VERSION}-web)
set(MORVANE_WEB_ARCHIVE ${CMAKE_BINARY_DIR}/${MORVANE_WEB_ARCHIVE_NAME}.zip)
add_custom_command(
    OUTPUT ${MORVANE_WEB_ARCHIVE}
    COMMAND ${MORVANE_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/release/pack_zip.py ${MORVANE_WEB_ARCHIVE}
        ${MORVANE_SOURCE_DATE_EPOCH} ${CMAKE_BINARY_DIR}/site --prefix ${MORVANE_WEB_ARCHIVE_NAME} ${web_site_NAMES}
    DEPENDS ${web_site_FILES} ${CMAKE_SOURCE_DIR}/tools/release/pack_zip.py
    COMMENT "Packing the site into ${MORVANE_WEB_ARCHIVE_NAME}.zip"
    VERBATIM)
add_custom_target(web_site_archive DEPENDS ${MORVANE_WEB_ARCHIVE})
add_dependencies(web_site_archive web_site)

# The browser tests' variant: the same program with a hook that throws from
# a handler, so that they can see the error dialog. Never hosted.
if(MORVANE_BUILD_TESTS)
    add_executable(morvane_test_page app/main.cpp app/web_art.cpp tests/web/raise_hook.cpp)
    target_link_libraries(morvane_test_page PRIVATE morvane_entry morvane_framework_web)
    morvane_web_site(web_test_site site-test morvane_test_page)
endif()
