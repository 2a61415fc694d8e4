// The long-name layer on POSIX: every name is a long name, so each operation goes straight to
// the host's own call on the converted name.
#include "fs/long_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fs/host_path.h"
#include "fs/long_names_host.h"
#include "fs/platform.h"

namespace zelt {
namespace {

int ErrorCode() { return errno != 0 ? errno : EIO; }

// The host path of a system path; the current directory when nothing is left of it.
std::string HostOrCurrent(std::string_view path) {
  std::string host = ToHostPath(path);
  return host.empty() ? std::string(".") : host;
}

}  // namespace

void HostRemoveLink(std::string_view name) {
  const std::string host = HostOrCurrent(name);
  struct stat st;
  if (lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) unlink(host.c_str());
}

void RenameLong(File& file, std::string_view oldName, std::string_view newName) {
  CheckBreak();
  if (std::rename(ToHostPath(oldName).c_str(), ToHostPath(newName).c_str()) != 0) {
    SetIoError(ErrorCode());
    return;
  }
  file.name = std::string(newName);
}

void MakeDirLong(std::string_view path) {
  CheckBreak();
  if (mkdir(HostOrCurrent(path).c_str(), 0777) != 0) SetIoError(ErrorCode());
}

// A symbolic link to a directory counts as the directory: a user who names one on the command
// line walks into it, just as "link\" would. Links met during a walk are never entered, because
// the directory search does not report them as directories.
bool DirectoryExists(std::string_view path) {
  CheckBreak();
  struct stat st;
  return stat(HostOrCurrent(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool NameExists(std::string_view path) {
  CheckBreak();
  struct stat st;
  return lstat(HostOrCurrent(path).c_str(), &st) == 0;
}

bool HostMakeTempFile(std::string& path) {
  const std::string host = ToHostPath(path);
  std::vector<char> pattern(host.begin(), host.end());
  static constexpr char kName[] = "zeltXXXXXX";
  pattern.insert(pattern.end(), kName, kName + sizeof kName);  // with the terminator
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    SetIoError(ErrorCode());
    return false;
  }
  close(fd);
  // The generated part is ASCII: the system form is the directory as given plus that part.
  const std::size_t generated = host.size();
  path.append(pattern.data() + generated, sizeof kName - 1);
  return true;
}

}  // namespace zelt
