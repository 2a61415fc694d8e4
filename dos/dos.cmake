# The DOS build (cmake/dos-i386.cmake): ZELTSFX.EXE, the self-extracting stub, from the same
# sources as the other stubs with the DOS host files (*_dos.cpp) and the runtime in this
# directory. ZELT_DOS_CHECKED builds the checked form, which stops at any copy that runs past
# the end of a segment.
option(ZELT_DOS_CHECKED "Check every copy against the segment's end" OFF)
# -march=i386: the default under -m16 is x86-64, whose cmov hangs real-mode emulators. The
# inlining limits and the loop and hoisting passes left out keep the code small (each
# instruction carries operand and address prefixes): the stub must stay within 48 KiB.
add_compile_options(-m16 -march=i386 -ffreestanding -fno-pie -fno-pic -fno-stack-protector
  -fcf-protection=none -fno-asynchronous-unwind-tables -ffunction-sections -fdata-sections
  -mpreferred-stack-boundary=2 -fno-exceptions -fno-rtti -fno-threadsafe-statics
  -finline-limit=3 -fno-early-inlining -fno-partial-inlining -fno-ipa-cp-clone -fno-tree-ch
  -fno-tree-loop-optimize -fno-ivopts -fno-tree-pre -fno-code-hoisting)
add_compile_definitions(ZELT_DOS)
if(ZELT_DOS_CHECKED)
  add_compile_definitions(ZELT_DOS_CHECKED)
endif()

file(GLOB dos_runtime_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/dos/*.cpp)
add_library(zelt_dos_runtime STATIC ${dos_runtime_sources})
# The memory functions must not be turned back into calls to themselves.
set_source_files_properties(${CMAKE_SOURCE_DIR}/dos/memory_functions.cpp PROPERTIES
  COMPILE_OPTIONS -fno-tree-loop-distribute-patterns)

# What the stub shares with the packer, as in the other builds, less the encoder, threads and
# the terminal's status area (escape sequences), whose DOS form is console/status_area_dos.cpp,
# the cursor through escape sequences (console/cursor_dos.cpp uses the BIOS) and the adapter of
# hosts without a VGA (console/video_adapter_dos.cpp is the real one).
zelt_host_sources(dos_shared_sources
  ${CMAKE_SOURCE_DIR}/archive/*.cpp ${CMAKE_SOURCE_DIR}/restore/*.cpp
  ${CMAKE_SOURCE_DIR}/codecs/*.cpp ${CMAKE_SOURCE_DIR}/fs/*.cpp ${CMAKE_SOURCE_DIR}/console/*.cpp)
list(FILTER dos_shared_sources EXCLUDE REGEX
  ".*/(lz_encode|lz_forward_finder|threads|threads_[a-z]+|status_row|status_area|screen_codes|cursor|host_video_adapter)\\.cpp$")
add_library(zeltsfx_dos_shared STATIC ${dos_shared_sources})

file(GLOB dos_sfx_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sfx/*.cpp)
set(ZELT_DOS_LINK_FLAGS -m elf_i386 --gc-sections -nostdlib -T ${CMAKE_SOURCE_DIR}/dos/mz.ld)

# A DOS program from its objects and libraries: an ELF image by the linker script, then the MZ
# file that objcopy cuts out of it.
function(zelt_dos_program name exe)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES SUFFIX ".elf" LINKER_LANGUAGE CXX
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/dos/mz.ld)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${ZELT_DOS_OBJCOPY} -O binary $<TARGET_FILE:${name}> ${CMAKE_BINARY_DIR}/${exe})
endfunction()
set(CMAKE_CXX_LINK_EXECUTABLE
  "${ZELT_DOS_LD} ${ZELT_DOS_LINK_FLAGS} <OBJECTS> -o <TARGET> --start-group <LINK_LIBRARIES> --end-group")
string(REPLACE ";" " " CMAKE_CXX_LINK_EXECUTABLE "${CMAKE_CXX_LINK_EXECUTABLE}")

zelt_dos_program(zeltsfx ZELTSFX.EXE ${dos_sfx_sources})
target_link_libraries(zeltsfx PRIVATE zeltsfx_dos_shared zelt_dos_runtime)

# Helpers of the DOSBox tests: a key put into the keyboard buffer, memory taken away, the glyph
# patch and the status area on the emulated screen, the LZ encoder with the window finder.
file(GLOB dos_test_tools CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/dos/*.cpp)
foreach(tool ${dos_test_tools})
  get_filename_component(tool_name ${tool} NAME_WE)
  string(TOUPPER ${tool_name} tool_exe)
  zelt_dos_program(dos_${tool_name} ${tool_exe}.EXE ${tool} ${CMAKE_SOURCE_DIR}/sfx/cxx_runtime.cpp
    ${CMAKE_SOURCE_DIR}/codecs/lz_encode.cpp ${CMAKE_SOURCE_DIR}/codecs/lz_forward_finder.cpp)
  target_link_libraries(dos_${tool_name} PRIVATE zeltsfx_dos_shared zelt_dos_runtime)
endforeach()
