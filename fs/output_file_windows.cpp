#include "fs/output_file.h"

#include <random>
#include <string>

#include "fs/path_parts.h"
#include "fs/platform.h"
#include "fs/windows_api.h"

namespace zelt {
namespace {

// Where a file of the name exists: a temporary file beside it.
bool CreateTemporaryFile(File& file, std::string_view outputName) {
  const std::string directory = DirPart(outputName);
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::minstd_rand pick(seed() ^ GetCurrentProcessId() ^ GetTickCount());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = directory + ".zelt-";
    for (int i = 0; i < 6; ++i) name += kLetters[pick() % (sizeof kLetters - 1)];
    if (CreateNewFile(file, name)) return true;
    if (IoResult() != ERROR_FILE_EXISTS) break;
  }
  SetIoError(ERROR_CANNOT_MAKE);
  return false;
}

}  // namespace

bool CreateOutputFile(File& file, std::string_view outputName) {
  CheckBreak();
  if (CreateNewFile(file, outputName)) return true;
  const int error = IoResult();
  if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
    SetIoError(error);
    return false;
  }
  return CreateTemporaryFile(file, outputName);
}

// The real bits: read-only, hidden, system and archive, set on the open file.
void SetOutputAttributes(File& file, std::uint8_t attributes) {
  CheckBreak();
  if (file.handle < 0) return;
  FILE_BASIC_INFO basic{};  // zero times: left as they are
  basic.FileAttributes = attributes & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive);
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(reinterpret_cast<HANDLE>(file.handle), FileBasicInfo, &basic,
                                  sizeof basic))
    SetIoError(LastErrorCode());
}

// A temporary file replaces the old one in one move that returns once it is on the disk.
bool CommitOutputFile(File& file, std::string_view outputName) {
  CloseFile(file);
  const bool written = IoResult() == 0;
  CheckBreak();
  const std::wstring host = WidePath(file.name);
  if (file.name == outputName) {  // created under its own name
    if (written) return true;
  } else if (written && MoveFileExW(host.c_str(), WidePath(outputName).c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  SetFileAttributesW(host.c_str(), FILE_ATTRIBUTE_NORMAL);  // a read-only file cannot go
  DeleteFileW(host.c_str());
  return false;
}

void DiscardOutputFile(File& file) {
  CloseFile(file);
  const std::wstring host = WidePath(file.name);
  SetFileAttributesW(host.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(host.c_str());
  IoResult();
}

}  // namespace zelt
