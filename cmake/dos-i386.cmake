# Real-mode DOS programs for a 386 or later, built with this machine's own g++ (g++-multilib):
#   cmake -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=cmake/dos-i386.cmake
# The compiler emits 32-bit code with the prefixes that run it in 16-bit real mode; the programs
# are freestanding, on the project's own runtime in dos/, and linked into MZ files by dos/mz.ld.
# The programs are run by DOSBox (scripts/test-dos.sh).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++)
set(ZELT_DOS ON CACHE BOOL "The DOS build" FORCE)
# Nothing of the host's libraries can be linked: the compiler's checks build libraries only.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# The compiler's flags for real mode are the build's own (dos/dos.cmake), so that a change to
# them reaches every DOS build directory.
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-Os")
find_program(ZELT_DOS_LD ld REQUIRED)
find_program(ZELT_DOS_OBJCOPY objcopy REQUIRED)
