#include "fs/output_directories_host.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "fs/host_path.h"

namespace zelt {

Standing HostWhatStands(std::string_view path) {
  struct stat st;
  if (lstat(ToHostPath(path).c_str(), &st) != 0)
    return errno == ENOENT ? Standing::kNothing : Standing::kOther;
  if (S_ISLNK(st.st_mode)) return Standing::kLink;
  return S_ISDIR(st.st_mode) ? Standing::kDirectory : Standing::kOther;
}

bool HostMakeDirectory(std::string_view path) {
  return mkdir(ToHostPath(path).c_str(), 0777) == 0;
}

}  // namespace zelt
