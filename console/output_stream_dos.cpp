// Standard output on DOS: code page 852 bytes through DOS handle 1, so that redirection works.
#include <string>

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

}  // namespace

std::string HostText(std::string_view cp852) { return std::string(cp852); }

// Lines come ended by "\n", as on every host; DOS ends them with a carriage return too. The
// bytes go through a small buffer on the stack: the heap may be exhausted when the message that
// says so is written.
bool HostWriteOutput(std::string_view bytes) {
  char piece[256];
  std::size_t filled = 0;
  const auto send = [&piece, &filled] {
    for (std::size_t done = 0; done < filled;) {
      dos::Registers r;
      r.eax = 0x4000;
      r.ebx = 1;
      r.ecx = static_cast<std::uint32_t>(filled - done);
      r.edx = dos::Near(piece + done);
      dos::Int21(r);
      if (r.carry || (r.eax & 0xFFFF) == 0) return false;
      done += r.eax & 0xFFFF;
    }
    filled = 0;
    return true;
  };
  for (char c : bytes) {
    if (filled + 2 > sizeof piece && !send()) return false;
    if (c == '\n') piece[filled++] = '\r';
    piece[filled++] = c;
  }
  return send();
}

bool HostOutputIsTerminal() { return IsConsole(1, 0x02); }
// The DOS screen is drawn through the BIOS, never by escape sequences.
bool HostTerminalTakesControl() { return false; }
bool HostInputIsTerminal() { return IsConsole(0, 0x01); }

}  // namespace zelt
