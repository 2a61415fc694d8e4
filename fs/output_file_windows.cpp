// Output files on Windows: made by path inside directories held open (fs/output_directories.h),
// with the real attribute bits set on the open file.
#include <random>
#include <string>

#include "fs/file.h"
#include "fs/file_host.h"
#include "fs/output_file_host.h"
#include "fs/platform.h"
#include "fs/windows_api.h"

namespace zelt {

std::intptr_t HostCreateIn(const HostDirectory&, std::string_view name) {
  return HostCreateNew(name);
}

StandingFile HostLookIn(const HostDirectory&, std::string_view name) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WidePath(name).c_str(), GetFileExInfoStandard, &data)) return {};
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {Standing::kDirectory};
  if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return {Standing::kOther};
  return {Standing::kFile, DosTimeFromFileTime(data.ftLastWriteTime),
          (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0};
}

std::intptr_t HostCreateTemporaryIn(const HostDirectory&, std::string& name) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::minstd_rand pick(seed() ^ GetCurrentProcessId() ^ GetTickCount());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = name + ".zelt-";
    for (int i = 0; i < 6; ++i) candidate += kLetters[pick() % (sizeof kLetters - 1)];
    const std::intptr_t handle = HostCreateNew(candidate);
    if (handle != kNoHandle) {
      IoResult();
      name = candidate;
      return handle;
    }
    if (IoResult() != ERROR_FILE_EXISTS) break;
  }
  SetIoError(ERROR_CANNOT_MAKE);
  return kNoHandle;
}

// One move that replaces the old file and returns once it is on the disk.
bool HostReplaceIn(const HostDirectory&, std::string_view from, std::string_view to) {
  return MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void HostRemoveIn(const HostDirectory&, std::string_view name) {
  const std::wstring host = WidePath(name);
  SetFileAttributesW(host.c_str(), FILE_ATTRIBUTE_NORMAL);  // a read-only file cannot go
  DeleteFileW(host.c_str());
}

// The real bits: read-only, hidden, system and archive, set on the open file.
void HostSetOutputAttributes(std::intptr_t handle, std::uint8_t attributes) {
  FILE_BASIC_INFO basic{};  // zero times: left as they are
  basic.FileAttributes = attributes & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive);
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(reinterpret_cast<HANDLE>(handle), FileBasicInfo, &basic,
                                  sizeof basic))
    SetIoError(LastErrorCode());
}

}  // namespace zelt
