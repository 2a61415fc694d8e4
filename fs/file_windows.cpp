// The file services' host calls on Windows: handles from CreateFileW, positioned reads and
// writes, and the real DOS attribute bits and local date-times.
#include "fs/windows_api.h"

#include <algorithm>
#include <cwchar>

#include "fs/file.h"
#include "fs/file_host.h"
#include "fs/platform.h"

namespace zelt {

const int kBadHandleError = ERROR_INVALID_HANDLE;
const int kBadSeekError = ERROR_NEGATIVE_SEEK;
const std::size_t kFileWindowSize = std::size_t{64} * 1024;

namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

OVERLAPPED At(std::int64_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
  where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return where;
}

constexpr std::size_t kLargestTransfer = 1u << 30;

}  // namespace

std::int64_t Ticks(const FILETIME& time) {
  return static_cast<std::int64_t>((std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

std::intptr_t HostOpen(std::string_view name, OpenMode mode, FileStamp& stamp) {
  const DWORD access = mode == OpenMode::kRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  const DWORD disposition = mode == OpenMode::kCreate ? CREATE_ALWAYS : OPEN_EXISTING;
  // Others may read and write meanwhile, as with the POSIX host; renaming and deleting the open
  // file is allowed too, so that a finished temporary file can be put in place.
  const HANDLE handle = CreateFileW(WidePath(name).c_str(), access,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    SetIoError(LastErrorCode());
    return kNoHandle;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {  // a device or a pipe is no file
    CloseHandle(handle);
    SetIoError(ERROR_INVALID_FUNCTION);
    return kNoHandle;
  }
  stamp = {(std::int64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
           Ticks(info.ftLastWriteTime)};
  return reinterpret_cast<std::intptr_t>(handle);
}

// CREATE_NEW fails on any existing name, a link included, and never follows one.
std::intptr_t HostCreateNew(std::string_view name) {
  const HANDLE handle = CreateFileW(WidePath(name).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    SetIoError(LastErrorCode());
    return kNoHandle;
  }
  return reinterpret_cast<std::intptr_t>(handle);
}

void HostClose(std::intptr_t handle) {
  if (!CloseHandle(AsHandle(handle))) SetIoError(LastErrorCode());
}

std::size_t HostReadAt(std::intptr_t handle, std::uint8_t* destination, std::size_t n,
                       std::int64_t offset, std::size_t wanted, int& error) {
  std::size_t done = 0;
  while (done < n && (done == 0 || done < wanted)) {
    OVERLAPPED where = At(offset + static_cast<std::int64_t>(done));
    DWORD got = 0;
    const DWORD ask = static_cast<DWORD>(std::min(n - done, kLargestTransfer));
    if (!ReadFile(AsHandle(handle), destination + done, ask, &got, &where)) {
      if (GetLastError() != ERROR_HANDLE_EOF) error = LastErrorCode();
      break;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

std::size_t HostReadAtInto(std::intptr_t handle, const ReadPart* parts, std::size_t count,
                           std::int64_t offset) {
  std::size_t done = 0;
  for (std::size_t i = 0; i < count; ++i) {
    auto* destination = static_cast<std::uint8_t*>(parts[i].destination);
    int error = 0;
    const std::size_t got =
        HostReadAt(handle, destination, parts[i].length, offset + static_cast<std::int64_t>(done),
                   parts[i].length, error);
    if (error != 0) SetIoError(error);
    done += got;
    if (got < parts[i].length) break;
  }
  return done;
}

void HostWriteAt(std::intptr_t handle, const std::uint8_t* source, std::size_t n,
                 std::int64_t offset) {
  std::size_t done = 0;
  while (done < n) {
    OVERLAPPED where = At(offset + static_cast<std::int64_t>(done));
    DWORD written = 0;
    const DWORD ask = static_cast<DWORD>(std::min(n - done, kLargestTransfer));
    if (!WriteFile(AsHandle(handle), source + done, ask, &written, &where) || written == 0) {
      SetIoError(LastErrorCode());
      return;
    }
    done += written;
  }
}

std::int64_t HostSize(std::intptr_t handle) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(AsHandle(handle), &size)) {
    SetIoError(LastErrorCode());
    return 0;
  }
  return size.QuadPart;
}

void HostTruncate(std::intptr_t handle, std::int64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = size;
  if (!SetFileInformationByHandle(AsHandle(handle), FileEndOfFileInfo, &end, sizeof end))
    SetIoError(LastErrorCode());
}

void HostSync(std::intptr_t handle) {
  if (!FlushFileBuffers(AsHandle(handle))) SetIoError(LastErrorCode());
}

// Windows writes a file's cached bytes out by itself; there is nothing to ask for.
void HostStartWriteback(std::intptr_t, std::int64_t, std::int64_t) {}

FileStamp HostStamp(std::intptr_t handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(AsHandle(handle), &info)) {
    SetIoError(LastErrorCode());
    return {};
  }
  return {(std::int64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
          Ticks(info.ftLastWriteTime)};
}

std::uint32_t HostGetTime(std::intptr_t handle) {
  FILETIME written;
  if (!::GetFileTime(AsHandle(handle), nullptr, nullptr, &written)) {
    SetIoError(LastErrorCode());
    return 0;
  }
  return DosTimeFromFileTime(written);
}

void HostSetTime(std::intptr_t handle, std::uint32_t dosTime) {
  const FILETIME written = FileTimeFromDosTime(dosTime);
  if (!::SetFileTime(AsHandle(handle), nullptr, &written, &written)) SetIoError(LastErrorCode());
}

// The DOS bits are the host's own: read-only, hidden, system, directory and archive.
std::uint8_t GetAttributes(std::string_view name) {
  CheckBreak();
  const DWORD attributes = GetFileAttributesW(WidePath(name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    SetIoError(LastErrorCode());
    return 0;
  }
  return static_cast<std::uint8_t>(
      attributes & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrArchive));
}

void SetAttributes(std::string_view name, std::uint8_t attributes) {
  CheckBreak();
  const std::wstring path = WidePath(name);
  const DWORD present = GetFileAttributesW(path.c_str());
  if (present == INVALID_FILE_ATTRIBUTES) {
    SetIoError(LastErrorCode());
    return;
  }
  if (present & FILE_ATTRIBUTE_REPARSE_POINT) return;  // never change what a link points to
  const DWORD settable = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;
  DWORD wanted = attributes & settable;
  if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileAttributesW(path.c_str(), wanted)) SetIoError(LastErrorCode());
}

// A name the system refuses names no file either.
bool HostIsMissingError(int code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME;
}

bool HostIsExistingError(int code) {
  return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
}

namespace {

// The byte that stands for the in-place lock, far past any archive's data: Windows keeps other
// handles out of a locked range, and nothing is ever read or written there.
constexpr std::int64_t kInPlaceByte = std::int64_t{1} << 62;

// The writers' lock: a mutex named after the file's volume and index, never closed, which the
// system releases when the process ends. A lock on the file itself would keep the finished
// archive from being moved over it.
bool LockWriters(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) {
    SetIoError(LastErrorCode());
    return false;
  }
  wchar_t name[64];
  swprintf(name, 64, L"zelt-archive-%08lx-%08lx%08lx", info.dwVolumeSerialNumber,
           info.nFileIndexHigh, info.nFileIndexLow);
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  if (mutex == nullptr) {
    SetIoError(LastErrorCode());
    return false;
  }
  const DWORD waited = WaitForSingleObject(mutex, 0);
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return true;
  CloseHandle(mutex);
  return false;
}

}  // namespace

// A byte-range lock for the in-place change and its readers, released when the handle is closed
// or the process ends.
bool HostLock(std::intptr_t handle, FileLock lock) {
  if (lock == FileLock::kWriter) return LockWriters(AsHandle(handle));
  OVERLAPPED where = At(kInPlaceByte);
  const DWORD flags = lock == FileLock::kReader ? 0 : LOCKFILE_EXCLUSIVE_LOCK;
  if (LockFileEx(AsHandle(handle), flags, 0, 1, 0, &where)) return true;
  SetIoError(LastErrorCode());
  return false;
}

namespace {

// The volume and index that tell a file apart; false when it cannot be asked.
bool FileIdentity(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
  return GetFileInformationByHandle(handle, &info) != 0;
}

}  // namespace

bool HostIsAt(std::intptr_t handle, std::string_view name) {
  const HANDLE named =
      CreateFileW(WidePath(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a, b;
  const bool same = FileIdentity(AsHandle(handle), a) && FileIdentity(named, b) &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                    a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(named);
  return same;
}

// A link's final target, as the system resolves it when the link is opened.
std::string HostLinkTarget(std::string_view name) {
  const std::wstring path = WidePath(name);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return std::string(name);
  const HANDLE target =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (target == INVALID_HANDLE_VALUE) return std::string(name);
  std::wstring final(32768, L'\0');
  const DWORD length =
      GetFinalPathNameByHandleW(target, final.data(), static_cast<DWORD>(final.size()), 0);
  CloseHandle(target);
  if (length == 0 || length >= final.size()) return std::string(name);
  final.resize(length);
  if (final.starts_with(L"\\\\?\\") && final.size() > 5 && final[5] == L':') final.erase(0, 4);
  return NarrowName(final).value_or(std::string(name));
}

void DeleteFile(File& file) {
  CheckBreak();
  if (!DeleteFileW(WidePath(file.name).c_str())) SetIoError(LastErrorCode());
}

}  // namespace zelt
