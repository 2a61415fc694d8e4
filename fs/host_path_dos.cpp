// How the system's paths meet DOS: they are DOS paths already (code page 852, '\', drives), so
// the calls take them as they are; names compare ASCII-folded, as DOS compares them.
#include "fs/host_path.h"

#include "dos/dos.h"

namespace zelt {
namespace {

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

}  // namespace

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

bool SameDiskName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

std::string DiskNameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = FoldAscii(c);
  return key;
}

}  // namespace zelt
