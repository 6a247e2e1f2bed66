# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (the POSIX-thread variant).
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...
# QUAVEL_WINDOWS_LIBS is the prefix holding the static libpng and libjpeg built for this
# target by scripts/windows.sh (default: build-win-deps/prefix in the source tree).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(QUAVEL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${QUAVEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUAVEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${QUAVEL_MINGW_TRIPLE}-windres)

if(NOT QUAVEL_WINDOWS_LIBS)
    if(DEFINED ENV{QUAVEL_WINDOWS_LIBS})
        set(QUAVEL_WINDOWS_LIBS $ENV{QUAVEL_WINDOWS_LIBS})
    else()
        get_filename_component(QUAVEL_WINDOWS_LIBS "${CMAKE_CURRENT_LIST_DIR}/../build-win-deps/prefix" ABSOLUTE)
    endif()
endif()
# try_compile projects read this file again: hand them the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUAVEL_WINDOWS_LIBS)

set(CMAKE_FIND_ROOT_PATH /usr/${QUAVEL_MINGW_TRIPLE} ${QUAVEL_WINDOWS_LIBS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Every module and program links statically: nothing needs the MinGW runtime DLLs next to it,
# and libraries resolve to their archives (JUCE's bare "z" would otherwise find the DLL
# import library of zlib).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
