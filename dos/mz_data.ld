/* The data segment of a DOS program (dos/mz.ld, dos/mz_far.ld.in): read-only data, data, bss,
   then heap and stack, at offsets from 0 in one segment that the start-up puts into DS, ES and SS.
   It follows the code, whose end in the file the including script gives as CODE_END. */
  DATA_PARAGRAPH = (CODE_END + 15) / 16 - 2;

  .data 0 : AT(DATA_PARAGRAPH * 16 + 32) {
    *(.rodata .rodata.*)
    . = ALIGN(4);
    init_array_start = .;
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array))
    init_array_end = .;
    *(.data .data.*)
    . = ALIGN(4);
    /* The targets of the entries of a program in several code segments (dos/far_dispatch.cpp),
       written by the post-link tool: none in a program of one code segment. */
    far_entries = .;
    . += FAR_ENTRY_COUNT * 4;
    far_entries_end = .;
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
