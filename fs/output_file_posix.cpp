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

// The process's file-creation mask, asked for once: nothing in the program changes it.
mode_t CreationMask() {
  static const mode_t mask = [] {
    const mode_t m = umask(0);
    umask(m);
    return m;
  }();
  return mask;
}

// Where a file of the name exists: a temporary file beside it, with the mode a new file gets.
bool CreateTemporaryFile(File& file, std::string_view outputName) {
  const std::string host = ToHostPath(outputName);
  std::string pattern = HostDirectoryOf(host) + ".zelt-XXXXXX";
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    SetIoError(errno);
    return false;
  }
  BindFile(file, *FromHostPath(pattern));  // bound at once: the exit cleanup may delete it
  fchmod(fd, 0666 & ~CreationMask());
  AdoptHandle(file, fd);
  return true;
}

}  // namespace

bool CreateOutputFile(File& file, std::string_view outputName) {
  CheckBreak();
  if (CreateNewFile(file, outputName)) return true;
  const int error = IoResult();
  if (error != EEXIST) {
    SetIoError(error);
    return false;
  }
  return CreateTemporaryFile(file, outputName);
}

void SetOutputAttributes(File& file, std::uint8_t attributes) {
  CheckBreak();
  // The file was made with 0666 less the creation mask (or what a default ACL of its directory
  // gives), so the owner can write to it unless the mask says otherwise: only a read-only file,
  // or such a mask, needs its mode looked at and changed.
  const bool readOnly = (attributes & kAttrReadOnly) != 0;
  if (file.handle < 0 || (!readOnly && (CreationMask() & S_IWUSR) == 0)) return;
  struct stat st;
  if (fstat(static_cast<int>(file.handle), &st) != 0) {
    SetIoError(errno);
    return;
  }
  mode_t mode = st.st_mode & 07777;
  if (readOnly) {
    mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
  } else {
    mode |= S_IWUSR;
  }
  if (mode != (st.st_mode & 07777) && fchmod(static_cast<int>(file.handle), mode) != 0) SetIoError(errno);
}

bool CommitOutputFile(File& file, std::string_view outputName) {
  CloseFile(file);
  const bool written = IoResult() == 0;
  CheckBreak();
  const std::string host = ToHostPath(file.name);
  if (file.name == outputName) {  // created under its own name
    if (written) return true;
  } else if (written && rename(host.c_str(), ToHostPath(outputName).c_str()) == 0) {
    return true;
  }
  unlink(host.c_str());
  return false;
}

void DiscardOutputFile(File& file) {
  CloseFile(file);
  unlink(ToHostPath(file.name).c_str());
  IoResult();
}

}  // namespace zelt
