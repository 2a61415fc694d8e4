/* The 32-byte MZ header of a DOS program (dos/mz.ld, dos/mz_far.ld.in), computed from the
   layout that the including script gives: the image needs no relocations, as the code starts at
   CS and the start-up takes every other segment from it. The symbols are the including script's:
   IMAGE_SIZE, BSS_AND_STACK, DATA_PARAGRAPH, DATA_IMAGE_END. */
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
