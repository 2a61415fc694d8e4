# Links INPUTS (objects and libraries, separated by '|') by the DOS linker script into OUT,
# whatever the code's size, and fails on any symbol that nothing defines. Run by dos/dos.cmake.
string(REPLACE "|" ";" INPUTS "${INPUTS}")
file(REMOVE ${OUT})
# The script includes its parts from its own directory.
get_filename_component(script_dir ${SCRIPT} DIRECTORY)
execute_process(
  COMMAND ${LD} -m elf_i386 --gc-sections -nostdlib --noinhibit-exec -L ${script_dir} -T ${SCRIPT}
    -o ${OUT}
    --start-group ${INPUTS} --end-group
  ERROR_VARIABLE errors OUTPUT_QUIET)
string(REGEX MATCHALL "undefined reference to [^\n]*" undefined "${errors}")
if(undefined)
  list(REMOVE_DUPLICATES undefined)
  string(REPLACE ";" "\n" undefined "${undefined}")
  message(FATAL_ERROR "The DOS packer has undefined symbols:\n${undefined}")
endif()
if(NOT EXISTS ${OUT})
  message(FATAL_ERROR "The DOS packer could not be linked:\n${errors}")
endif()
