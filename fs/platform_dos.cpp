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

extern "C" void dos_break_handler();

namespace zelt {

void InitPlatform() {
  dos::Registers r;
  r.eax = 0x2523;  // set the vector of int 23h to CS:handler
  r.edx = dos::Near(reinterpret_cast<const void*>(&dos_break_handler));
  std::uint16_t code;
  asm("movw %%cs, %0" : "=r"(code));
  r.ds = code;
  dos::Int21(r);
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
  const std::uint16_t environment =
      static_cast<std::uint16_t>(dos::FarByte(dos::ProgramPrefix(), 0x2C) |
                                 (dos::FarByte(dos::ProgramPrefix(), 0x2D) << 8));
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
