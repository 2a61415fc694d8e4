// Linked into test builds of the packer and the stub: stands in front of the C library's file
// calls, so that the tests can make the Nth call of one kind fail and can read the order in which
// the host layer made its calls.
//
// ZELT_FAULT="kind:N" makes the Nth call of that kind fail (counted from 1), as a disk or a file
// system would: the call does nothing and returns -1 with errno set (a failing close still
// releases the descriptor, as close does). The kinds:
//   open     open, openat, mkstemp, mkostemp     read    read, pread, preadv
//   write    write, pwrite, pwritev              sync    fsync, fdatasync
//   rename   rename, renameat, renameat2         close   close
//   mkdir    mkdir, mkdirat                      settime futimens, utimensat
//   setattr  chmod, fchmod, fchmodat
// Only the program's own files count: opens of names under /dev, /proc and /sys are neither
// counted nor failed, and reads, writes, syncs, closes and descriptor-based calls count only for
// descriptors that a counted open returned (so the terminal, the pipes and standard input never
// do).
//
// ZELT_FAULT_LOG=path appends one line per counted call to that file: "kind name" (the name the
// call was given, or the one its descriptor was opened under; for a rename "old > new"), and
// "kind name FAILED" for the call that was made to fail. A thread started is logged as
// "thread start" (never failed), so that a test sees whether a run used threads at all.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

namespace {

enum Kind { kOpen, kRead, kWrite, kSync, kRename, kClose, kMkdir, kSetTime, kSetAttr, kKinds };
constexpr std::array<const char*, kKinds> kKindNames = {
    "open", "read", "write", "sync", "rename", "close", "mkdir", "settime", "setattr"};
constexpr std::array<int, kKinds> kKindErrors = {EACCES, EIO, ENOSPC, EIO,  EIO,
                                                 EIO,    EIO, EPERM,  EPERM};

// The real calls, found once behind this file.
template <typename F>
F Real(const char* name) {
  void* symbol = dlsym(RTLD_NEXT, name);
  if (symbol == nullptr) std::abort();
  return reinterpret_cast<F>(symbol);
}
#define REAL(name)                                  \
  (*[] {                                            \
    static auto f = Real<decltype(&::name)>(#name); \
    return f;                                       \
  }())

struct State {
  std::mutex lock;
  int faultKind = -1;
  long faultAt = 0;
  std::array<long, kKinds> counts{};
  int logFd = -1;
  static constexpr int kMostFds = 4096;
  std::array<std::string, kMostFds> names;  // the names of the counted descriptors
  std::array<bool, kMostFds> counted{};

  State() {
    if (const char* fault = std::getenv("ZELT_FAULT")) {
      const char* colon = std::strchr(fault, ':');
      for (int k = 0; colon != nullptr && k < kKinds; ++k) {
        if (std::string_view(fault, static_cast<std::size_t>(colon - fault)) == kKindNames[k]) {
          faultKind = k;
          faultAt = std::atol(colon + 1);
        }
      }
      if (faultKind < 0) std::abort();
    }
    if (const char* log = std::getenv("ZELT_FAULT_LOG")) {
      logFd = REAL(open)(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
      if (logFd < 0) std::abort();
    }
  }
};

State& state() {
  static State s;
  return s;
}

bool Tracked(int fd) {
  if (fd < 0 || fd >= State::kMostFds) return false;
  std::lock_guard<std::mutex> hold(state().lock);
  return state().counted[static_cast<std::size_t>(fd)];
}

std::string NameOf(int fd) {
  std::lock_guard<std::mutex> hold(state().lock);
  return state().names[static_cast<std::size_t>(fd)];
}

bool OwnName(const char* path) {
  const std::string_view p(path != nullptr ? path : "");
  return !p.starts_with("/dev/") && !p.starts_with("/proc/") && !p.starts_with("/sys/");
}

// Appends the line to the log, if there is one; the caller holds the lock.
void LogLine(const State& s, const std::string& line) {
  if (s.logFd >= 0 && REAL(write)(s.logFd, line.data(), line.size()) < 0) std::abort();
}

// Counts one call of the kind and tells whether it is the one to fail.
bool Counts(Kind kind, const std::string& name) {
  State& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  const long n = ++s.counts[kind];
  const bool fail = s.faultKind == kind && s.faultAt == n;
  LogLine(s, std::string(kKindNames[kind]) + " " + name + (fail ? " FAILED\n" : "\n"));
  return fail;
}

int Refuse(Kind kind) {
  errno = kKindErrors[kind];
  return -1;
}

void Remember(int fd, std::string name) {
  if (fd < 0 || fd >= State::kMostFds) return;
  std::lock_guard<std::mutex> hold(state().lock);
  state().names[static_cast<std::size_t>(fd)] = std::move(name);
  state().counted[static_cast<std::size_t>(fd)] = true;
}

void Forget(int fd) {
  if (fd < 0 || fd >= State::kMostFds) return;
  std::lock_guard<std::mutex> hold(state().lock);
  state().counted[static_cast<std::size_t>(fd)] = false;
}

std::string AtName(int dirfd, const char* path) {
  if (path[0] == '/' || dirfd == AT_FDCWD || !Tracked(dirfd)) return path;
  return NameOf(dirfd) + "/" + path;
}

mode_t ModeArgument(int flags, va_list& args) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
}

int OpenAt(int dirfd, const char* path, int flags, mode_t mode) {
  const std::string name = AtName(dirfd, path);
  if (!OwnName(name.c_str())) return REAL(openat)(dirfd, path, flags, mode);
  if (Counts(kOpen, name)) return Refuse(kOpen);
  const int fd = REAL(openat)(dirfd, path, flags, mode);
  Remember(fd, name);
  return fd;
}

// Logged under the name it made; a failing one makes none.
int MakeTemp(char* pattern, int flags) {
  const std::string asked = pattern;
  const int fd = REAL(mkostemp)(pattern, flags);
  if (fd < 0) return fd;
  if (Counts(kOpen, pattern)) {
    REAL(close)(fd);
    unlink(pattern);
    std::strcpy(pattern, asked.c_str());
    return Refuse(kOpen);
  }
  Remember(fd, pattern);
  return fd;
}

}  // namespace

extern "C" {

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                   void* argument) {
  {
    std::lock_guard<std::mutex> hold(state().lock);
    LogLine(state(), "thread start\n");
  }
  return REAL(pthread_create)(thread, attributes, start, argument);
}

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  return OpenAt(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  return OpenAt(AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  return OpenAt(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  return OpenAt(dirfd, path, flags, mode);
}

int mkstemp(char* pattern) { return MakeTemp(pattern, 0); }
int mkostemp(char* pattern, int flags) { return MakeTemp(pattern, flags); }

ssize_t read(int fd, void* buffer, size_t n) {
  if (Tracked(fd) && Counts(kRead, NameOf(fd))) return Refuse(kRead);
  return REAL(read)(fd, buffer, n);
}

ssize_t pread(int fd, void* buffer, size_t n, off_t offset) {
  if (Tracked(fd) && Counts(kRead, NameOf(fd))) return Refuse(kRead);
  return REAL(pread)(fd, buffer, n, offset);
}

ssize_t pread64(int fd, void* buffer, size_t n, off_t offset) {
  return pread(fd, buffer, n, offset);
}

ssize_t preadv(int fd, const struct iovec* vectors, int count, off_t offset) {
  if (Tracked(fd) && Counts(kRead, NameOf(fd))) return Refuse(kRead);
  return REAL(preadv)(fd, vectors, count, offset);
}

ssize_t preadv64(int fd, const struct iovec* vectors, int count, off_t offset) {
  return preadv(fd, vectors, count, offset);
}

ssize_t write(int fd, const void* buffer, size_t n) {
  if (Tracked(fd) && Counts(kWrite, NameOf(fd))) return Refuse(kWrite);
  return REAL(write)(fd, buffer, n);
}

ssize_t pwrite(int fd, const void* buffer, size_t n, off_t offset) {
  if (Tracked(fd) && Counts(kWrite, NameOf(fd))) return Refuse(kWrite);
  return REAL(pwrite)(fd, buffer, n, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t n, off_t offset) {
  return pwrite(fd, buffer, n, offset);
}

ssize_t pwritev(int fd, const struct iovec* vectors, int count, off_t offset) {
  if (Tracked(fd) && Counts(kWrite, NameOf(fd))) return Refuse(kWrite);
  return REAL(pwritev)(fd, vectors, count, offset);
}

int fsync(int fd) {
  if (Tracked(fd) && Counts(kSync, NameOf(fd))) return Refuse(kSync);
  return REAL(fsync)(fd);
}

int fdatasync(int fd) {
  if (Tracked(fd) && Counts(kSync, NameOf(fd))) return Refuse(kSync);
  return REAL(fdatasync)(fd);
}

int close(int fd) {
  if (!Tracked(fd)) return REAL(close)(fd);
  const bool fail = Counts(kClose, NameOf(fd));
  Forget(fd);
  const int result = REAL(close)(fd);
  return fail ? Refuse(kClose) : result;
}

int rename(const char* from, const char* to) {
  if (Counts(kRename, std::string(from) + " > " + to)) return Refuse(kRename);
  return REAL(rename)(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  if (Counts(kRename, AtName(fromDir, from) + " > " + AtName(toDir, to))) return Refuse(kRename);
  return REAL(renameat)(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  if (Counts(kRename, AtName(fromDir, from) + " > " + AtName(toDir, to))) return Refuse(kRename);
  return REAL(renameat2)(fromDir, from, toDir, to, flags);
}

int mkdir(const char* path, mode_t mode) {
  if (Counts(kMkdir, path)) return Refuse(kMkdir);
  return REAL(mkdir)(path, mode);
}

int mkdirat(int dirfd, const char* path, mode_t mode) {
  if (Counts(kMkdir, AtName(dirfd, path))) return Refuse(kMkdir);
  return REAL(mkdirat)(dirfd, path, mode);
}

int futimens(int fd, const struct timespec times[2]) {
  if (Tracked(fd) && Counts(kSetTime, NameOf(fd))) return Refuse(kSetTime);
  return REAL(futimens)(fd, times);
}

int utimensat(int dirfd, const char* path, const struct timespec times[2], int flags) {
  if (Counts(kSetTime, AtName(dirfd, path))) return Refuse(kSetTime);
  return REAL(utimensat)(dirfd, path, times, flags);
}

int chmod(const char* path, mode_t mode) {
  if (Counts(kSetAttr, path)) return Refuse(kSetAttr);
  return REAL(chmod)(path, mode);
}

int fchmod(int fd, mode_t mode) {
  if (Tracked(fd) && Counts(kSetAttr, NameOf(fd))) return Refuse(kSetAttr);
  return REAL(fchmod)(fd, mode);
}

int fchmodat(int dirfd, const char* path, mode_t mode, int flags) {
  if (Counts(kSetAttr, AtName(dirfd, path))) return Refuse(kSetAttr);
  return REAL(fchmodat)(dirfd, path, mode, flags);
}

}  // extern "C"
