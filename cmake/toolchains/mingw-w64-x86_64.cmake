# Cross-compiles for Windows with Debian's mingw-w64 (x86_64, posix thread model).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GRITWHEEL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GRITWHEEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GRITWHEEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${GRITWHEEL_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${GRITWHEEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The runtime libraries go into each program, so that it runs without DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# Tests and build steps that run a program run it under Wine.
find_program(GRITWHEEL_WINE NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(GRITWHEEL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${GRITWHEEL_WINE})
endif()
