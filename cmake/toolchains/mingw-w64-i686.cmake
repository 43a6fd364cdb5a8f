# Cross-compiles for Windows with Debian's mingw-w64 (i686, posix thread model).
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# Tests and build steps that run a program run it under Wine's 32-bit loader (package wine32).
find_program(GRITWHEEL_WINE NAMES wine PATHS /usr/lib/wine NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(GRITWHEEL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${GRITWHEEL_WINE})
endif()
