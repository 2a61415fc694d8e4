/*
 * Moves a finished temporary file to its final name, either over whatever file is there or only
 * onto a free name. Both ways convert the two names to host form and set the mode while the file
 * still has its temporary name, so the new bits are in place before the target name shows it.
 */
#include "fs/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "fs/host_path.h"
#include "fs/platform.h"

namespace zelt {
namespace {

mode_t NewFileMode() {
  // The process mask can only be read by setting it, so it is put back at once.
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
    // Execute follows read for each class: 0644 gains 0444 >> 2 = 0111 and becomes 0755, while
    // 0640 becomes 0750.
    if (executable) mode |= (mode & 0444) >> 2;
  }
  return chmod(from.c_str(), mode) == 0 && rename(from.c_str(), to.c_str()) == 0;
}

PlaceResult PlaceNewFile(std::string_view tempPath, std::string_view target, bool executable) {
  CheckBreak();
  const std::string from = ToHostPath(tempPath);
  const std::string to = ToHostPath(target);
  mode_t mode = NewFileMode();
  if (executable) mode |= (mode & 0444) >> 2;
  chmod(from.c_str(), mode);
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return PlaceResult::kPlaced;
  if (errno == EEXIST) return PlaceResult::kTargetExists;
  // EINVAL and ENOSYS say that the file system or kernel lacks this kind of rename, so only these
  // two go on to the link below.
  if (errno != EINVAL && errno != ENOSYS) return PlaceResult::kFailed;
#endif
  // Where the system cannot rename without replacing: a second link, made only if the name is
  // free, then the temporary name removed.
  if (link(from.c_str(), to.c_str()) != 0)
    return errno == EEXIST ? PlaceResult::kTargetExists : PlaceResult::kFailed;
  unlink(from.c_str());
  return PlaceResult::kPlaced;
}

}  // namespace zelt
