#include "fs/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "fs/host_path.h"
#include "fs/platform.h"

namespace zelt {
namespace {

std::string HostDirectoryOf(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  return slash == std::string::npos ? std::string() : hostPath.substr(0, slash + 1);
}

}  // namespace

bool CreateOutputFile(File& file, std::string_view outputName) {
  CheckBreak();
  const std::string host = ToHostPath(outputName);
  std::string pattern = HostDirectoryOf(host) + ".zelt-XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    SetIoError(errno);
    return false;
  }
  BindFile(file, *FromHostPath(pattern));  // bound at once: the exit cleanup may delete it
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  OpenExisting(file, Access::kReadWrite);
  if (IoResult() != 0) {
    unlink(pattern.c_str());
    return false;
  }
  return true;
}

bool CommitOutputFile(File& file, std::string_view outputName) {
  CloseFile(file);
  const bool written = IoResult() == 0;
  CheckBreak();
  if (written &&
      rename(ToHostPath(file.name).c_str(), ToHostPath(outputName).c_str()) == 0)
    return true;
  unlink(ToHostPath(file.name).c_str());
  return false;
}

void DiscardOutputFile(File& file) {
  CloseFile(file);
  unlink(ToHostPath(file.name).c_str());
  IoResult();
}

}  // namespace zelt
