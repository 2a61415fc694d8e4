// The host's calls beneath fs/output_file.h, one set per host. Internal to fs/. Each takes the
// open directory and the file's full system name: a host with directory handles uses the handle
// and the name's last component, a path-based host the name alone.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "fs/output_directories.h"

namespace zelt {

// Creates the file, which must not exist yet (a link at the name is never followed), open for
// writing with the usual mode for new files; kNoHandle with the pending error when it cannot
// (IsExistingFileError when the name exists).
std::intptr_t HostCreateIn(const HostDirectory& directory, std::string_view name);

// kOther: a symbolic link, a named pipe, a device: replaced whatever it is or points to.
enum class Standing { kNothing, kFile, kDirectory, kOther };
struct StandingFile {
  Standing kind = Standing::kNothing;
  std::uint32_t dosTime = 0;  // of a file
  bool readOnly = false;
};
// What stands at the name itself, a link not followed.
StandingFile HostLookIn(const HostDirectory& directory, std::string_view name);

// Creates a file with a new temporary name in the directory whose path `name` holds, and
// appends that name to it; kNoHandle with the pending error when none could be made.
std::intptr_t HostCreateTemporaryIn(const HostDirectory& directory, std::string& name);
// Puts `from` in the place of `to`, both in the directory, in one step.
bool HostReplaceIn(const HostDirectory& directory, std::string_view from, std::string_view to);
void HostRemoveIn(const HostDirectory& directory, std::string_view name);
// The attribute byte on the open file (fs/output_file.h).
void HostSetOutputAttributes(std::intptr_t handle, std::uint8_t attributes);

}  // namespace zelt
