// LZPACK.EXE level list [out]: the LZ encoder's block API as the real-mode packer calls it (it
// takes the window finder there, its tables in far memory), on every 16 KiB block of the files
// named in `list` (one path a line). Prints the bytes read, the bytes the packed blocks take (a
// block that does not pack counts as stored) and the BIOS ticks the encoding took (18.2 a second).
// With `out`, writes there each block's result as the block API gives it: its 16-bit length, then
// the packed bytes when it packed.
#include <cstdint>
#include <new>

#include "codecs/lz.h"
#include "dos/dos.h"
#include "tests/dos/tool_output.h"

namespace {

using zelt::dos::Registers;

constexpr std::uint16_t kBlock = 16384;
std::uint8_t plain[kBlock];
std::uint8_t packed[kBlock + 64];
char list[8192];

using zelt::dos_tool::Say;

void SayNumber(const char* label, std::uint32_t value) {
  char digits[12];
  int i = 11;
  digits[i] = 0;
  do {
    digits[--i] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  Say(label);
  Say(digits + i);
}

int Create(const char* name) {
  Registers r;
  r.eax = 0x3C00;
  r.edx = zelt::dos::Near(name);
  zelt::dos::Int21(r);
  return r.carry ? -1 : static_cast<int>(r.eax & 0xFFFF);
}

void Write(int handle, const void* from, std::uint32_t n) {
  zelt::dos_tool::WriteHandle(static_cast<std::uint32_t>(handle), from, n);
}

int Open(const char* name) {
  Registers r;
  r.eax = 0x3D00;
  r.edx = zelt::dos::Near(name);
  zelt::dos::Int21(r);
  return r.carry ? -1 : static_cast<int>(r.eax & 0xFFFF);
}

std::uint32_t Read(int handle, void* into, std::uint32_t n) {
  Registers r;
  r.eax = 0x3F00;
  r.ebx = static_cast<std::uint32_t>(handle);
  r.ecx = n;
  r.edx = zelt::dos::Near(into);
  zelt::dos::Int21(r);
  return r.carry ? 0 : (r.eax & 0xFFFF);
}

void Close(int handle) {
  Registers r;
  r.eax = 0x3E00;
  r.ebx = static_cast<std::uint32_t>(handle);
  zelt::dos::Int21(r);
}

std::uint32_t Ticks() { return zelt::dos::FarLong(0x40, 0x6C); }

void NoMemory() {
  Say("no memory for the tables\r\n");
  Registers r;
  r.eax = 0x4C00 | 203;
  zelt::dos::Int21(r);
}

}  // namespace

int main(int, char**) {
  // The command tail: the level digit, then the list's name.
  const std::uint16_t prefix = zelt::dos::ProgramPrefix();
  char tail[128];
  const std::uint8_t length = zelt::dos::FarByte(prefix, 0x80);
  zelt::dos::CopyFromFar(prefix, 0x81, tail, length);
  tail[length] = 0;
  std::uint32_t at = 0;
  while (tail[at] == ' ') ++at;
  const auto level = static_cast<std::uint8_t>(tail[at] - '0');
  ++at;
  while (tail[at] == ' ') ++at;
  const char* listName = tail + at;
  while (tail[at] != 0 && tail[at] != ' ') ++at;
  const char* outName = nullptr;
  if (tail[at] == ' ') {
    tail[at++] = 0;
    while (tail[at] == ' ') ++at;
    if (tail[at] != 0) outName = tail + at;
  }
  const int listHandle = Open(listName);
  if (listHandle < 0 || level > 8) {
    Say("LZPACK level list [out]\r\n");
    return 1;
  }
  const std::uint32_t listLength = Read(listHandle, list, sizeof list - 1);
  Close(listHandle);
  list[listLength] = 0;

  std::set_new_handler(NoMemory);
  zelt::LzEncoderMemory memory;
  const int out = outName != nullptr ? Create(outName) : -1;
  std::uint32_t bytesIn = 0;
  std::uint32_t bytesOut = 0;
  std::uint32_t ticks = 0;
  for (char* name = list; *name != 0;) {
    char* end = name;
    while (*end != 0 && *end != '\r' && *end != '\n') ++end;
    const char next = *end;
    *end = 0;
    const int handle = *name != 0 ? Open(name) : -1;
    if (handle >= 0) {
      for (;;) {
        const std::uint32_t n = Read(handle, plain, kBlock);
        if (n == 0) break;
        const std::uint32_t start = Ticks();
        const std::uint16_t p =
            zelt::LzEncodeBlock(level, plain, packed, static_cast<std::uint16_t>(n), memory);
        ticks += Ticks() - start;
        bytesIn += n;
        bytesOut += p < n ? p : n;
        if (out >= 0) {
          Write(out, &p, 2);
          if (p < n) Write(out, packed, p);
        }
      }
      Close(handle);
    }
    name = next != 0 ? end + 1 : end;
  }
  if (out >= 0) Close(out);
  SayNumber("in ", bytesIn);
  SayNumber(" out ", bytesOut);
  SayNumber(" ticks ", ticks);
  Say("\r\n");
  return 0;
}
