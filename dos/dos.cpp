// The interrupt calls and far copies of dos/dos.h.
#include "dos/dos.h"

#include <cstddef>

// Registers as laid out in memory: eax 0, ebx 4, ecx 8, edx 12, esi 16, edi 20, ds 24, es 26,
// carry 28. A segment of 0 stands for the data segment, which SS always is.
static_assert(offsetof(zelt::dos::Registers, ds) == 24 &&
              offsetof(zelt::dos::Registers, es) == 26 &&
              offsetof(zelt::dos::Registers, carry) == 28 &&
              offsetof(zelt::dos::Registers, zero) == 29);

// Each stub loads the registers from the record at 8(%ebp). EAX and DS go in last, over the stack,
// because both are needed to read the record; the two pops leave the carry from stc or clc
// untouched. After the interrupt DS is taken from SS again before the record is written, and EBP
// must have survived, since it finds the record. In the flags word bit 0 is the carry and bit 6
// the zero flag: a low byte of 41h sets both fields.
#define ZELT_DOS_INTERRUPT(name, number)                                        \
  asm(".text\n"                                                                 \
      ".globl " #name "\n" #name                                                \
      ":\n"                                                                     \
      "  pushl %ebp\n  movl %esp, %ebp\n"                                       \
      "  pushl %ebx\n  pushl %esi\n  pushl %edi\n  pushw %ds\n  pushw %es\n"    \
      "  movl 8(%ebp), %eax\n"                                                  \
      "  movw 26(%eax), %dx\n  testw %dx, %dx\n  jnz 1f\n  movw %ss, %dx\n1:\n" \
      "  movw %dx, %es\n"                                                       \
      "  movw 24(%eax), %dx\n  testw %dx, %dx\n  jnz 1f\n  movw %ss, %dx\n1:\n" \
      "  pushw %dx\n  pushl 0(%eax)\n"                                          \
      "  movl 4(%eax), %ebx\n  movl 8(%eax), %ecx\n  movl 12(%eax), %edx\n"     \
      "  movl 16(%eax), %esi\n  movl 20(%eax), %edi\n"                          \
      "  cmpb $0, 28(%eax)\n  je 2f\n  stc\n  jmp 3f\n2:\n  clc\n3:\n"          \
      "  popl %eax\n  popw %ds\n"                                               \
      "  int $" #number                                                         \
      "\n"                                                                      \
      "  pushfw\n  pushl %eax\n  movw %ss, %ax\n  movw %ax, %ds\n"              \
      "  movl 8(%ebp), %eax\n"                                                  \
      "  movl %ebx, 4(%eax)\n  movl %ecx, 8(%eax)\n  movl %edx, 12(%eax)\n"     \
      "  movl %esi, 16(%eax)\n  movl %edi, 20(%eax)\n  movw %es, 26(%eax)\n"    \
      "  popl %ebx\n  movl %ebx, 0(%eax)\n"                                     \
      "  popw %bx\n  movb %bl, %bh\n  andb $1, %bl\n  movb %bl, 28(%eax)\n"     \
      "  shrb $6, %bh\n  andb $1, %bh\n  movb %bh, 29(%eax)\n"                  \
      "  popw %es\n  popw %ds\n  popl %edi\n  popl %esi\n  popl %ebx\n"         \
      "  popl %ebp\n  retl\n")

ZELT_DOS_INTERRUPT(dos_int21, 0x21);
ZELT_DOS_INTERRUPT(dos_int10, 0x10);
ZELT_DOS_INTERRUPT(dos_int16, 0x16);
ZELT_DOS_INTERRUPT(dos_int2f, 0x2F);

extern "C" {
void dos_int21(zelt::dos::Registers*);
void dos_int10(zelt::dos::Registers*);
void dos_int16(zelt::dos::Registers*);
void dos_int2f(zelt::dos::Registers*);
}

namespace zelt::dos {

void Int21(Registers& r) { dos_int21(&r); }

bool LongNameCall(Registers& r) {
  r.carry = true;
  dos_int21(&r);
  // Any other error counts as an existing service, so that NameCall does not repeat a call that
  // really failed.
  return !(r.carry && (r.eax & 0xFFFF) == 0x7100);
}

// The int instruction holds its number as a constant, so each interrupt has its own stub; a
// further one needs a macro line, a declaration and a case here.
void Interrupt(std::uint8_t number, Registers& r) {
  switch (number) {
    case 0x10:
      dos_int10(&r);
      break;
    case 0x16:
      dos_int16(&r);
      break;
    case 0x2F:
      dos_int2f(&r);
      break;
    default:
      dos_int21(&r);
      break;
  }
}

std::uint16_t AllocateParagraphs(std::uint16_t paragraphs) {
  Registers r;
  r.eax = 0x4800;
  r.ebx = paragraphs;
  dos_int21(&r);
  // On failure AX holds an error code, such as 8 for too little memory, which without the carry
  // test would pass for a segment.
  return r.carry ? 0 : static_cast<std::uint16_t>(r.eax);
}

int NameCall(std::uint16_t longFunction, std::uint16_t classicFunction, const char* name,
             Registers& r) {
  r.edx = Near(name);
  // A missing long-name call has still written its results over the record, ES and carry included,
  // so the classic call starts again from this copy.
  const Registers given = r;
  r.eax = longFunction;
  if (!LongNameCall(r)) {
    r = given;
    r.eax = classicFunction;
    dos_int21(&r);
  }
  return r.carry ? static_cast<int>(r.eax & 0xFFFF) : 0;
}

// The attribute byte is CL and is stored even after an error, so it means something only when 0 is
// returned.
int AttributesOf(const char* name, std::uint8_t& attributes) {
  Registers r;  // BL = 0: get
  const int error = NameCall(0x7143, 0x4300, name, r);
  attributes = static_cast<std::uint8_t>(r.ecx);
  return error;
}

int MakeDirectory(const char* name) {
  Registers r;
  return NameCall(0x7139, 0x3900, name, r);
}

// DS is the far segment only during the copy, since compiled code reaches its data through it; ES
// must already be the data segment, where movsb writes. In the checked build offset FFFFh passes
// with one byte and stops the program with two.
void CopyFromFar(std::uint16_t segment, std::uint16_t offset, void* destination, std::size_t n) {
  CheckSegmentRange(offset, n);
  CheckSegmentRange(reinterpret_cast<std::uint32_t>(destination), n);
  std::uint32_t from = offset;
  asm volatile("pushw %%ds\n\tmovw %w3, %%ds\n\trep movsb\n\tpopw %%ds"
               : "+S"(from), "+D"(destination), "+c"(n)
               : "r"(segment)
               : "memory");
}

// Here ES is the one switched, and the source is read through DS.
void CopyToFar(std::uint16_t segment, std::uint16_t offset, const void* source, std::size_t n) {
  CheckSegmentRange(offset, n);
  CheckSegmentRange(reinterpret_cast<std::uint32_t>(source), n);
  std::uint32_t to = offset;
  asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep movsb\n\tpopw %%es"
               : "+D"(to), "+S"(source), "+c"(n)
               : "r"(segment)
               : "memory");
}

std::uint8_t FarByte(std::uint16_t segment, std::uint16_t offset) {
  std::uint8_t v;
  CopyFromFar(segment, offset, &v, 1);
  return v;
}

std::uint32_t FarLong(std::uint16_t segment, std::uint16_t offset) {
  CheckSegmentRange(offset, 4);
  std::uint32_t v;
  const std::uint32_t at = offset;
  // popfw puts the interrupt flag back as it was, so a caller that had interrupts off keeps them
  // off.
  asm volatile("pushfw\n\tcli\n\tmovw %w1, %%fs\n\tmovl %%fs:(%2), %0\n\tpopfw"
               : "=r"(v)
               : "r"(segment), "r"(at)
               : "memory");
  return v;
}

void SegmentOverrun(std::uint32_t offset, std::size_t n) {
  static const char kText[] = "Segment overrun\r\n$";
  (void)offset;
  (void)n;
  Registers r;
  r.eax = 0x0900;
  r.edx = reinterpret_cast<std::uint32_t>(kText);
  Int21(r);
  // Function 4Ch ends the program with AL, here 250, as its exit code, so control never comes
  // back.
  r.eax = 0x4C00 | 250;
  Int21(r);
  __builtin_unreachable();
}

}  // namespace zelt::dos
