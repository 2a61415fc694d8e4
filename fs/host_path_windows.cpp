// How the system's paths meet the Windows host's: both use '\' and drives, so only the text
// changes (code page 852 inside, UTF-16 at the calls), and names compare ASCII-folded.
#include "fs/host_path.h"

#include "fs/codepage.h"
#include "fs/windows_api.h"

namespace zelt {
// Host text for messages and tests: UTF-8, the separators as they are.
std::string ToHostPath(std::string_view path) { return Cp852ToUtf8(path); }

std::string CurrentDirectory() {
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  std::wstring wide(needed, L'\0');
  const DWORD length = GetCurrentDirectoryW(needed, wide.data());
  if (length == 0 || length >= needed) return "\\";
  wide.resize(length);
  // A directory whose name has no code page 852 form cannot be named inside the system; it is
  // kept as UTF-8 so that comparisons still work.
  std::string path = NarrowName(wide).value_or(Utf8Name(wide));
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

// The host's own expansion: the drive and its current directory in front, "." and ".."
// resolved, separators made '\'. The letter case is left as given.
std::string ExpandFullPath(std::string_view path) {
  const std::wstring wide = WideText(path.empty() ? std::string_view(".") : path);
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::string(path);
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return std::string(path);
  full.resize(length);
  return NarrowName(full).value_or(std::string(path));
}

}  // namespace zelt
