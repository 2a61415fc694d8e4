// What the DOS test tools write, through DOS alone: to a handle, to standard output and to a new
// file, so that a tool depends on none of the code it tests.
#pragma once
#include <cstdint>
#include <string_view>

#include "dos/dos.h"

namespace zelt::dos_tool {

inline void WriteHandle(std::uint32_t handle, const void* from, std::uint32_t n) {
  dos::Registers r;
  r.eax = 0x4000;
  r.ebx = handle;
  r.ecx = n;
  r.edx = dos::Near(from);
  dos::Int21(r);
}

inline void Say(std::string_view text) {
  WriteHandle(1, text.data(), static_cast<std::uint32_t>(text.size()));
}

// Creates `name` (or empties it) and writes the n bytes at `from` into it.
inline void SaveFile(const char* name, const void* from, std::uint32_t n) {
  dos::Registers r;
  r.eax = 0x3C00;
  r.edx = dos::Near(name);
  dos::Int21(r);
  const std::uint32_t handle = r.eax & 0xFFFF;
  WriteHandle(handle, from, n);
  dos::Registers c;
  c.eax = 0x3E00;
  c.ebx = handle;
  dos::Int21(c);
}

}  // namespace zelt::dos_tool
