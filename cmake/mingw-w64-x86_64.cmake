# Cross-building the Windows programs (x86-64) with MinGW-w64 on a Linux machine:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The posix-threads variant of the compiler is used, because its runtime has std::thread.
# Test programs are run through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZELT_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZELT_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZELT_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ZELT_MINGW_PREFIX}-windres)
set(CMAKE_STRIP ${ZELT_MINGW_PREFIX}-strip CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${ZELT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

find_program(ZELT_WINE wine)
if(ZELT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZELT_WINE})
endif()
