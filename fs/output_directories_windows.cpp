#include "fs/output_directories.h"

#include <string>

#include "fs/platform.h"
#include "fs/windows_api.h"

namespace zelt {
namespace {

// The directory path (in system form, ending in '\') whose every component the last call found
// or made as a real directory; see the POSIX form of this file.
std::string checked;

enum class Standing { kNothing, kDirectory, kLink, kOther };

Standing WhatStands(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Standing::kNothing
                                                                          : Standing::kOther;
  }
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return Standing::kLink;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Standing::kDirectory : Standing::kOther;
}

}  // namespace

OutputDirectories MakeOutputDirectories(std::string_view destination, std::string_view below) {
  CheckBreak();
  std::string path(destination);
  bool madeLast = false;
  const bool sameStart = checked.starts_with(path);
  std::size_t start = 0;
  while (start < below.size()) {
    std::size_t end = below.find('\\', start);
    if (end == std::string_view::npos) end = below.size();
    const std::string_view component = below.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == ".") continue;
    path += component;
    path += '\\';
    if (sameStart && checked.starts_with(path)) {
      madeLast = false;
      continue;
    }
    const std::wstring host = WidePath(std::string_view(path).substr(0, path.size() - 1));
    Standing standing = WhatStands(host);
    if (standing == Standing::kNothing) {
      if (CreateDirectoryW(host.c_str(), nullptr)) {
        madeLast = true;
        continue;
      }
      // Made by someone else in the meantime: look at what stands there now.
      standing = GetLastError() == ERROR_ALREADY_EXISTS ? WhatStands(host) : Standing::kOther;
    }
    if (standing == Standing::kLink) return OutputDirectories::kLinkInTheWay;
    if (standing != Standing::kDirectory) return OutputDirectories::kCannotMake;
    madeLast = false;
  }
  checked = path;
  return madeLast ? OutputDirectories::kMade : OutputDirectories::kExisted;
}

}  // namespace zelt
