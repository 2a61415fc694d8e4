// The directories of an extraction on POSIX: descriptors opened relative to their parent with
// O_NOFOLLOW | O_DIRECTORY, made with mkdirat.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "fs/host_path.h"
#include "fs/output_directories_host.h"

namespace zelt {
namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Takes the descriptor and what tells its directory apart.
bool Adopt(int fd, HostDirectory& directory) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return false;
  }
  directory = {fd, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return true;
}

int OpenBelow(int parent, const std::string& name) {
  int fd;
  do {
    fd = openat(parent, name.c_str(), kDirectoryFlags | O_NOFOLLOW);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

bool HostOpenDirectory(std::string_view path, HostDirectory& directory) {
  const std::string host = ToHostPath(path);
  const int fd = open(host.empty() ? "." : host.c_str(), kDirectoryFlags);
  return fd >= 0 && Adopt(fd, directory);
}

DirectoryStep HostEnterDirectory(const HostDirectory& parent, std::string_view,
                                 std::string_view name, HostDirectory& directory) {
  const int at = static_cast<int>(parent.handle);
  const std::string host = ToHostPath(name);
  bool made = false;
  int fd = OpenBelow(at, host);
  if (fd < 0 && errno == ENOENT) {
    made = mkdirat(at, host.c_str(), 0777) == 0;
    if (!made && errno != EEXIST) return DirectoryStep::kCannotMake;
    // Opened again by name: what stands there now must be the directory, not a link put in its
    // place right after it was made.
    fd = OpenBelow(at, host);
  }
  // Made here and gone at once: taken away or replaced by someone else.
  if (fd < 0 && made) return DirectoryStep::kLink;
  if (fd < 0) {
    struct stat st;
    const bool link =
        fstatat(at, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    return link ? DirectoryStep::kLink : DirectoryStep::kCannotMake;
  }
  if (!Adopt(fd, directory)) return DirectoryStep::kCannotMake;
  return made ? DirectoryStep::kMade : DirectoryStep::kExisted;
}

// One look from the destination: the path may pass through links the user made (to where the
// directory really is), but its last component must be the very directory held open.
bool HostStillLeadsTo(const HostDirectory& destination, std::string_view, std::string_view below,
                      const HostDirectory& directory) {
  struct stat st;
  return fstatat(static_cast<int>(destination.handle), ToHostPath(below).c_str(), &st,
                 AT_SYMLINK_NOFOLLOW) == 0 &&
         static_cast<std::uint64_t>(st.st_dev) == directory.device &&
         static_cast<std::uint64_t>(st.st_ino) == directory.index;
}

void HostCloseDirectory(HostDirectory& directory) {
  if (directory.handle != kNoDirectory) close(static_cast<int>(directory.handle));
  directory = {};
}

}  // namespace zelt
