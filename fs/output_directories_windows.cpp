// The directories of an extraction on Windows: each opened by path without following a reparse
// point, checked to be a directory and no reparse point, and held open without sharing the right
// to delete, so that while files are made in it nobody can rename, remove or replace it (or any
// directory above it).
#include <string>

#include "fs/output_directories_host.h"
#include "fs/windows_api.h"

namespace zelt {
namespace {

enum class Opened { kDirectory, kMissing, kLink, kOther };

Opened OpenHeld(std::string_view path, DWORD flags, HostDirectory& directory) {
  const HANDLE handle =
      CreateFileW(WidePath(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Opened::kMissing
                                                                          : Opened::kOther;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) {
    CloseHandle(handle);
    return Opened::kOther;
  }
  const bool link = info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
  if (link || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(handle);
    return link ? Opened::kLink : Opened::kOther;
  }
  directory = {reinterpret_cast<std::intptr_t>(handle), info.dwVolumeSerialNumber,
               (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  return Opened::kDirectory;
}

}  // namespace

bool HostOpenDirectory(std::string_view path, HostDirectory& directory) {
  return OpenHeld(path.empty() ? std::string_view(".") : path, 0, directory) == Opened::kDirectory;
}

DirectoryStep HostEnterDirectory(const HostDirectory&, std::string_view path, std::string_view,
                                 HostDirectory& directory) {
  Opened opened = OpenHeld(path, FILE_FLAG_OPEN_REPARSE_POINT, directory);
  bool made = false;
  if (opened == Opened::kMissing) {
    made = CreateDirectoryW(WidePath(path).c_str(), nullptr) != 0;
    opened = OpenHeld(path, FILE_FLAG_OPEN_REPARSE_POINT, directory);
  }
  switch (opened) {
    case Opened::kDirectory:
      return made ? DirectoryStep::kMade : DirectoryStep::kExisted;
    case Opened::kLink:
      return DirectoryStep::kLink;
    default:
      return DirectoryStep::kCannotMake;
  }
}

// A directory held open cannot be moved or replaced.
bool HostStillLeadsTo(const HostDirectory&, std::string_view, std::string_view,
                      const HostDirectory&) {
  return true;
}

void HostCloseDirectory(HostDirectory& directory) {
  if (directory.handle != kNoDirectory) CloseHandle(reinterpret_cast<HANDLE>(directory.handle));
  directory = {};
}

}  // namespace zelt
