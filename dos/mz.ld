/* The MZ layout of a real-mode DOS program for a 386 or later, made without relocations: the
   code in a segment of its own at CS, then the data (read-only data, data, bss, heap and stack)
   in one segment that the start-up puts into DS, ES and SS. The script computes the 32-byte MZ
   header itself; the file is the ELF output passed through objcopy -O binary.

   Memory the program asks of DOS at load: the bss and the smallest stack (the heap is taken at
   run time, so a machine short of memory still runs the program, which says so itself). */
OUTPUT_FORMAT("elf32-i386")
ENTRY(dos_start)

MIN_STACK = DEFINED(MIN_STACK) ? MIN_STACK : 0x1000;

SECTIONS
{
  /* The header is counted in the image: code offsets start after it. */
  .header 0 : AT(0) {
    SHORT(0x5A4D)                                    /* "MZ" */
    SHORT(IMAGE_SIZE % 512)                          /* bytes in the last page */
    SHORT((IMAGE_SIZE + 511) / 512)                  /* pages */
    SHORT(0)                                         /* relocation entries */
    SHORT(2)                                         /* header paragraphs */
    SHORT((BSS_AND_STACK + 15) / 16)                 /* minimum paragraphs beyond the image */
    SHORT(0xFFFF)                                    /* maximum: DOS gives the largest block */
    SHORT(DATA_PARAGRAPH)                            /* SS, relative to the image */
    SHORT(DATA_IMAGE_END + BSS_AND_STACK)            /* SP: above the bss */
    SHORT(0)                                         /* checksum */
    SHORT(dos_start)                                 /* IP */
    SHORT(0)                                         /* CS, relative to the image */
    SHORT(0x1C)                                      /* relocation table offset */
    SHORT(0)                                         /* overlay */
    LONG(0)
  }

  /* Code: CS is the image's first paragraph, so offsets here are file offsets less 32. */
  .text 0 : AT(32) {
    *(.text.dos_start)
    *(.text .text.*)
  }
  CODE_END = 32 + SIZEOF(.text);
  DATA_PARAGRAPH = (CODE_END + 15) / 16 - 2;

  /* Data: offsets from 0 in their own segment. */
  .data 0 : AT(DATA_PARAGRAPH * 16 + 32) {
    *(.rodata .rodata.*)
    . = ALIGN(4);
    init_array_start = .;
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array))
    init_array_end = .;
    *(.data .data.*)
    . = ALIGN(4);
  }
  DATA_IMAGE_END = SIZEOF(.data);
  IMAGE_SIZE = DATA_PARAGRAPH * 16 + 32 + DATA_IMAGE_END;

  .bss DATA_IMAGE_END (NOLOAD) : {
    bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(16);
    bss_end = .;
  }
  BSS_AND_STACK = SIZEOF(.bss) + MIN_STACK;
  heap_start = bss_end;

  ASSERT(DATA_IMAGE_END + BSS_AND_STACK <= 0x10000, "the data, bss and stack exceed one segment")

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.gnu*) *(.fini_array*) }
}
