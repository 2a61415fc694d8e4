// Standard output on DOS: code page 852 bytes through DOS handle 1, so that redirection works.
#include <string>
#include <string_view>

#include "console/output_stream_host.h"
#include "dos/dos.h"

namespace zelt {
namespace {

// Whether a standard handle is the console device (IOCTL: a device with its console bit).
bool IsConsole(std::uint32_t handle, std::uint32_t consoleBit) {
  dos::Registers r;
  r.eax = 0x4400;
  r.ebx = handle;
  dos::Int21(r);
  return !r.carry && (r.edx & 0x80) != 0 && (r.edx & consoleBit) != 0;
}

bool WriteHandle1(const char* bytes, std::size_t n) {
  dos::Registers r;
  r.eax = 0x4000;
  r.ebx = 1;
  r.ecx = static_cast<std::uint32_t>(n);
  r.edx = dos::Near(bytes);
  dos::Int21(r);
  return !r.carry && (r.eax & 0xFFFF) == n;
}

}  // namespace

std::string HostText(std::string_view cp852) { return std::string(cp852); }

bool HostWriteOutput(std::string_view bytes) {
  // Lines come ended by "\n", as on every host; DOS ends them with a carriage return too. The
  // text goes out through a small piece on the stack: a copy of it all would take memory that
  // the data segment may not have.
  char piece[256];
  std::size_t used = 0;
  for (char c : bytes) {
    if (used + 2 > sizeof piece) {
      if (!WriteHandle1(piece, used)) return false;
      used = 0;
    }
    if (c == '\n') piece[used++] = '\r';
    piece[used++] = c;
  }
  return used == 0 || WriteHandle1(piece, used);
}

bool HostOutputIsTerminal() { return IsConsole(1, 0x02); }
// The DOS screen is drawn through the BIOS, never by escape sequences.
bool HostTerminalTakesControl() { return false; }
bool HostInputIsTerminal() { return IsConsole(0, 0x01); }

}  // namespace zelt
