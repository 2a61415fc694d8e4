// The program's surroundings on DOS: the command tail of the program prefix, the program's own
// path at the end of its environment block, and breaks through int 23h.
#include <string>
#include <vector>

#include "dos/dos.h"
#include "fs/command_tail.h"
#include "fs/platform.h"
#include "fs/platform_host.h"

// Ctrl-C and Ctrl-Break come as int 23h from inside a DOS call. The handler notes the request,
// and DOS goes on with the call: the next file or console operation ends the program through
// the exit cleanup. It runs on the program's stack (DOS switches back to it before int 23h) but
// with any DS, so it takes the data segment from the code segment.
asm(R"(
  .text
  .globl dos_break_handler
dos_break_handler:
  pushal
  pushw %ds
  pushw %es
  movw %cs:dos_data_segment, %ax
  movw %ax, %ds
  movw %ax, %es
  calll _ZN4zelt16NoteBreakRequestEv
  popw %es
  popw %ds
  popal
  iretw
)");

// A critical error (a drive not ready, a write-protected disk...) comes as int 24h. DOS would ask
// the user "Abort, Retry, Fail?"; the handler answers Fail (AL = 3) where DOS allows it, so that
// the call in progress fails with an error code that the program reports as any failed
// operation; where Fail is not allowed it answers Ignore, and Fail again where neither is.
// Abort is never answered: it would end the program without the exit cleanup.
asm(R"(
  .text
  .globl dos_critical_error_handler
dos_critical_error_handler:
  movb $3, %al
  testb $0x08, %ah
  jnz 1f
  testb $0x20, %ah
  jz 1f
  movb $0, %al
1:
  iretw
)");

extern "C" void dos_break_handler();
extern "C" void dos_critical_error_handler();

namespace zelt {

namespace {

// Sets the vector of an interrupt to CS:handler (int 21h 25h). DOS gives back the vectors of
// int 23h and int 24h at the program's end: they are kept in the program prefix.
void SetVector(std::uint8_t number, void (*handler)()) {
  dos::Registers r;
  r.eax = 0x2500u | number;
  r.edx = dos::Near(reinterpret_cast<const void*>(handler));
  std::uint16_t code;
  asm("movw %%cs, %0" : "=r"(code));
  r.ds = code;
  dos::Int21(r);
}

}  // namespace

void InitPlatform() {
  SetVector(0x23, &dos_break_handler);
  SetVector(0x24, &dos_critical_error_handler);
}

bool BuildCommandTail(int, char**, const char** refused) {
  // The tail at offset 81h of the prefix, its length at 80h: DOS words, split by blanks and
  // tabs, already in code page 852.
  const std::uint16_t prefix = dos::ProgramPrefix();
  const std::uint8_t length = dos::FarByte(prefix, 0x80);
  static std::string tail;
  tail.assign(length < 127 ? length : 127, '\0');
  dos::CopyFromFar(prefix, 0x81, tail.data(), tail.size());
  tail = tail.substr(0, tail.find('\r'));
  if (TakeCommandTail(tail)) return true;
  // A word the tail cannot carry: the tail is shown as typed.
  if (refused != nullptr) *refused = tail.c_str();
  return false;
}

std::string OwnProgramPath() {
  // The environment's strings end with an empty one; a count of 1 and the program's full path
  // follow.
  const std::uint16_t environment = static_cast<std::uint16_t>(
      dos::FarByte(dos::ProgramPrefix(), 0x2C) | (dos::FarByte(dos::ProgramPrefix(), 0x2D) << 8));
  std::uint32_t at = 0;
  while (at + 1 < 0x8000 && (dos::FarByte(environment, static_cast<std::uint16_t>(at)) != 0 ||
                             dos::FarByte(environment, static_cast<std::uint16_t>(at + 1)) != 0))
    ++at;
  at += 4;  // the two zeros and the count
  std::string path;
  while (at < 0x8000 && path.size() < 255) {
    const char c = static_cast<char>(dos::FarByte(environment, static_cast<std::uint16_t>(at++)));
    if (c == 0) break;
    path += c;
  }
  return path;
}

}  // namespace zelt
