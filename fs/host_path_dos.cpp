// How the system's paths meet DOS: they are DOS paths already (code page 852, '\', drives), so
// the calls take them as they are; names compare ASCII-folded, as DOS compares them.
#include "fs/host_path.h"

#include "dos/dos.h"

namespace zelt {
// The host's own form is the system's.
std::string ToHostPath(std::string_view path) { return std::string(path); }

std::string CurrentDirectory() {
  char buffer[68] = {};
  dos::Registers r;
  r.eax = 0x4700;  // the current drive's
  r.edx = 0;
  r.esi = dos::Near(buffer);
  dos::Int21(r);
  r = dos::Registers();
  r.eax = 0x1900;
  dos::Int21(r);
  std::string path(1, static_cast<char>('A' + (r.eax & 0xFF)));
  path += ":\\";
  path += buffer;
  return path;
}

// DOS's own expansion (int 21h 60h): the drive and its current directory in front, "." and ".."
// resolved, letters upper-cased.
std::string ExpandFullPath(std::string_view path) {
  const std::string given(path.empty() ? std::string_view(".") : path);
  char full[128] = {};
  dos::Registers r;
  r.eax = 0x6000;
  r.esi = dos::Near(given.c_str());
  r.edi = dos::Near(full);
  dos::Int21(r);
  if (r.carry) return given;
  return full;
}

}  // namespace zelt
