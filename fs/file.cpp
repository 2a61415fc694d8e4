#include "fs/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "fs/host_path.h"
#include "fs/platform.h"

namespace zelt {

File* pendingOutput = nullptr;
ReadHook readHook = nullptr;

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
int pendingError = 0;

int ErrorCode() { return errno != 0 ? errno : EIO; }

void WriteAt(File& f, const std::uint8_t* source, std::size_t n, std::int64_t offset) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t w = pwrite(f.handle, source + done, n - done,
                             offset + static_cast<std::int64_t>(done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      SetIoError(ErrorCode());
      return;
    }
    done += static_cast<std::size_t>(w);
  }
}

// Sends the dirty window to the host and empties the window.
void FlushWindow(File& f) {
  if (f.dirty && f.bufferLength > 0) WriteAt(f, f.buffer.data(), f.bufferLength, f.bufferStart);
  f.dirty = false;
  f.bufferLength = 0;
}

// Reads up to n bytes, and stops early once `wanted` of them have arrived: a short read of a
// regular file is its end, which a second call would only confirm.
std::size_t ReadAt(File& f, std::uint8_t* destination, std::size_t n, std::int64_t offset,
                   std::size_t wanted) {
  std::size_t done = 0;
  while (done < n && (done == 0 || done < wanted)) {
    const ssize_t got = pread(f.handle, destination + done, n - done,
                              offset + static_cast<std::int64_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) SetIoError(ErrorCode());
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

}  // namespace

File::~File() {
  if (handle >= 0) {
    FlushWindow(*this);
    close(handle);
  }
}

int IoResult() {
  CheckBreak();
  const int code = pendingError;
  pendingError = 0;
  return code;
}

void SetIoError(int code) {
  if (pendingError == 0) pendingError = code;
}

void BindFile(File& file, std::string_view name) { file.name = std::string(name); }

void AdoptHandle(File& file, int fd) {
  file.handle = fd;
  file.position = 0;
  file.bufferStart = 0;
  file.bufferLength = 0;
  file.dirty = false;
  file.openedStampCurrent = false;
}

static std::int64_t ModifiedNanoseconds(const struct stat& st) {
#ifdef __APPLE__
  const struct timespec& modified = st.st_mtimespec;
#else
  const struct timespec& modified = st.st_mtim;
#endif
  return std::int64_t{modified.tv_sec} * 1000000000 + modified.tv_nsec;
}

static void OpenWith(File& file, int flags) {
  CheckBreak();
  if (file.handle >= 0) CloseFile(file);
  const std::string host = ToHostPath(file.name);
  int fd;
  // Not blocking, so that a named pipe standing at the name cannot hold the program up; only
  // regular files are opened, and for them the flag changes nothing, so it stays.
  do {
    fd = open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    SetIoError(ErrorCode());
    return;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    SetIoError(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    return;
  }
  AdoptHandle(file, fd);
  file.openedSize = st.st_size;
  file.openedModified = ModifiedNanoseconds(st);
  file.openedStampCurrent = true;
}

bool CreateNewFile(File& file, std::string_view name) {
  CheckBreak();
  if (file.handle >= 0) CloseFile(file);
  const std::string host = ToHostPath(name);
  int fd;
  do {
    fd = open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    SetIoError(ErrorCode());
    return false;
  }
  // Bound only now: until the file exists the name may be someone else's file.
  BindFile(file, name);
  AdoptHandle(file, fd);
  return true;
}

void OpenExisting(File& file, Access access) {
  OpenWith(file, access == Access::kRead ? O_RDONLY : O_RDWR);
}

void CreateFile(File& file) { OpenWith(file, O_RDWR | O_CREAT | O_TRUNC); }

void CloseFile(File& file) {
  if (file.handle < 0) return;
  FlushWindow(file);
  if (close(file.handle) != 0 && errno != EINTR) SetIoError(ErrorCode());
  file.handle = -1;
  file.buffer.clear();
  file.buffer.shrink_to_fit();
}

std::size_t ReadBytes(File& file, void* destination, std::size_t n) {
  CheckBreak();
  file.openedStampCurrent = false;
  if (readHook != nullptr) readHook(file);
  auto* out = static_cast<std::uint8_t*>(destination);
  if (file.handle < 0) {
    SetIoError(EBADF);
    return 0;
  }
  if (file.dirty) FlushWindow(file);
  std::size_t done = 0;
  while (done < n) {
    const std::int64_t offsetInWindow = file.position - file.bufferStart;
    if (offsetInWindow >= 0 && offsetInWindow < static_cast<std::int64_t>(file.bufferLength)) {
      const std::size_t take =
          std::min(n - done, file.bufferLength - static_cast<std::size_t>(offsetInWindow));
      std::memcpy(out + done, file.buffer.data() + offsetInWindow, take);
      done += take;
      file.position += static_cast<std::int64_t>(take);
      continue;
    }
    if (n - done >= kBufferSize) {  // large reads bypass the window
      const std::size_t got = ReadAt(file, out + done, n - done, file.position, n - done);
      done += got;
      file.position += static_cast<std::int64_t>(got);
      break;
    }
    if (file.buffer.size() < kBufferSize) file.buffer.resize(kBufferSize);
    file.bufferStart = file.position;
    file.bufferLength =
        ReadAt(file, file.buffer.data(), kBufferSize, file.position, n - done);
    if (file.bufferLength == 0) break;
  }
  if (done < n) SetIoError(kShortReadError);
  return done;
}

void WriteBytes(File& file, const void* source, std::size_t n) {
  CheckBreak();
  file.openedStampCurrent = false;
  const auto* in = static_cast<const std::uint8_t*>(source);
  if (file.handle < 0) {
    SetIoError(EBADF);
    return;
  }
  // The window either holds read-ahead bytes, which a write makes stale, or pending bytes that
  // this write must continue.
  if (!file.dirty || file.bufferStart + static_cast<std::int64_t>(file.bufferLength) !=
                         file.position) {
    FlushWindow(file);
    file.bufferStart = file.position;
  }
  if (file.bufferLength + n > kBufferSize) {
    FlushWindow(file);
    file.bufferStart = file.position;
    if (n >= kBufferSize) {  // large writes bypass the window
      WriteAt(file, in, n, file.position);
      file.position += static_cast<std::int64_t>(n);
      return;
    }
  }
  if (file.buffer.size() < kBufferSize) file.buffer.resize(kBufferSize);
  std::memcpy(file.buffer.data() + file.bufferLength, in, n);
  file.bufferLength += n;
  file.dirty = true;
  file.position += static_cast<std::int64_t>(n);
}

void PatchBytes(File& file, std::int64_t position, const void* source, std::size_t n) {
  CheckBreak();
  file.openedStampCurrent = false;
  const auto* in = static_cast<const std::uint8_t*>(source);
  if (file.handle < 0) {
    SetIoError(EBADF);
    return;
  }
  const std::int64_t windowEnd = file.bufferStart + static_cast<std::int64_t>(file.bufferLength);
  for (std::size_t i = 0; i < n;) {
    const std::int64_t at = position + static_cast<std::int64_t>(i);
    if (file.bufferLength > 0 && at >= file.bufferStart && at < windowEnd) {
      // Inside the window: pending bytes are changed where they wait; read-ahead bytes are
      // changed too, so that a later read sees the new ones, and written through.
      const std::size_t take = std::min(n - i, static_cast<std::size_t>(windowEnd - at));
      std::memcpy(file.buffer.data() + (at - file.bufferStart), in + i, take);
      if (!file.dirty) WriteAt(file, in + i, take, at);
      i += take;
    } else {
      std::size_t take = n - i;
      if (file.bufferLength > 0 && at < file.bufferStart)
        take = std::min(take, static_cast<std::size_t>(file.bufferStart - at));
      WriteAt(file, in + i, take, at);
      i += take;
    }
  }
}

void SeekFile(File& file, std::int64_t position) {
  CheckBreak();
  if (file.handle < 0) {
    SetIoError(EBADF);
    return;
  }
  if (position < 0) {
    SetIoError(EINVAL);
    return;
  }
  file.position = position;
}

std::int64_t FilePosition(const File& file) { return file.position; }

std::int64_t FileSize(File& file) {
  CheckBreak();
  if (file.handle < 0) {
    SetIoError(EBADF);
    return 0;
  }
  struct stat st;
  if (fstat(file.handle, &st) != 0) {
    SetIoError(ErrorCode());
    return 0;
  }
  std::int64_t size = st.st_size;
  if (file.dirty) size = std::max(size, file.bufferStart + std::int64_t(file.bufferLength));
  return size;
}

void TruncateFile(File& file) {
  CheckBreak();
  if (file.handle < 0) {
    SetIoError(EBADF);
    return;
  }
  FlushWindow(file);
  file.openedStampCurrent = false;
  if (ftruncate(file.handle, file.position) != 0) SetIoError(ErrorCode());
}

void SyncFile(File& file) {
  if (file.handle < 0) return;
  FlushWindow(file);
  if (fsync(file.handle) != 0) SetIoError(ErrorCode());
}

std::uint32_t DosTimeFromUnix(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return 0x00210000;
  int year = local.tm_year + 1900;
  if (year < 1980) return 0x00210000;  // 1980-01-01 00:00:00
  if (year > 2107) return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
  const std::uint32_t date = (std::uint32_t(year - 1980) << 9) | (std::uint32_t(local.tm_mon + 1) << 5) |
                             std::uint32_t(local.tm_mday);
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

FileStamp GetFileStamp(File& file) {
  CheckBreak();
  if (file.handle >= 0 && file.openedStampCurrent) return {file.openedSize, file.openedModified};
  struct stat st;
  if (file.handle < 0 || fstat(file.handle, &st) != 0) {
    SetIoError(file.handle < 0 ? EBADF : ErrorCode());
    return {};
  }
  return {st.st_size, ModifiedNanoseconds(st)};
}

std::uint32_t GetFileTime(File& file) {
  CheckBreak();
  struct stat st;
  if (file.handle < 0 || fstat(file.handle, &st) != 0) {
    SetIoError(file.handle < 0 ? EBADF : ErrorCode());
    return 0;
  }
  return DosTimeFromUnix(st.st_mtime);
}

void SetFileTime(File& file, std::uint32_t dosTime) {
  CheckBreak();
  if (file.handle < 0) {
    SetIoError(EBADF);
    return;
  }
  FlushWindow(file);
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(UnixFromDosTime(dosTime));
  times[0].tv_nsec = times[1].tv_nsec = 0;
  if (futimens(file.handle, times) != 0) SetIoError(ErrorCode());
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

void DeleteFile(File& file) {
  CheckBreak();
  if (unlink(ToHostPath(file.name).c_str()) != 0) SetIoError(ErrorCode());
}

void DeletePendingOutput() {
  if (pendingOutput == nullptr) return;
  File* output = pendingOutput;
  pendingOutput = nullptr;
  DeleteFile(*output);
  IoResult();
}


}  // namespace zelt
