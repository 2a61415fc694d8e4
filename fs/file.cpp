#include "fs/file.h"

#include <algorithm>
#include <cstring>

#include "fs/file_host.h"
#include "fs/platform.h"

namespace zelt {

File* pendingOutput = nullptr;
ReadHook readHook = nullptr;

namespace {

// The program's thread alone sets it: reads that other threads make (ReadClaimed) keep their
// errors to themselves.
int pendingError = 0;

void WriteAt(File& f, const std::uint8_t* source, std::size_t n, std::int64_t offset) {
  HostWriteAt(f.handle, source, n, offset);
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
  int error = 0;
  const std::size_t got = HostReadAt(f.handle, destination, n, offset, wanted, error);
  if (error != 0) SetIoError(error);
  return got;
}

void EnsureBuffer(File& f) {
  if (f.buffer.empty()) f.buffer.resize(kFileWindowSize);
}

}  // namespace

File::~File() {
  if (handle >= 0) {
    FlushWindow(*this);
    HostClose(handle);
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

void BindFile(File& file, std::string_view name) {
  file.name = std::string(name);
  file.directory = kNoHandle;
}

void AdoptHandle(File& file, std::intptr_t handle) {
  file.handle = handle;
  file.position = 0;
  file.bufferStart = 0;
  file.bufferLength = 0;
  file.dirty = false;
  file.openedStampCurrent = false;
}

static void OpenWith(File& file, OpenMode mode) {
  CheckBreak();
  if (file.handle >= 0) CloseFile(file);
  FileStamp stamp;
  const std::intptr_t handle = HostOpen(file.name, mode, stamp);
  if (handle == kNoHandle) return;
  AdoptHandle(file, handle);
  file.openedSize = stamp.size;
  file.openedModified = stamp.modified;
  file.openedStampCurrent = true;
}

bool CreateNewFile(File& file, std::string_view name) {
  CheckBreak();
  if (file.handle >= 0) CloseFile(file);
  const std::intptr_t handle = HostCreateNew(name);
  if (handle == kNoHandle) return false;
  // Bound only now: until the file exists the name may be someone else's file.
  BindFile(file, name);
  AdoptHandle(file, handle);
  return true;
}

void OpenExisting(File& file, Access access) {
  OpenWith(file, access == Access::kRead ? OpenMode::kRead : OpenMode::kReadWrite);
}

void CreateFile(File& file) { OpenWith(file, OpenMode::kCreate); }

void CloseFile(File& file) {
  if (file.handle < 0) return;
  FlushWindow(file);
  HostClose(file.handle);
  file.handle = kNoHandle;
  file.buffer = std::vector<std::uint8_t>();
}

namespace {

// What every read of n bytes does first; false when the file is not open.
bool BeginRead(File& file, std::size_t n) {
  CheckBreak();
  file.openedStampCurrent = false;
  if (readHook != nullptr) readHook(file, n);
  if (file.handle < 0) {
    SetIoError(kBadHandleError);
    return false;
  }
  if (file.dirty) FlushWindow(file);
  return true;
}

// Reads through the window; fewer than n bytes only at the end of the file or on an error.
std::size_t ReadThroughWindow(File& file, std::uint8_t* out, std::size_t n) {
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
    if (n - done >= kFileWindowSize) {  // large reads bypass the window
      const std::size_t got = ReadAt(file, out + done, n - done, file.position, n - done);
      done += got;
      file.position += static_cast<std::int64_t>(got);
      break;
    }
    EnsureBuffer(file);
    file.bufferStart = file.position;
    file.bufferLength = ReadAt(file, file.buffer.data(), kFileWindowSize, file.position, n - done);
    if (file.bufferLength == 0) break;
  }
  return done;
}

// What every write does first; false when the file is not open.
bool BeginWrite(File& file) {
  CheckBreak();
  file.openedStampCurrent = false;
  if (file.handle < 0) {
    SetIoError(kBadHandleError);
    return false;
  }
  return true;
}

}  // namespace

std::size_t ReadBytes(File& file, void* destination, std::size_t n) {
  if (!BeginRead(file, n)) return 0;
  const std::size_t done = ReadThroughWindow(file, static_cast<std::uint8_t*>(destination), n);
  if (done < n) SetIoError(kShortReadError);
  return done;
}

std::size_t ReadBytesInto(File& file, const ReadPart* parts, std::size_t count) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) total += parts[i].length;
  if (!BeginRead(file, total)) return 0;
  std::size_t done = 0;
  const std::int64_t offsetInWindow = file.position - file.bufferStart;
  if (offsetInWindow >= 0 && offsetInWindow < static_cast<std::int64_t>(file.bufferLength)) {
    // Bytes read ahead stand at the position: they are taken from the window.
    for (std::size_t i = 0; i < count; ++i) {
      auto* destination = static_cast<std::uint8_t*>(parts[i].destination);
      const std::size_t got = ReadThroughWindow(file, destination, parts[i].length);
      done += got;
      if (got < parts[i].length) break;
    }
  } else {
    done = HostReadAtInto(file.handle, parts, count, file.position);
    file.position += static_cast<std::int64_t>(done);
  }
  if (done < total) SetIoError(kShortReadError);
  return done;
}

std::int64_t ClaimRead(File& file, std::size_t n) {
  if (!BeginRead(file, n)) return -1;
  const std::int64_t offset = file.position;
  file.position += static_cast<std::int64_t>(n);
  return offset;
}

std::size_t ReadClaimed(std::intptr_t handle, void* destination, std::size_t n,
                        std::int64_t offset) {
  int error = 0;  // the count tells the caller everything it needs
  return HostReadAt(handle, static_cast<std::uint8_t*>(destination), n, offset, n, error);
}

void WriteBytes(File& file, const void* source, std::size_t n) {
  if (!BeginWrite(file)) return;
  const auto* in = static_cast<const std::uint8_t*>(source);
  // The window either holds read-ahead bytes, which a write makes stale, or pending bytes that
  // this write must continue.
  if (!file.dirty ||
      file.bufferStart + static_cast<std::int64_t>(file.bufferLength) != file.position) {
    FlushWindow(file);
    file.bufferStart = file.position;
  }
  if (file.bufferLength + n > kFileWindowSize) {
    FlushWindow(file);
    file.bufferStart = file.position;
    if (n >= kFileWindowSize) {  // large writes bypass the window
      WriteAt(file, in, n, file.position);
      file.position += static_cast<std::int64_t>(n);
      return;
    }
  }
  EnsureBuffer(file);
  std::memcpy(file.buffer.data() + file.bufferLength, in, n);
  file.bufferLength += n;
  file.dirty = true;
  file.position += static_cast<std::int64_t>(n);
}

void PatchBytes(File& file, std::int64_t position, const void* source, std::size_t n) {
  if (!BeginWrite(file)) return;
  const auto* in = static_cast<const std::uint8_t*>(source);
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
    SetIoError(kBadHandleError);
    return;
  }
  if (position < 0) {
    SetIoError(kBadSeekError);
    return;
  }
  file.position = position;
}

std::int64_t FilePosition(const File& file) { return file.position; }

std::int64_t FileSize(File& file) {
  CheckBreak();
  if (file.handle < 0) {
    SetIoError(kBadHandleError);
    return 0;
  }
  std::int64_t size = HostSize(file.handle);
  if (file.dirty) size = std::max(size, file.bufferStart + std::int64_t(file.bufferLength));
  return size;
}

void TruncateFile(File& file) {
  CheckBreak();
  if (file.handle < 0) {
    SetIoError(kBadHandleError);
    return;
  }
  FlushWindow(file);
  file.openedStampCurrent = false;
  HostTruncate(file.handle, file.position);
}

void FlushFile(File& file) {
  CheckBreak();
  if (file.handle >= 0) FlushWindow(file);
}

void SyncFile(File& file) {
  if (file.handle < 0) return;
  FlushWindow(file);
  HostSync(file.handle);
}

void StartWriteback(File& file, std::int64_t from, std::int64_t to) {
  if (file.handle >= 0 && to > from) HostStartWriteback(file.handle, from, to - from);
}

FileStamp GetFileStamp(File& file) {
  CheckBreak();
  if (file.handle >= 0 && file.openedStampCurrent) return {file.openedSize, file.openedModified};
  if (file.handle < 0) {
    SetIoError(kBadHandleError);
    return {};
  }
  return HostStamp(file.handle);
}

std::uint32_t GetFileTime(File& file) {
  CheckBreak();
  if (file.handle < 0) {
    SetIoError(kBadHandleError);
    return 0;
  }
  return HostGetTime(file.handle);
}

void SetFileTime(File& file, std::uint32_t dosTime) {
  CheckBreak();
  if (file.handle < 0) {
    SetIoError(kBadHandleError);
    return;
  }
  FlushWindow(file);
  HostSetTime(file.handle, dosTime);
}

bool IsMissingFileError(int code) { return HostIsMissingError(code); }

bool IsExistingFileError(int code) { return HostIsExistingError(code); }

bool LockFile(File& file, FileLock lock) {
  CheckBreak();
  if (file.handle < 0) {
    SetIoError(kBadHandleError);
    return false;
  }
  return HostLock(file.handle, lock);
}

bool IsFileAtName(File& file, std::string_view name) {
  CheckBreak();
  return file.handle >= 0 && HostIsAt(file.handle, name);
}

std::string LinkTarget(std::string_view name) {
  CheckBreak();
  return HostLinkTarget(name);
}

void DeletePendingOutput() {
  if (pendingOutput == nullptr) return;
  File* output = pendingOutput;
  pendingOutput = nullptr;
  DeleteFile(*output);
  IoResult();
}

}  // namespace zelt
