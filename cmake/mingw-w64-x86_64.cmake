# Cross-compiles the Windows program (varnoske.exe) on Debian with MinGW-w64:
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# Debian's g++-mingw-w64-x86-64-posix package provides the compilers. The
# "-posix" flavour is the one whose C++ runtime has std::thread and friends;
# the program itself links the runtime statically (see CMakeLists.txt), so
# varnoske.exe needs no DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VARNOSKE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VARNOSKE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VARNOSKE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VARNOSKE_MINGW_PREFIX}-windres)

# Headers and libraries come from the MinGW-w64 tree only; programs run
# during the build (none so far) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VARNOSKE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
