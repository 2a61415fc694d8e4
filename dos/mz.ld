/* The MZ layout of a real-mode DOS program for a 386 or later, made without relocations: the
   code in a segment of its own at CS, then the data (read-only data, data, bss, heap and stack)
   in one segment that the start-up puts into DS, ES and SS. The script computes the 32-byte MZ
   header itself; the file is the ELF output passed through objcopy -O binary. A program with
   more code than one segment holds is laid out by dos/mz_far.ld.in instead.

   Memory the program asks of DOS at load: the bss and the smallest stack (the heap is taken at
   run time, so a machine short of memory still runs the program, which says so itself). */
OUTPUT_FORMAT("elf32-i386")
ENTRY(dos_start)

MIN_STACK = DEFINED(MIN_STACK) ? MIN_STACK : 0x1000;
FAR_ENTRY_COUNT = 0;

SECTIONS
{
  INCLUDE mz_header.ld

  /* Code: CS is the image's first paragraph, so offsets here are file offsets less 32. */
  .text 0 : AT(32) {
    *(.text.dos_start)
    *(.text .text.*)
  }
  CODE_END = 32 + SIZEOF(.text);

  INCLUDE mz_data.ld
}
