# Shared by the mingw-w64 toolchain files, which set CMAKE_SYSTEM_PROCESSOR before including it.
set(CMAKE_SYSTEM_NAME Windows)

set(GRITWHEEL_MINGW_TRIPLE ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
set(CMAKE_C_COMPILER ${GRITWHEEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GRITWHEEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${GRITWHEEL_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${GRITWHEEL_MINGW_TRIPLE})
# wxWidgets for the target, as scripts/build-wx-mingw.sh leaves it in its cache; FindwxWidgets
# looks for wx-config and its libraries below the find roots only.
if(NOT GRITWHEEL_WX_PREFIX)
    if(DEFINED ENV{GRITWHEEL_CACHE})
        set(GRITWHEEL_WX_CACHE $ENV{GRITWHEEL_CACHE})
    elseif(DEFINED ENV{XDG_CACHE_HOME})
        set(GRITWHEEL_WX_CACHE $ENV{XDG_CACHE_HOME}/gritwheel)
    else()
        set(GRITWHEEL_WX_CACHE $ENV{HOME}/.cache/gritwheel)
    endif()
    set(GRITWHEEL_WX_PREFIX ${GRITWHEEL_WX_CACHE}/wx-mingw-${CMAKE_SYSTEM_PROCESSOR})
endif()
if(EXISTS ${GRITWHEEL_WX_PREFIX}/bin/wx-config)
    # The real folder: wx-config names its files by it, and a path below a root stays as it is.
    file(REAL_PATH ${GRITWHEEL_WX_PREFIX} GRITWHEEL_WX_FOLDER)
    list(APPEND CMAKE_FIND_ROOT_PATH ${GRITWHEEL_WX_FOLDER})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The runtime libraries go into each program, so that it runs without DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
