#include "fs/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "fs/host_path.h"
#include "fs/platform.h"

namespace zelt {
namespace {

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool ReplaceFile(std::string_view tempPath, std::string_view target, bool keepMode,
                 bool executable) {
  CheckBreak();
  const std::string from = ToHostPath(tempPath);
  const std::string to = ToHostPath(target);
  struct stat old;
  mode_t mode;
  if (keepMode && stat(to.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    mode = old.st_mode & 07777;
  } else {
    mode = NewFileMode();
    if (executable) mode |= (mode & 0444) >> 2;
  }
  return chmod(from.c_str(), mode) == 0 && rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace zelt
