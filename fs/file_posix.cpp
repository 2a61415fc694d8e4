// The file services' host calls on POSIX: descriptors, pread/pwrite, stat, and DOS attributes
// and date-times mapped onto permission bits and local time.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "fs/file.h"
#include "fs/file_host.h"
#include "fs/host_path.h"
#include "fs/platform.h"

namespace zelt {

const int kBadHandleError = EBADF;
const int kBadSeekError = EINVAL;
const std::size_t kFileWindowSize = std::size_t{64} * 1024;

namespace {

int ErrorCode() { return errno != 0 ? errno : EIO; }

std::int64_t ModifiedNanoseconds(const struct stat& st) {
#ifdef __APPLE__
  const struct timespec& modified = st.st_mtimespec;
#else
  const struct timespec& modified = st.st_mtim;
#endif
  return std::int64_t{modified.tv_sec} * 1000000000 + modified.tv_nsec;
}

}  // namespace

std::intptr_t HostOpen(std::string_view name, OpenMode mode, FileStamp& stamp) {
  const int flags = mode == OpenMode::kRead        ? O_RDONLY
                    : mode == OpenMode::kReadWrite ? O_RDWR
                                                   : O_RDWR | O_CREAT | O_TRUNC;
  const std::string host = ToHostPath(name);
  int fd;
  // Not blocking, so that a named pipe standing at the name cannot hold the program up; only
  // regular files are opened, and for them the flag changes nothing, so it stays.
  do {
    fd = open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    SetIoError(ErrorCode());
    return kNoHandle;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    SetIoError(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    return kNoHandle;
  }
  stamp = {st.st_size, ModifiedNanoseconds(st)};
  return fd;
}

std::intptr_t HostCreateNew(std::string_view name) {
  const std::string host = ToHostPath(name);
  int fd;
  do {
    fd = open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    SetIoError(ErrorCode());
    return kNoHandle;
  }
  return fd;
}

void HostClose(std::intptr_t handle) {
  if (close(static_cast<int>(handle)) != 0 && errno != EINTR) SetIoError(ErrorCode());
}

std::size_t HostReadAt(std::intptr_t handle, std::uint8_t* destination, std::size_t n,
                       std::int64_t offset, std::size_t wanted, int& error) {
  std::size_t done = 0;
  while (done < n && (done == 0 || done < wanted)) {
    const ssize_t got = pread(static_cast<int>(handle), destination + done, n - done,
                              offset + static_cast<std::int64_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error = ErrorCode();
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::size_t HostReadAtInto(std::intptr_t handle, const ReadPart* parts, std::size_t count,
                           std::int64_t offset) {
  constexpr std::size_t kMostParts = 64;
  iovec vectors[kMostParts];
  std::size_t done = 0;
  std::size_t first = 0;  // the part the next read begins in
  std::size_t skip = 0;   // bytes of that part already filled
  while (first < count) {
    std::size_t used = 0;
    for (std::size_t i = first; i < count && used < kMostParts; ++i, ++used) {
      const std::size_t from = i == first ? skip : 0;
      vectors[used].iov_base = static_cast<std::uint8_t*>(parts[i].destination) + from;
      vectors[used].iov_len = parts[i].length - from;
    }
    const ssize_t got = preadv(static_cast<int>(handle), vectors, static_cast<int>(used),
                               offset + static_cast<std::int64_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) SetIoError(ErrorCode());
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
    for (std::size_t left = static_cast<std::size_t>(got); left > 0 && first < count;) {
      const std::size_t room = parts[first].length - skip;
      if (left < room) {
        skip += left;
        break;
      }
      left -= room;
      ++first;
      skip = 0;
    }
    while (first < count && parts[first].length == 0) ++first;
  }
  return done;
}

void HostWriteAt(std::intptr_t handle, const std::uint8_t* source, std::size_t n,
                 std::int64_t offset) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t w = pwrite(static_cast<int>(handle), source + done, n - done,
                             offset + static_cast<std::int64_t>(done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      SetIoError(ErrorCode());
      return;
    }
    done += static_cast<std::size_t>(w);
  }
}

std::int64_t HostSize(std::intptr_t handle) {
  struct stat st;
  if (fstat(static_cast<int>(handle), &st) != 0) {
    SetIoError(ErrorCode());
    return 0;
  }
  return st.st_size;
}

void HostTruncate(std::intptr_t handle, std::int64_t size) {
  if (ftruncate(static_cast<int>(handle), size) != 0) SetIoError(ErrorCode());
}

void HostSync(std::intptr_t handle) {
  if (fsync(static_cast<int>(handle)) != 0) SetIoError(ErrorCode());
}

void HostStartWriteback([[maybe_unused]] std::intptr_t handle, [[maybe_unused]] std::int64_t offset,
                        [[maybe_unused]] std::int64_t length) {
#if defined(__linux__)
  sync_file_range(static_cast<int>(handle), offset, length, SYNC_FILE_RANGE_WRITE);
#endif
}

FileStamp HostStamp(std::intptr_t handle) {
  struct stat st;
  if (fstat(static_cast<int>(handle), &st) != 0) {
    SetIoError(ErrorCode());
    return {};
  }
  return {st.st_size, ModifiedNanoseconds(st)};
}

std::uint32_t HostGetTime(std::intptr_t handle) {
  struct stat st;
  if (fstat(static_cast<int>(handle), &st) != 0) {
    SetIoError(ErrorCode());
    return 0;
  }
  return DosTimeFromUnix(st.st_mtime);
}

void HostSetTime(std::intptr_t handle, std::uint32_t dosTime) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(UnixFromDosTime(dosTime));
  times[0].tv_nsec = times[1].tv_nsec = 0;
  if (futimens(static_cast<int>(handle), times) != 0) SetIoError(ErrorCode());
}

std::uint32_t DosTimeFromUnix(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return 0x00210000;
  int year = local.tm_year + 1900;
  if (year < 1980) return 0x00210000;  // 1980-01-01 00:00:00
  if (year > 2107) return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
  const std::uint32_t date = (std::uint32_t(year - 1980) << 9) |
                             (std::uint32_t(local.tm_mon + 1) << 5) | std::uint32_t(local.tm_mday);
  const std::uint32_t time = (std::uint32_t(local.tm_hour) << 11) |
                             (std::uint32_t(local.tm_min) << 5) | (std::uint32_t(local.tm_sec / 2));
  return (date << 16) | time;
}

// The moment that the local clock shows as `local`. The zone's offset is taken from
// localtime_r, which reads the zone's rules once per process, where mktime looks at them again
// on every call. The second step corrects a guess that fell on the other side of a change of
// offset.
static std::int64_t LocalToUnix(std::tm local) {
  const std::int64_t asUtc = static_cast<std::int64_t>(timegm(&local));
  std::int64_t moment = asUtc;
  for (int step = 0; step < 2; ++step) {
    const std::time_t t = static_cast<std::time_t>(moment);
    std::tm probe{};
    if (localtime_r(&t, &probe) == nullptr) return moment;
    moment = asUtc - probe.tm_gmtoff;
  }
  return moment;
}

std::int64_t UnixFromDosTime(std::uint32_t dosTime) {
  const int day = int(dosTime >> 16) & 0x1F;
  const int month = int(dosTime >> 21) & 0x0F;
  const int year = int(dosTime >> 25) + 1980;
  const int second = int(dosTime & 0x1F) * 2;
  const int minute = int(dosTime >> 5) & 0x3F;
  const int hour = int(dosTime >> 11) & 0x1F;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const bool real = month >= 1 && month <= 12 && day >= 1 &&
                    day <= (month == 2 && !leap ? 28 : kDays[month - 1]) && hour < 24 &&
                    minute < 60 && second < 60;
  std::tm local{};
  if (real) {
    local.tm_year = year - 1900, local.tm_mon = month - 1, local.tm_mday = day;
    local.tm_hour = hour, local.tm_min = minute, local.tm_sec = second;
  } else {
    local.tm_year = 80, local.tm_mon = 0, local.tm_mday = 1;
  }
  return LocalToUnix(local);
}

std::uint8_t GetAttributes(std::string_view name) {
  CheckBreak();
  struct stat st;
  if (stat(ToHostPath(name).c_str(), &st) != 0) {
    SetIoError(ErrorCode());
    return 0;
  }
  if (S_ISDIR(st.st_mode)) return kAttrDirectory;
  std::uint8_t attributes = kAttrArchive;
  if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
  return attributes;
}

void SetAttributes(std::string_view name, std::uint8_t attributes) {
  CheckBreak();
  const std::string host = ToHostPath(name);
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) {
    SetIoError(ErrorCode());
    return;
  }
  if (S_ISLNK(st.st_mode)) return;  // never change what a link points to
  mode_t mode = st.st_mode & 07777;
  if (attributes & kAttrReadOnly) {
    mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
  } else {
    mode |= S_IWUSR;
  }
  if (chmod(host.c_str(), mode) != 0) SetIoError(ErrorCode());
}

bool HostIsMissingError(int code) { return code == ENOENT || code == ENOTDIR; }

bool HostIsExistingError(int code) { return code == EEXIST; }

namespace {

// The byte that readers lock shared and an in-place change exclusively: far past any archive's
// data, so that the lock stands for the file, not for bytes of it.
constexpr off_t kInPlaceByte = off_t{1} << 62;

#ifdef F_OFD_SETLKW
// Locks of the open file, as flock's are, not of the process: closing another descriptor of the
// same file does not drop them.
constexpr int kSetLockWaiting = F_OFD_SETLKW;
#else
constexpr int kSetLockWaiting = F_SETLKW;
#endif

}  // namespace

// The writers' lock is flock's, which needs no write access: a writer that replaces a read-only
// archive by a rename reads it only. It belongs to the open file description, so a duplicate
// descriptor that is never closed keeps it for the rest of the run. The other two are record
// locks on one byte, apart from it.
bool HostLock(std::intptr_t handle, FileLock lock) {
  const int fd = static_cast<int>(handle);
  for (;;) {
    int result;
    if (lock == FileLock::kWriter) {
      result = flock(fd, LOCK_EX | LOCK_NB);
    } else {
      struct flock range {};
      range.l_type = lock == FileLock::kReader ? F_RDLCK : F_WRLCK;
      range.l_whence = SEEK_SET;
      range.l_start = kInPlaceByte;
      range.l_len = 1;
      result = fcntl(fd, kSetLockWaiting, &range);
    }
    if (result == 0 && lock == FileLock::kWriter && fcntl(fd, F_DUPFD_CLOEXEC, 0) < 0) break;
    if (result == 0) return true;
    if (errno != EINTR) break;
    CheckBreak();  // a break while the lock is waited for ends the program
  }
  if (errno != EWOULDBLOCK) SetIoError(ErrorCode());
  return false;
}

bool HostIsAt(std::intptr_t handle, std::string_view name) {
  struct stat open, named;
  return fstat(static_cast<int>(handle), &open) == 0 &&
         stat(ToHostPath(name).c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

std::string HostLinkTarget(std::string_view name) {
  std::string path = ToHostPath(name);
  bool followed = false;
  for (int depth = 0; depth < 40; ++depth) {  // the host's own limit on a chain of links
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string target(4096, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) break;
    target.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (target[0] == '/' || slash == std::string::npos) {
      path = target;
    } else {
      path.resize(slash + 1);
      path += target;
    }
    followed = true;
  }
  if (!followed) return std::string(name);
  return FromHostPath(path).value_or(std::string(name));
}

void DeleteFile(File& file) {
  CheckBreak();
  // A file made relative to its directory is removed there, never through the path.
  const std::string host = ToHostPath(file.name);
  const std::size_t slash = host.rfind('/');
  const int removed = file.directory < 0 ? unlink(host.c_str())
                                         : unlinkat(static_cast<int>(file.directory),
                                                    host.c_str() + (slash + 1), 0);
  if (removed != 0) SetIoError(ErrorCode());
}

}  // namespace zelt
