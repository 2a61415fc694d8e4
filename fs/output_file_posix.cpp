// Output files on POSIX: made, looked at, renamed and removed relative to their directory's
// descriptor; the mode set on the file's own descriptor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "fs/file.h"
#include "fs/file_host.h"
#include "fs/host_path.h"
#include "fs/output_file_host.h"
#include "fs/path_parts.h"
#include "fs/platform.h"

namespace zelt {
namespace {

int At(const HostDirectory& directory) {
  return directory.handle == kNoDirectory ? AT_FDCWD : static_cast<int>(directory.handle);
}

// The name relative to the directory: its last component where the directory is open.
std::string Relative(const HostDirectory& directory, std::string_view name) {
  return ToHostPath(directory.handle == kNoDirectory ? name : NamePart(name));
}

// The process's file-creation mask, asked for once: nothing in the program changes it.
mode_t CreationMask() {
  static const mode_t mask = [] {
    const mode_t m = umask(0);
    umask(m);
    return m;
  }();
  return mask;
}

int CreateExclusive(const HostDirectory& directory, const std::string& relative) {
  int fd;
  do {
    fd = openat(At(directory), relative.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

std::intptr_t HostCreateIn(const HostDirectory& directory, std::string_view name) {
  const int fd = CreateExclusive(directory, Relative(directory, name));
  if (fd < 0) SetIoError(errno);
  return fd < 0 ? kNoHandle : fd;
}

StandingFile HostLookIn(const HostDirectory& directory, std::string_view name) {
  struct stat st;
  if (fstatat(At(directory), Relative(directory, name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return {};
  if (S_ISDIR(st.st_mode)) return {Standing::kDirectory};
  if (!S_ISREG(st.st_mode)) return {Standing::kOther};
  return {Standing::kFile, DosTimeFromUnix(st.st_mtime), (st.st_mode & S_IWUSR) == 0};
}

std::intptr_t HostCreateTemporaryIn(const HostDirectory& directory, std::string& name) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // Unpredictable enough among the runs of one directory; O_EXCL makes each try safe.
  static unsigned seed =
      static_cast<unsigned>(getpid()) * 2654435761u ^ static_cast<unsigned>(time(nullptr));
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = ".zelt-";
    for (int i = 0; i < 6; ++i) {
      seed = seed * 1103515245u + 12345u;
      candidate += kLetters[(seed >> 16) % (sizeof kLetters - 1)];
    }
    const std::string full = name + candidate;
    const int fd = CreateExclusive(directory, Relative(directory, full));
    if (fd >= 0) {
      name = full;
      return fd;
    }
    if (errno != EEXIST) break;
  }
  SetIoError(errno);
  return kNoHandle;
}

bool HostReplaceIn(const HostDirectory& directory, std::string_view from, std::string_view to) {
  return renameat(At(directory), Relative(directory, from).c_str(), At(directory),
                  Relative(directory, to).c_str()) == 0;
}

void HostRemoveIn(const HostDirectory& directory, std::string_view name) {
  unlinkat(At(directory), Relative(directory, name).c_str(), 0);
}

void HostSetOutputAttributes(std::intptr_t handle, std::uint8_t attributes) {
  // The file was made with 0666 less the creation mask (or what a default ACL of its directory
  // gives), so the owner can write to it unless the mask says otherwise: only a read-only file,
  // or such a mask, needs its mode looked at and changed.
  const bool readOnly = (attributes & kAttrReadOnly) != 0;
  if (!readOnly && (CreationMask() & S_IWUSR) == 0) return;
  const int fd = static_cast<int>(handle);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    SetIoError(errno);
    return;
  }
  mode_t mode = st.st_mode & 07777;
  if (readOnly) {
    mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
  } else {
    mode |= S_IWUSR;
  }
  if (mode != (st.st_mode & 07777) && fchmod(fd, mode) != 0) SetIoError(errno);
}

}  // namespace zelt
