// File operations by long name: binding, creating, renaming, directory search and creation,
// unique temporary files. On POSIX every name is a long name: `ShortPathName` is empty and each
// operation maps straight onto the host's own calls (names converted by fs/host_path.h).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "fs/file.h"

namespace zelt {

std::string ShortPathName(std::string_view path);
void AssignExisting(File& file, std::string_view name);
void AssignCreated(File& file, std::string_view name);
void RenameLong(File& file, std::string_view oldName, std::string_view newName);  // pending error
void MakeDirLong(std::string_view path);                                          // pending error

// One item of a directory search.
struct LongFindData {
  std::uint8_t attributes = 0;  // DOS attribute byte; 10h for a directory
  std::uint32_t dateTime = 0;   // DOS packed date-time
  std::int64_t size = 0;        // the whole size (the walker refuses 2^31 and more)
  std::string longName;         // code page 852; empty when the host name has no faithful form
  std::string hostName;         // the name as the host spells it (UTF-8), for messages
  bool nameAllowed = true;      // false: not valid UTF-8, outside code page 852, holds '\' or a
                                // control character
};

// 0 when an item was delivered, otherwise a DOS-style code (18 = no more items).
extern std::uint16_t searchStatus;
constexpr std::uint16_t kNoMoreItems = 18;

// `attributeSet` as the DOS search takes it: 10h includes directories (and then only they are
// of interest to the caller), 06h finds files only. `classic` selects the 8.3 search (option /l):
// only valid 8.3 names, matched by the 8.3 rules; otherwise the long-name rules. Names come in
// byte order; symbolic links to directories are never reported as directories.
void FindFirstLong(std::string_view mask, std::uint16_t attributeSet, bool classic,
                   std::uint16_t& handle, LongFindData& item);
void FindNextLong(std::uint16_t handle, LongFindData& item);
void FindCloseLong(std::uint16_t handle);

// Does not change the process's current directory.
bool DirectoryExists(std::string_view path);
void MakeDirectories(std::string_view path);  // path ends with '\', or is empty, or ends with ':'
// Creates an empty file with a unique name in `directory` (".\" when empty) and replaces the
// argument with its full name; on failure leaves the pending error and the argument unchanged.
void MakeTempFile(std::string& directory);

}  // namespace zelt
