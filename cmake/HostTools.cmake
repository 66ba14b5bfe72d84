# The build-time tools of a cross build: the font rasteriser, the picture
# embedder and packer and the icon converter run on the build machine, so
# they come from a native build of this project (MORVANE_HOST_BUILD).
set(MORVANE_HOST_BUILD "${CMAKE_SOURCE_DIR}/build/release" CACHE PATH
    "A native build of this project whose build-time tools the cross build runs")

set(host_tools font_baker embed_pictures icon_ico)
if(EMSCRIPTEN)
    list(APPEND host_tools icon_png pack_art first_frame_png) # the web site's icons, 2x art and first frame
else()
    list(APPEND host_tools pack_pictures) # the Windows program's 2x pictures
endif()
foreach(tool IN LISTS host_tools)
    set(location "${MORVANE_HOST_BUILD}/${tool}")
    if(NOT EXISTS "${location}")
        message(FATAL_ERROR "The cross build needs the native build's ${tool} at ${location}. "
            "Build it first: cmake --preset release && cmake --build --preset release --target ${tool} "
            "(make windows does both).")
    endif()
    add_executable(${tool} IMPORTED GLOBAL)
    set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION "${location}")
endforeach()
