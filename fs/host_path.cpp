// The host-neutral part of the path conversion: a host name back into system form, and names
// compared as the disk compares them.
#include "fs/host_path.h"

#include "fs/codepage.h"

namespace zelt {
namespace {

// The character as the disk compares it: DOS and Windows fold a to z, POSIX takes it as it is.
char DiskChar(char c) {
#if defined(_WIN32) || defined(ZELT_DOS)
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
#else
  return c;
#endif
}

}  // namespace

std::optional<std::string> FromHostPath(std::string_view hostPath) {
  auto path = Utf8ToCp852(hostPath);
  if (path)
    for (char& c : *path)
      if (c == '/') c = '\\';
  return path;
}

bool SameDiskName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (DiskChar(a[i]) != DiskChar(b[i])) return false;
  return true;
}

std::string DiskNameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = DiskChar(c);
  return key;
}

}  // namespace zelt
