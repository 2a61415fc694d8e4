// The long-name layer on Windows: every name is a long name, so each operation goes straight to
// the host's wide call on the converted name.
#include "fs/long_names.h"

#include <random>

#include "fs/long_names_host.h"
#include "fs/platform.h"
#include "fs/windows_api.h"

namespace zelt {
namespace {

// INVALID_FILE_ATTRIBUTES has every bit set, the reparse bit too, so a missing name must be ruled
// out before the bit is tested.
bool IsLink(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

void HostRemoveLink(std::string_view name) {
  const std::wstring path = WidePath(name);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (IsLink(attributes)) {
    // A link to a directory carries the directory attribute itself, and DeleteFileW refuses it;
    // RemoveDirectoryW takes away the link alone.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      RemoveDirectoryW(path.c_str());
    } else {
      DeleteFileW(path.c_str());
    }
  }
}

void RenameLong(File& file, std::string_view oldName, std::string_view newName) {
  CheckBreak();
  // With no flags the move fails when newName already exists, instead of replacing it.
  if (!MoveFileExW(WidePath(oldName).c_str(), WidePath(newName).c_str(), 0)) {
    SetIoError(LastErrorCode());
    return;
  }
  // Set only after the move succeeded, so after a failure the File still bears the name on disk.
  file.name = std::string(newName);
}

void MakeDirLong(std::string_view path) {
  CheckBreak();
  if (!CreateDirectoryW(WidePath(path).c_str(), nullptr)) SetIoError(LastErrorCode());
}

bool DirectoryExists(std::string_view path) {
  CheckBreak();
  // "C:" names the drive's current directory, which the host's attribute call does not take.
  std::string named(path);
  if (named.size() == 2 && named[1] == ':') named += '.';
  const DWORD attributes = GetFileAttributesW(WidePath(named).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool NameExists(std::string_view path) {
  CheckBreak();
  // The call reports a link's own attributes, not its target's, so a link to nowhere counts too.
  return GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool HostMakeTempFile(std::string& path) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::minstd_rand pick(seed() ^ GetCurrentProcessId() ^ GetTickCount());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "zelt";
    // The array's size counts its terminator: 37 - 1 leaves indexes 0 to 35.
    for (int i = 0; i < 6; ++i) name += kLetters[pick() % (sizeof kLetters - 1)];
    // CREATE_NEW tests for the name and takes it in one step, so two runs that pick the same name
    // cannot share a file.
    const HANDLE handle = CreateFileW(WidePath(path + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      CloseHandle(handle);
      path += name;
      return true;
    }
    // Only a name already taken is worth another draw; a missing directory, say, would fail all
    // 100 times.
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  SetIoError(LastErrorCode());
  return false;
}

}  // namespace zelt
