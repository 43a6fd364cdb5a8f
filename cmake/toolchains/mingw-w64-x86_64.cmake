# Cross-compiles for Windows with Debian's mingw-w64 (x86_64, posix thread model).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# Tests and build steps that run a program run it under Wine.
find_program(GRITWHEEL_WINE NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(GRITWHEEL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${GRITWHEEL_WINE})
endif()
