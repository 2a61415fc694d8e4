// BREAKRUN.EXE record [/wN] [/tN] program.exe [arguments]: runs the program as a child (int 21h
// 4B00h) and watches its DOS calls through a hook on int 21h, giving it the break checks that
// DOS makes and DOSBox does not: at every DOS call of the program, a Ctrl-C at the head of the
// BIOS keyboard buffer (typed by the user) is taken out and raised as int 23h, on the program's
// stack before DOS sees the call, as DOS does with BREAK ON. With /wN it raises a break itself
// at the program's N-th write to a file (a handle above 4), at a known point of the work.
//
// It writes, for the tests: record.TXT, the line "exit E breaks B stray S writes W" (or "not
// started"): the program's exit code, the breaks raised in it, those of them that found this
// runner's int 23h handler in place of the program's own, and the program's writes to files;
// record.DUR, a copy of the screen (tests/dos/screen_copy.h) taken in the program's run: at the
// first break, or with /tN at its first DOS call N timer ticks or more after its start;
// record.AFT, a copy of the screen after the program ended. Its own exit code is the program's.
#include <cstdint>
#include <string>

#include "dos/dos.h"
#include "tests/dos/screen_copy.h"
#include "tests/dos/tool_output.h"

extern "C" {
std::uint32_t breakrun_decide(std::uint32_t ax, std::uint32_t bx);
void breakrun_hook21();
void breakrun_stray23();
void breakrun_exec(const void* name, const void* block);
std::uint8_t breakrun_hook_stack[1024];
}

// The hook: on the caller's stack it saves the registers and flags, moves to a stack of its own
// in this program's data segment to ask breakrun_decide, comes back, raises int 23h there when
// told to, with the caller's registers and flags, and goes on to the DOS int 21h that was there
// before. Interrupts stay off while it decides, as the `int 21h` left them.
asm(R"(
  .text
  .globl breakrun_hook21
breakrun_hook21:
  pushfw
  pushal
  pushw %ds
  pushw %es
  movw %ss, %cs:breakrun_caller_ss
  movl %esp, %cs:breakrun_caller_esp
  movw %cs:dos_data_segment, %cx
  movw %cx, %ds
  movw %cx, %es
  movw %cx, %ss
  movl $breakrun_hook_stack+1024, %esp
  cld
  movzwl %bx, %ebx
  movzwl %ax, %eax
  pushl %ebx
  pushl %eax
  calll breakrun_decide
  movb %al, %cs:breakrun_raise
  movw %cs:breakrun_caller_ss, %ss
  movl %cs:breakrun_caller_esp, %esp
  popw %es
  popw %ds
  popal
  cmpb $0, %cs:breakrun_raise
  je 1f
  popfw
  pushfw
  int $0x23
1:
  popfw
  ljmpw *%cs:breakrun_old21

  .globl breakrun_stray23
breakrun_stray23:
  incw %cs:breakrun_strays
  iretw

  .globl breakrun_exec
breakrun_exec:
  pushl %ebp
  movl %esp, %ebp
  pushal
  pushw %ds
  pushw %es
  pushw %fs
  pushw %gs
  movl 8(%ebp), %edx
  movl 12(%ebp), %ebx
  movw %ss, %cs:breakrun_exec_ss
  movl %esp, %cs:breakrun_exec_esp
  movw $0x4B00, %ax
  int $0x21
  jnc 1f
  movb $1, %cs:breakrun_exec_failed
1:
  movw %cs:breakrun_exec_ss, %ss
  movl %cs:breakrun_exec_esp, %esp
  cld
  popw %gs
  popw %fs
  popw %es
  popw %ds
  popal
  popl %ebp
  retl

  .globl breakrun_old21
breakrun_old21: .word 0, 0
breakrun_caller_ss: .word 0
breakrun_caller_esp: .long 0
breakrun_raise: .byte 0
  .globl breakrun_strays
breakrun_strays: .word 0
breakrun_exec_ss: .word 0
breakrun_exec_esp: .long 0
  .globl breakrun_exec_failed
breakrun_exec_failed: .byte 0
)");

namespace {

using zelt::dos::Registers;
using zelt::dos_tool::ScreenCopy;

bool watching = false;
std::uint32_t breakAtWrite = 0;  // 0: none
std::uint32_t copyAtTicks = 0;   // 0: at the first break
std::uint32_t startTicks = 0;
std::uint32_t writes = 0;
std::uint32_t breaks = 0;
bool duringTaken = false;
ScreenCopy during;
ScreenCopy after;

std::uint16_t BiosWord(std::uint16_t offset) {
  return static_cast<std::uint16_t>(zelt::dos::FarByte(0x40, offset) |
                                    zelt::dos::FarByte(0x40, offset + 1) << 8);
}

// A typed Ctrl-C (character 03h) at the head of the keyboard buffer, taken out of it.
bool TakeTypedBreak() {
  const std::uint16_t head = BiosWord(0x1A);
  if (head == BiosWord(0x1C) || zelt::dos::FarByte(0x40, head) != 3) return false;
  std::uint16_t next = static_cast<std::uint16_t>(head + 2);
  if (next >= BiosWord(0x82)) next = BiosWord(0x80);
  zelt::dos::CopyToFar(0x40, 0x1A, &next, 2);
  return true;
}

bool ExecFailed() {
  std::uint8_t failed;
  asm volatile("movb %%cs:breakrun_exec_failed, %0" : "=r"(failed));
  return failed != 0;
}

std::uint16_t StrayBreaks() {
  std::uint16_t n;
  asm volatile("movw %%cs:breakrun_strays, %0" : "=r"(n));
  return n;
}

void SetVector(std::uint8_t number, std::uint16_t segment, std::uint16_t offset) {
  Registers r;
  r.eax = 0x2500u | number;
  r.edx = offset;
  r.ds = segment;
  zelt::dos::Int21(r);
}

void SetVector(std::uint8_t number, void (*handler)()) {
  std::uint16_t code;
  asm("movw %%cs, %0" : "=r"(code));
  SetVector(number, code,
            static_cast<std::uint16_t>(zelt::dos::Near(reinterpret_cast<const void*>(handler))));
}

struct [[gnu::packed]] ExecBlock {
  std::uint16_t environment;  // 0: a copy of this program's
  std::uint16_t tailOffset, tailSegment;
  std::uint16_t fcb1Offset, fcb1Segment;
  std::uint16_t fcb2Offset, fcb2Segment;
};

}  // namespace

extern "C" std::uint32_t breakrun_decide(std::uint32_t ax, std::uint32_t bx) {
  const std::uint32_t function = ax >> 8;
  // The start of the program and its end are no calls of its work.
  if (!watching || function == 0x4B || function == 0x4C) return 0;
  bool raise = TakeTypedBreak();
  if (function == 0x40 && bx > 4 && ++writes == breakAtWrite) raise = true;
  const bool copyTime =
      copyAtTicks != 0 ? zelt::dos::FarLong(0x40, 0x6C) - startTicks >= copyAtTicks : raise;
  if (copyTime && !duringTaken) {
    zelt::dos_tool::CopyScreen(during);
    duringTaken = true;
  }
  if (raise) ++breaks;
  return raise ? 1 : 0;
}

int main(int, char**) {
  // The command tail: the record's name, the options, the program, and its own tail.
  const std::uint16_t prefix = zelt::dos::ProgramPrefix();
  std::string tail(zelt::dos::FarByte(prefix, 0x80), '\0');
  zelt::dos::CopyFromFar(prefix, 0x81, tail.data(), tail.size());
  std::size_t at = 0;
  const auto word = [&] {
    while (at < tail.size() && tail[at] == ' ') ++at;
    const std::size_t from = at;
    while (at < tail.size() && tail[at] != ' ' && tail[at] != '\r') ++at;
    return tail.substr(from, at - from);
  };
  const std::string record = word();
  std::string program = word();
  while (program.size() > 2 && program[0] == '/') {
    std::uint32_t n = 0;
    for (std::size_t i = 2; i < program.size(); ++i) n = n * 10 + (program[i] - '0');
    (program[1] == 'w' ? breakAtWrite : copyAtTicks) = n;
    program = word();
  }
  std::string childTail = tail.substr(at);
  childTail = childTail.substr(0, childTail.find('\r'));
  childTail.insert(childTail.begin(), static_cast<char>(childTail.size()));
  childTail += '\r';
  program += '\0';
  static const char kBlankFcb[16] = {0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  const std::uint16_t data = zelt::dos::DataSegment();
  const ExecBlock block = {0,    static_cast<std::uint16_t>(zelt::dos::Near(childTail.data())),
                           data, static_cast<std::uint16_t>(zelt::dos::Near(kBlankFcb)),
                           data, static_cast<std::uint16_t>(zelt::dos::Near(kBlankFcb)),
                           data};

  Registers old;
  old.eax = 0x3521;
  zelt::dos::Int21(old);
  const std::uint16_t oldOffset = static_cast<std::uint16_t>(old.ebx);
  const std::uint16_t oldSegment = old.es;
  asm volatile("movw %0, %%cs:breakrun_old21\n\tmovw %1, %%cs:breakrun_old21+2"
               :
               : "r"(oldOffset), "r"(oldSegment)
               : "memory");
  SetVector(0x23, &breakrun_stray23);
  SetVector(0x21, &breakrun_hook21);
  startTicks = zelt::dos::FarLong(0x40, 0x6C);
  watching = true;
  breakrun_exec(program.data(), &block);
  watching = false;
  SetVector(0x21, oldSegment, oldOffset);
  zelt::dos_tool::CopyScreen(after);

  Registers code;
  code.eax = 0x4D00;
  zelt::dos::Int21(code);
  const std::uint32_t exitCode = code.eax & 0xFF;
  const std::string line =
      ExecFailed()
          ? std::string("not started\r\n")
          : "exit " + std::to_string(exitCode) + " breaks " + std::to_string(breaks) + " stray " +
                std::to_string(StrayBreaks()) + " writes " + std::to_string(writes) + "\r\n";
  zelt::dos_tool::SaveFile((record + ".TXT").c_str(), line.data(),
                           static_cast<std::uint32_t>(line.size()));
  if (duringTaken) zelt::dos_tool::SaveScreen((record + ".DUR").c_str(), during);
  zelt::dos_tool::SaveScreen((record + ".AFT").c_str(), after);
  return static_cast<int>(exitCode);
}
