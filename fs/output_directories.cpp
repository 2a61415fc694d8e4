#include "fs/output_directories.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "fs/host_path.h"
#include "fs/platform.h"

namespace zelt {

OutputDirectories MakeOutputDirectories(std::string_view destination, std::string_view below) {
  CheckBreak();
  std::string path(destination);
  bool madeLast = false;
  std::size_t start = 0;
  while (start < below.size()) {
    std::size_t end = below.find('\\', start);
    if (end == std::string_view::npos) end = below.size();
    const std::string_view component = below.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == ".") continue;
    path += component;
    const std::string host = ToHostPath(path);
    path += '\\';
    struct stat st;
    if (lstat(host.c_str(), &st) == 0) {
      if (S_ISLNK(st.st_mode)) return OutputDirectories::kLinkInTheWay;
      if (!S_ISDIR(st.st_mode)) return OutputDirectories::kCannotMake;
      madeLast = false;
      continue;
    }
    if (errno != ENOENT) return OutputDirectories::kCannotMake;
    if (mkdir(host.c_str(), 0777) != 0) {
      // Made by someone else in the meantime: look at what stands there now.
      if (errno != EEXIST || lstat(host.c_str(), &st) != 0) return OutputDirectories::kCannotMake;
      if (S_ISLNK(st.st_mode)) return OutputDirectories::kLinkInTheWay;
      if (!S_ISDIR(st.st_mode)) return OutputDirectories::kCannotMake;
      madeLast = false;
      continue;
    }
    madeLast = true;
  }
  return madeLast ? OutputDirectories::kMade : OutputDirectories::kExisted;
}

}  // namespace zelt
