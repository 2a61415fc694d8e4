// Calls between the code segments of a program with more code than one segment holds
// (dos/mz_far.ld.in, dos/tools/far_link.cpp). Every code segment begins with the same bytes: this
// dispatcher, then one entry per function that is called from another segment or whose address
// is taken, "pushw $index; jmp far_dispatch". A call or function pointer aimed at an entry thus
// works from any segment. far_entries (in the data segment) holds each entry's target: its offset
// and its segment, which the post-link tool writes relative to segment 0 and the start-up turns
// into a paragraph (dos/start_dos.cpp).
//
// Near calls push a 4-byte return address and the callee finds its arguments above it, so a call
// into another segment cannot leave a far return address on the stack. Both return addresses go
// to a side stack in the data segment instead: the caller's near return, then the far return into
// this segment's dispatcher; the callee is called near from the other segment's dispatcher and
// sees the stack exactly as its caller left it. On the way back only ECX and the flags change, so
// EAX:EDX (results of 64 bits), the callee-saved registers and a callee's "ret $4" (functions
// returning a structure through a hidden pointer) pass through. The side stack pointer is moved
// before its slots are written, so an interrupt handler that makes such a call in between finds
// them taken.
asm(R"(
  .section .far_dispatch,"ax"
  .globl far_dispatch
far_dispatch:                      # [esp]: entry index (2 bytes), near return (4), arguments
  xorl %eax, %eax
  popw %ax
  movl far_entries(,%eax,4), %eax  # low word: offset, high word: segment
  movl %eax, %edx
  shrl $16, %edx
  movzwl %ax, %eax
  movw %cs, %cx
  cmpw %cx, %dx
  jne 1f
  jmpl *%eax                       # in this segment: a plain jump
1:
  subl $8, far_side_sp             # two slots: the near return, then the far return
  movl far_side_sp, %ecx
  cmpl $far_side_stack, %ecx
  jb far_side_overflow
  popl 4(%ecx)
  pushw %cs                        # a far call of far_enter in the target's segment
  pushw $2f
  pushw %dx
  pushw $far_enter
  lretw
2:
  movl far_side_sp, %ecx
  pushl 4(%ecx)
  addl $8, far_side_sp
  retl
far_enter:                         # [esp]: far return, arguments; EAX: the target's offset
  movl far_side_sp, %ecx
  popl (%ecx)
  calll *%eax
  movl far_side_sp, %ecx
  pushl (%ecx)
  lretw
far_side_overflow:                 # calls nested deeper than the side stack holds: as abort
  movw $0x4C03, %ax
  int $0x21

  .data
  .p2align 2
far_side_sp:
  .long far_side_stack_end
  .bss
  .p2align 2
far_side_stack:
  .space 8 * 256
far_side_stack_end:
  .text
)");
