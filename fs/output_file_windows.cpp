#include "fs/output_file.h"

#include <random>
#include <string>

#include "fs/path_parts.h"
#include "fs/platform.h"
#include "fs/windows_api.h"

namespace zelt {

bool CreateOutputFile(File& file, std::string_view outputName) {
  CheckBreak();
  const std::string directory = DirPart(outputName);
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::minstd_rand pick(seed() ^ GetCurrentProcessId() ^ GetTickCount());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = directory + ".zelt-";
    for (int i = 0; i < 6; ++i) name += kLetters[pick() % (sizeof kLetters - 1)];
    const HANDLE handle = CreateFileW(WidePath(name).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS) continue;
      SetIoError(LastErrorCode());
      return false;
    }
    CloseHandle(handle);
    BindFile(file, name);  // bound at once: the exit cleanup may delete it
    OpenExisting(file, Access::kReadWrite);
    if (IoResult() != 0) {
      DeleteFileW(WidePath(name).c_str());
      return false;
    }
    return true;
  }
  SetIoError(ERROR_FILE_EXISTS);
  return false;
}

bool CommitOutputFile(File& file, std::string_view outputName) {
  CloseFile(file);
  const bool written = IoResult() == 0;
  CheckBreak();
  if (written && MoveFileExW(WidePath(file.name).c_str(), WidePath(outputName).c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  DeleteFileW(WidePath(file.name).c_str());
  return false;
}

void DiscardOutputFile(File& file) {
  CloseFile(file);
  DeleteFileW(WidePath(file.name).c_str());
  IoResult();
}

}  // namespace zelt
