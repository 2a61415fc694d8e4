// Code segment 1 of the refused image (first_segment.cpp): a switch compiled to a jump table
// (absolute references from data to code that are no function's start), a 16-bit call into
// segment 0 (a PC-relative reference that no entry can serve: it pushes a 2-byte return), and a
// read of a word that lives in segment 0's code through this segment's CS.
int Chosen(int x, int y) {
  switch (x) {
    case 0:
      return y * 37;
    case 1:
      return y + 23;
    case 2:
      return y ^ 5;
    case 3:
      return y << 9;
    case 4:
      return y - 64;
    case 5:
      return y | 12;
    case 6:
      return y * y;
    default:
      return 0;
  }
}

asm(R"(
  .section .text.RefusedReferences,"ax"
  .globl RefusedReferences
RefusedReferences:
  callw RefusedTarget
  movw %cs:dos_data_segment, %ax
  retl
)");
