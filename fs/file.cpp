#include "fs/file.h"

#include <algorithm>
#include <cstring>

#include "fs/file_host.h"
#include "fs/platform.h"

namespace zelt {

File* pendingOutput = nullptr;

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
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

std::size_t ReadAt(File& f, std::uint8_t* destination, std::size_t n, std::int64_t offset) {
  return HostReadAt(f.handle, destination, n, offset);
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

void BindFile(File& file, std::string_view name) { file.name = std::string(name); }

static void OpenWith(File& file, OpenMode mode) {
  CheckBreak();
  if (file.handle >= 0) CloseFile(file);
  const std::intptr_t handle = HostOpen(file.name, mode);
  if (handle == kNoHandle) return;
  file.handle = handle;
  file.position = 0;
  file.bufferStart = 0;
  file.bufferLength = 0;
  file.dirty = false;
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
  file.buffer.clear();
  file.buffer.shrink_to_fit();
}

std::size_t ReadBytes(File& file, void* destination, std::size_t n) {
  CheckBreak();
  auto* out = static_cast<std::uint8_t*>(destination);
  if (file.handle < 0) {
    SetIoError(kBadHandleError);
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
      const std::size_t got = ReadAt(file, out + done, n - done, file.position);
      done += got;
      file.position += static_cast<std::int64_t>(got);
      break;
    }
    if (file.buffer.size() < kBufferSize) file.buffer.resize(kBufferSize);
    file.bufferStart = file.position;
    file.bufferLength = ReadAt(file, file.buffer.data(), kBufferSize, file.position);
    if (file.bufferLength == 0) break;
  }
  if (done < n) SetIoError(kShortReadError);
  return done;
}

void WriteBytes(File& file, const void* source, std::size_t n) {
  CheckBreak();
  const auto* in = static_cast<const std::uint8_t*>(source);
  if (file.handle < 0) {
    SetIoError(kBadHandleError);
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
  HostTruncate(file.handle, file.position);
}

void SyncFile(File& file) {
  if (file.handle < 0) return;
  FlushWindow(file);
  HostSync(file.handle);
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

void DeletePendingOutput() {
  if (pendingOutput == nullptr) return;
  File* output = pendingOutput;
  pendingOutput = nullptr;
  DeleteFile(*output);
  IoResult();
}


}  // namespace zelt
