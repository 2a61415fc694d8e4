# The DOS build (cmake/dos-i386.cmake): ZELTSFX.EXE, the self-extracting stub, from the same
# sources as the other stubs with the DOS host files (*_dos.cpp) and the runtime in this
# directory. ZELT_DOS_CHECKED builds the checked form, which stops at any copy that runs past
# the end of a segment.
option(ZELT_DOS_CHECKED "Check every copy against the segment's end" OFF)
# -march=i386: the default under -m16 is x86-64, whose cmov hangs real-mode emulators. The
# inlining limits and the loop and hoisting passes left out keep the code small (each
# instruction carries operand and address prefixes): the stub must stay within 48 KiB. No jump
# tables: a program in several code segments (zelt_dos_far_program) cannot route a table of
# addresses inside a function, and the post-link check refuses one.
add_compile_options(-m16 -march=i386 -ffreestanding -fno-pie -fno-pic -fno-stack-protector
  -fcf-protection=none -fno-asynchronous-unwind-tables -ffunction-sections -fdata-sections
  -mpreferred-stack-boundary=2 -fno-exceptions -fno-rtti -fno-threadsafe-statics
  -finline-limit=3 -fno-early-inlining -fno-partial-inlining -fno-ipa-cp-clone -fno-tree-ch
  -fno-tree-loop-optimize -fno-ivopts -fno-tree-pre -fno-code-hoisting -fno-jump-tables)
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
# fs/directory_search.cpp is left out too: the other hosts read a whole directory at the first
# search, while fs/directory_search_dos.cpp takes one name at a time from DOS.
zelt_host_sources(dos_shared_sources
  ${CMAKE_SOURCE_DIR}/archive/*.cpp ${CMAKE_SOURCE_DIR}/restore/*.cpp
  ${CMAKE_SOURCE_DIR}/codecs/*.cpp ${CMAKE_SOURCE_DIR}/fs/*.cpp ${CMAKE_SOURCE_DIR}/console/*.cpp)
list(FILTER dos_shared_sources EXCLUDE REGEX
  ".*/(lz_encode|lz_forward_finder|threads|threads_[a-z]+|status_row|status_area|screen_codes|cursor|host_video_adapter|directory_search)\\.cpp$")
# Each directory's files are compiled once, for the stub and for the packer's code segments
# alike. The stub's library takes them in the sorted order of their paths, as a library of the
# sources would: the link lays the stub out in that order.
set(dos_shared_dirs "")
foreach(source ${dos_shared_sources})
  get_filename_component(dir ${source} DIRECTORY)
  get_filename_component(dir ${dir} NAME)
  list(APPEND dos_shared_dirs ${dir})
  list(APPEND dos_${dir}_sources ${source})
endforeach()
list(REMOVE_DUPLICATES dos_shared_dirs)
set(dos_shared_objects "")
foreach(dir ${dos_shared_dirs})
  add_library(zelt_dos_${dir}_objects OBJECT ${dos_${dir}_sources})
  list(APPEND dos_shared_objects $<TARGET_OBJECTS:zelt_dos_${dir}_objects>)
endforeach()
add_library(zeltsfx_dos_shared STATIC ${dos_shared_objects})

# The packer's own part: its commands, the file selection, the encoder and one thread.
zelt_host_sources(dos_packer_sources ${CMAKE_SOURCE_DIR}/packer/*.cpp ${CMAKE_SOURCE_DIR}/select/*.cpp)
list(FILTER dos_packer_sources EXCLUDE REGEX ".*/main\\.cpp$")
add_library(zelt_dos_packer STATIC ${dos_packer_sources} ${CMAKE_SOURCE_DIR}/codecs/lz_encode.cpp
  ${CMAKE_SOURCE_DIR}/fs/threads_dos.cpp)
target_compile_definitions(zelt_dos_packer PRIVATE ZELT_VERSION="${PROJECT_VERSION}")

file(GLOB dos_sfx_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sfx/*.cpp)
add_library(zelt_dos_cxx_runtime OBJECT ${CMAKE_SOURCE_DIR}/sfx/cxx_runtime.cpp)
set(ZELT_DOS_LINK_FLAGS -m elf_i386 --gc-sections -nostdlib -L ${CMAKE_SOURCE_DIR}/dos)
set(dos_scripts ${CMAKE_SOURCE_DIR}/dos/mz_header.ld ${CMAKE_SOURCE_DIR}/dos/mz_data.ld)

# A DOS program from its objects and libraries: an ELF image by the linker script, then the MZ
# file that objcopy cuts out of it.
function(zelt_dos_image name exe script)
  set_target_properties(${name} PROPERTIES SUFFIX ".elf" LINKER_LANGUAGE CXX
    LINK_DEPENDS "${script};${dos_scripts}")
  target_link_options(${name} PRIVATE -T ${script})
  if(exe)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${ZELT_DOS_OBJCOPY} -O binary $<TARGET_FILE:${name}> ${CMAKE_BINARY_DIR}/${exe})
  endif()
endfunction()
function(zelt_dos_program name exe)
  add_executable(${name} ${ARGN})
  zelt_dos_image(${name} ${exe} ${CMAKE_SOURCE_DIR}/dos/mz.ld)
endfunction()
set(CMAKE_CXX_LINK_EXECUTABLE
  "${ZELT_DOS_LD} ${ZELT_DOS_LINK_FLAGS} <LINK_FLAGS> <OBJECTS> -o <TARGET> --start-group <LINK_LIBRARIES> --end-group")
string(REPLACE ";" " " CMAKE_CXX_LINK_EXECUTABLE "${CMAKE_CXX_LINK_EXECUTABLE}")

# The post-link tool of programs in several code segments, a program of this machine.
set(ZELT_FAR_LINK ${CMAKE_BINARY_DIR}/far_link)
add_custom_command(OUTPUT ${ZELT_FAR_LINK}
  COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -O2 -Wall -Wextra -Werror
    -o ${ZELT_FAR_LINK} ${CMAKE_SOURCE_DIR}/dos/tools/far_link.cpp
  DEPENDS ${CMAKE_SOURCE_DIR}/dos/tools/far_link.cpp VERBATIM)
add_custom_target(far_link_tool DEPENDS ${ZELT_FAR_LINK})

# A DOS program with more code than one segment holds (dos/mz_far.ld.in):
#   zelt_dos_far_program(name EXE SOURCES src... [LIBRARIES lib...] SEGMENT lib... [SEGMENT ...])
# Code segment 0 holds the sources, the LIBRARIES and the runtime; each SEGMENT the code of the
# static libraries listed after it (by their file names: keep them distinct). The linker runs
# under far_link, which links twice, routes every call between segments and every function
# address through the entries of the dispatcher, and fails the link on any reference to code it
# cannot prove safe. EXE "" makes only the ELF image with its relocations, linked once and not checked.
function(zelt_dos_far_program name exe)
  set(mode "")
  set(count 0)
  foreach(arg ${ARGN})
    if(arg STREQUAL "SOURCES" OR arg STREQUAL "LIBRARIES")
      set(mode ${arg})
    elseif(arg STREQUAL "SEGMENT")
      set(mode SEGMENT)
      math(EXPR count "${count} + 1")
    else()
      list(APPEND ${mode}_${count} ${arg})
      list(APPEND ${mode} ${arg})
    endif()
  endforeach()
  set(segment_script ${CMAKE_SOURCE_DIR}/dos/mz_far_segment.ld.in)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${segment_script})
  file(READ ${segment_script} segment_template)
  set(FAR_OTHER_SEGMENTS "")
  set(FAR_SEGMENT_SECTIONS "")
  foreach(k RANGE 1 ${count})
    set(FAR_SEGMENT_INPUTS "")
    foreach(lib ${SEGMENT_${k}})
      set(file ${CMAKE_STATIC_LIBRARY_PREFIX}${lib}${CMAKE_STATIC_LIBRARY_SUFFIX})
      string(APPEND FAR_OTHER_SEGMENTS "*${file}: ")
      string(APPEND FAR_SEGMENT_INPUTS "    *${file}:*(.text .text.*)\n")
    endforeach()
    math(EXPR next "${k} + 1")
    string(REPLACE "@K@" ${k} section "${segment_template}")
    string(REPLACE "@NEXT@" ${next} section "${section}")
    string(REPLACE "@FAR_SEGMENT_INPUTS@\n" "${FAR_SEGMENT_INPUTS}" section "${section}")
    string(APPEND FAR_SEGMENT_SECTIONS "${section}")
  endforeach()
  math(EXPR FAR_SEGMENT_END "${count} + 1")
  set(script ${CMAKE_BINARY_DIR}/${name}.ld)
  configure_file(${CMAKE_SOURCE_DIR}/dos/mz_far.ld.in ${script} @ONLY)
  add_executable(${name} ${SOURCES})
  target_link_libraries(${name} PRIVATE ${LIBRARIES} ${SEGMENT} zelt_dos_runtime)
  zelt_dos_image(${name} "${exe}" ${script})
  if(exe)
    set_target_properties(${name} PROPERTIES RULE_LAUNCH_LINK "${ZELT_FAR_LINK} link")
    add_dependencies(${name} far_link_tool)
  else()
    target_link_options(${name} PRIVATE -q)
  endif()
endfunction()

zelt_dos_program(zeltsfx ZELTSFX.EXE ${dos_sfx_sources})
target_link_libraries(zeltsfx PRIVATE zeltsfx_dos_shared zelt_dos_runtime)

# ZELT.EXE, the packer, in four code segments: 0 the start-up, the runtime and the host layer
# (fs/, console/); 1 the commands that walk an archive entry by entry; 2 the rest of the packer,
# the file selection and the encoder; 3 the format and the codecs. Each library names the files
# of one segment; the hot loops (a codec and what it calls) stay within one.
set(dos_command_sources ${dos_packer_sources})
list(FILTER dos_command_sources INCLUDE REGEX
  ".*/packer/(add_command|pack_file|list_command|repair_command|delete_command|extract_command)\\.cpp$")
set(dos_packer_rest_sources ${dos_packer_sources})
list(REMOVE_ITEM dos_packer_rest_sources ${dos_command_sources})
add_library(zelt_dos_seg_host STATIC $<TARGET_OBJECTS:zelt_dos_console_objects>
  $<TARGET_OBJECTS:zelt_dos_fs_objects>)
add_library(zelt_dos_seg_commands STATIC ${dos_command_sources})
add_library(zelt_dos_seg_packer STATIC ${dos_packer_rest_sources}
  ${CMAKE_SOURCE_DIR}/codecs/lz_encode.cpp ${CMAKE_SOURCE_DIR}/fs/threads_dos.cpp)
target_compile_definitions(zelt_dos_seg_packer PRIVATE ZELT_VERSION="${PROJECT_VERSION}")
add_library(zelt_dos_seg_formats STATIC $<TARGET_OBJECTS:zelt_dos_archive_objects>
  $<TARGET_OBJECTS:zelt_dos_codecs_objects> $<TARGET_OBJECTS:zelt_dos_restore_objects>)
zelt_dos_far_program(zelt ZELT.EXE
  SOURCES ${CMAKE_SOURCE_DIR}/packer/main.cpp ${CMAKE_SOURCE_DIR}/sfx/cxx_runtime.cpp
  LIBRARIES zelt_dos_seg_host
  SEGMENT zelt_dos_seg_commands SEGMENT zelt_dos_seg_packer SEGMENT zelt_dos_seg_formats)

# Helpers of the DOSBox tests: a key put into the keyboard buffer, memory taken away, the glyph
# patch and the status area on the emulated screen, the LZ encoder as the packer calls it, the
# directory search and file replacement of the DOS host, the pending-file queue.
file(GLOB dos_test_tools CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/dos/*.cpp)
foreach(tool ${dos_test_tools})
  get_filename_component(tool_name ${tool} NAME_WE)
  string(TOUPPER ${tool_name} tool_exe)
  zelt_dos_program(dos_${tool_name} ${tool_exe}.EXE ${tool} ${CMAKE_SOURCE_DIR}/sfx/cxx_runtime.cpp
    ${CMAKE_SOURCE_DIR}/codecs/lz_encode.cpp)
  target_link_libraries(dos_${tool_name} PRIVATE zelt_dos_packer zeltsfx_dos_shared zelt_dos_runtime)
endforeach()

# FARCALL.EXE: calls of every kind between two code segments. The refused image: faults that the
# post-link tool must find, for the test of its checks (dos_far_refused.elf, not run).
set(far_tests ${CMAKE_SOURCE_DIR}/tests/dos)
add_library(dos_far_calls_second STATIC ${far_tests}/far_calls/second_segment.cpp)
zelt_dos_far_program(dos_far_calls FARCALL.EXE SOURCES ${far_tests}/far_calls/first_segment.cpp
  SEGMENT dos_far_calls_second)
add_library(dos_far_refused_second STATIC ${far_tests}/far_refused/second_segment.cpp)
set_source_files_properties(${far_tests}/far_refused/second_segment.cpp PROPERTIES
  COMPILE_OPTIONS "-fjump-tables;--param=case-values-threshold=4")
zelt_dos_far_program(dos_far_refused "" SOURCES ${far_tests}/far_refused/first_segment.cpp
  SEGMENT dos_far_refused_second)
