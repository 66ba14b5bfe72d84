# Tests of a Windows cross build run under wine on the build machine: CTest
# runs each test program through tools/wine/run_under_wine.sh, which keeps a
# wine prefix of this build's own; those of a WebAssembly build run under
# node. GoogleTest is built from Debian's sources with the cross compiler.
if(EMSCRIPTEN)
    # Each test program gets the real file system (the picture checks read
    # assets/) and ends with its own exit status. Its stack is the page's,
    # whatever the Emscripten release's default (5 MiB in Debian 12's, 64 KiB
    # in Debian 13's), and checked, so that a frame too big for the page
    # stops a test with a clear message rather than overwriting the heap.
    find_program(MORVANE_NODE node REQUIRED)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${MORVANE_NODE}")
    add_link_options(-sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
        -sTOTAL_STACK=${MORVANE_WEB_STACK} -sSTACK_OVERFLOW_CHECK=2
        -sWASM_ASYNC_COMPILATION=0) # node 18 and later have fetch(), which cannot read a file path
else()
    find_program(MORVANE_WINE wine REQUIRED)
    find_program(MORVANE_WINESERVER wineserver REQUIRED)

    set(MORVANE_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
    set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/tools/wine/run_under_wine.sh;${MORVANE_WINEPREFIX}")
endif()

find_path(MORVANE_GOOGLETEST_SOURCE CMakeLists.txt PATHS /usr/src/googletest NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT MORVANE_GOOGLETEST_SOURCE)
    message(FATAL_ERROR "The cross build needs GoogleTest's sources in /usr/src/googletest (package googletest).")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${MORVANE_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
if(NOT TARGET GTest::gtest_main) # GoogleTest 1.11 and later name them itself
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
endif()
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST) # the test programs run under wine only once they are built
