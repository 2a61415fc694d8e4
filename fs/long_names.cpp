// The host-neutral part of the long-name layer: binding names to files, making the directories of
// a path one after another, and where a temporary file goes.
#include "fs/long_names.h"

#include "fs/long_names_host.h"
#include "fs/path_parts.h"
#include "fs/platform.h"

namespace zelt {

std::string ShortPathName(std::string_view) { return {}; }

void AssignExisting(File& file, std::string_view name) { BindFile(file, name); }

bool FileOpens(std::string_view name) {
  File file;
  AssignExisting(file, name);
  OpenExisting(file, Access::kRead);
  if (IoResult() != 0) return false;
  CloseFile(file);
  IoResult();
  return true;
}

// The caller creates the file right after binding it. A link standing at the name is removed
// first, so that the create makes a new file instead of writing through the link; the link's
// target is never touched. Nothing else is created or truncated here: the caller's create
// decides and reports.
void AssignCreated(File& file, std::string_view name) {
  CheckBreak();
  HostRemoveLink(name);
  BindFile(file, name);
}

void MakeDirectories(std::string_view path) {
  if (path.empty() || path.back() == ':') return;
  std::string_view p = path.substr(0, path.size() - 1);  // the final '\'
  if (p.empty() || p.back() == ':' || DirectoryExists(p)) return;
  MakeDirectories(DirPart(p));
  MakeDirLong(p);
}

void MakeTempFile(std::string& directory) {
  CheckBreak();
  std::string result = directory.empty() ? std::string(".\\") : directory;
  if (result.back() != '\\' && result.back() != ':') result += '\\';
  if (HostMakeTempFile(result)) directory = std::move(result);
}

}  // namespace zelt
