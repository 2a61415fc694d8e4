// File operations by long name: binding, creating, renaming, directory tests and creation,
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
// Whether an existing file of the name can be opened for reading; it is closed again at once.
bool FileOpens(std::string_view name);
void AssignCreated(File& file, std::string_view name);
void RenameLong(File& file, std::string_view oldName, std::string_view newName);  // pending error
void MakeDirLong(std::string_view path);                                          // pending error

// Does not change the process's current directory.
bool DirectoryExists(std::string_view path);
// Whether anything at all has this name: a file, a directory, a link (even one to nowhere).
bool NameExists(std::string_view path);
void MakeDirectories(std::string_view path);  // path ends with '\', or is empty, or ends with ':'
// Creates an empty file with a unique name in `directory` (".\" when empty) and replaces the
// argument with its full name; on failure leaves the pending error and the argument unchanged.
void MakeTempFile(std::string& directory);

}  // namespace zelt
