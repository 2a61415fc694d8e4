#include "fs/output_directories_host.h"

#include <string>

#include "fs/windows_api.h"

namespace zelt {

Standing HostWhatStands(std::string_view path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Standing::kNothing
                                                                          : Standing::kOther;
  }
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return Standing::kLink;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Standing::kDirectory : Standing::kOther;
}

bool HostMakeDirectory(std::string_view path) {
  return CreateDirectoryW(WidePath(path).c_str(), nullptr) != 0;
}

}  // namespace zelt
