// The start of a real-mode DOS program: segments, stack, bss, constructors, main and the end
// through DOS. DOS starts the program with DS = ES = the program prefix and SS:SP from the MZ
// header (dos/mz.ld), which puts the stack above the bss in the data segment.
#include <cstdint>
#include <cstdlib>

#include "dos/dos.h"
#include "dos/heap.h"

extern "C" {
int main(int argc, char** argv);
extern void (*init_array_start[])();
extern void (*init_array_end[])();
// The targets of the entries of a program in several code segments (dos/far_dispatch.cpp): an
// offset and a segment relative to the first code segment; none in a program of one segment.
extern std::uint16_t far_entries[][2];
extern std::uint16_t far_entries_end[][2];
[[noreturn]] void dos_run(std::uint32_t stackTop);
}

// The stack gets this much at the top of the data segment; the heap lies between the bss and it.
constexpr std::uint32_t kStackBytes = 0x2000;

asm(R"(
  .section .text.dos_start,"ax"
  .globl dos_start
dos_start:
  movw 2, %ax                # from the prefix: the first paragraph beyond the program's memory
  movw %ds, %dx
  movw %ss, %bx
  movw %bx, %cs:dos_data_segment
  movw %dx, %cs:dos_prefix_segment
  subw %bx, %ax              # paragraphs from the data segment on
  movw %bx, %ds
  movw %bx, %es
  movzwl %sp, %esp
  cld
  movl $bss_start, %edi      # the bss is all zeros
  movl $bss_end, %ecx
  subl %edi, %ecx
  xorl %edx, %edx
  pushl %eax
  xorl %eax, %eax
  rep stosb
  popl %eax
  movzwl %ax, %eax           # the stack moves to the top of that, at most the segment's end
  cmpl $0x1000, %eax
  jb 1f
  movl $0x1000, %eax
1:
  shll $4, %eax
  subl $16, %eax
  movl %eax, %esp
  pushl %eax
  calll dos_run
  .globl dos_data_segment
dos_data_segment: .word 0
  .globl dos_prefix_segment
dos_prefix_segment: .word 0
  .text
)");

namespace zelt::dos {

std::uint16_t DataSegment() {
  std::uint16_t v;
  asm volatile("movw %%cs:dos_data_segment, %0" : "=r"(v));
  return v;
}

std::uint16_t ProgramPrefix() {
  std::uint16_t v;
  asm volatile("movw %%cs:dos_prefix_segment, %0" : "=r"(v));
  return v;
}

}  // namespace zelt::dos

// Runs on the stack at the top of the memory DOS gave (at most the end of the data segment);
// the heap takes what lies between the bss and the stack's share.
extern "C" [[noreturn]] void dos_run(std::uint32_t stackTop) {
  // This runs in the first code segment, before any call into another one.
  std::uint16_t code;
  asm("movw %%cs, %0" : "=r"(code));
  for (auto* e = far_entries; e != far_entries_end; ++e) (*e)[1] += code;
  zelt::dos::StartHeap(stackTop > kStackBytes ? stackTop - kStackBytes : 0);
  // DOS gave the program its largest block; what lies beyond the data segment goes back, for
  // the blocks the program asks of DOS later (int 21h 48h).
  zelt::dos::Registers r;
  r.eax = 0x4A00;
  r.ebx = zelt::dos::DataSegment() - zelt::dos::ProgramPrefix() + (stackTop + 16) / 16;
  r.es = zelt::dos::ProgramPrefix();
  zelt::dos::Int21(r);
  for (auto* f = init_array_start; f != init_array_end; ++f) (*f)();
  std::exit(main(0, nullptr));
}

extern "C" [[noreturn]] void _Exit(int code) {
  asm volatile("int $0x21" : : "a"(0x4C00 | (code & 0xFF)));
  __builtin_unreachable();
}

extern "C" [[noreturn]] void exit(int code) { _Exit(code); }
