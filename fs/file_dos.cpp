// The file services' host calls on DOS: handles of int 21h, the long-name services (71xxh) where
// DOS has them and the classic calls where it does not, and the DOS attribute byte and packed
// date-time as DOS keeps them.
#include <string>

#include "dos/dos.h"
#include "fs/file.h"
#include "fs/file_host.h"
#include "fs/platform.h"

namespace zelt {

const int kBadHandleError = 6;  // DOS: invalid handle
const int kBadSeekError = 25;   // DOS: seek error
// Every window shares the one 64 KiB data segment with the work buffer and the stack; an update
// holds two (the old archive and the new one) beside the block.
const std::size_t kFileWindowSize = 2048;

namespace {

using dos::Registers;

int Failed(const Registers& r) {
  SetIoError(static_cast<int>(r.eax & 0xFFFF));
  return static_cast<int>(r.eax & 0xFFFF);
}

// Whether the fields of a DOS packed date-time make a real date and time.
bool IsRealDate(std::uint32_t dosTime) {
  const std::uint32_t day = (dosTime >> 16) & 0x1F, month = (dosTime >> 21) & 0x0F;
  const std::uint32_t year = (dosTime >> 25) + 1980;
  static constexpr std::uint8_t kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool february29 = month == 2 && day == 29;
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month >= 1 && month <= 12 && day >= 1 && day <= kDays[month - 1] &&
         (!february29 || leap) && ((dosTime >> 11) & 0x1F) < 24 && ((dosTime >> 5) & 0x3F) < 60 &&
         (dosTime & 0x1F) < 30;
}

bool Seek(std::intptr_t handle, std::int64_t offset) {
  Registers r;
  r.eax = 0x4200;
  r.ebx = static_cast<std::uint32_t>(handle);
  r.ecx = static_cast<std::uint32_t>(offset >> 16) & 0xFFFF;
  r.edx = static_cast<std::uint32_t>(offset) & 0xFFFF;
  dos::Int21(r);
  return !r.carry;
}

// Opens or creates by the long-name service, or by the classic call where it is missing.
// `action` is the extended open's: 01 open, 10 create new only, 12 create or truncate.
std::intptr_t Open(std::string_view name, std::uint8_t access, std::uint8_t action) {
  const std::string path(name);
  Registers r;
  r.eax = 0x716C;
  r.ebx = access;
  r.edx = action;
  r.esi = dos::Near(path.c_str());
  if (!dos::LongNameCall(r)) {
    r = Registers();
    r.edx = dos::Near(path.c_str());
    if (action == 0x01) {
      r.eax = 0x3D00 | access;
    } else {
      r.eax = action == 0x10 ? 0x5B00 : 0x3C00;  // create new only, or create or truncate
    }
    dos::Int21(r);
  }
  if (r.carry) {
    Failed(r);
    return kNoHandle;
  }
  return static_cast<std::intptr_t>(r.eax & 0xFFFF);
}

}  // namespace

std::intptr_t HostOpen(std::string_view name, OpenMode mode, FileStamp& stamp) {
  const std::intptr_t handle = mode == OpenMode::kCreate
                                   ? Open(name, 2, 0x12)
                                   : Open(name, mode == OpenMode::kRead ? 0 : 2, 0x01);
  if (handle == kNoHandle) return kNoHandle;
  // A device (CON, NUL...) opens like a file; only files are taken.
  Registers r;
  r.eax = 0x4400;
  r.ebx = static_cast<std::uint32_t>(handle);
  dos::Int21(r);
  if (!r.carry && (r.edx & 0x80) != 0) {
    HostClose(handle);
    SetIoError(5);  // access denied
    return kNoHandle;
  }
  stamp = {HostSize(handle), HostGetTime(handle)};
  return handle;
}

std::intptr_t HostCreateNew(std::string_view name) { return Open(name, 2, 0x10); }

void HostClose(std::intptr_t handle) {
  Registers r;
  r.eax = 0x3E00;
  r.ebx = static_cast<std::uint32_t>(handle);
  dos::Int21(r);
  if (r.carry) Failed(r);
}

std::size_t HostReadAt(std::intptr_t handle, std::uint8_t* destination, std::size_t n,
                       std::int64_t offset, std::size_t wanted, int& error) {
  if (!Seek(handle, offset)) {
    error = kBadSeekError;
    return 0;
  }
  std::size_t done = 0;
  while (done < n && (done == 0 || done < wanted)) {
    Registers r;
    r.eax = 0x3F00;
    r.ebx = static_cast<std::uint32_t>(handle);
    const std::size_t ask = n - done < 0x8000 ? n - done : 0x8000;
    r.ecx = static_cast<std::uint32_t>(ask);
    r.edx = dos::Near(destination + done);
    dos::Int21(r);
    if (r.carry) {
      error = static_cast<int>(r.eax & 0xFFFF);
      break;
    }
    const std::size_t got = r.eax & 0xFFFF;
    done += got;
    if (got < ask) break;
  }
  return done;
}

std::size_t HostReadAtInto(std::intptr_t handle, const ReadPart* parts, std::size_t count,
                           std::int64_t offset) {
  std::size_t done = 0;
  for (std::size_t i = 0; i < count; ++i) {
    int error = 0;
    const std::size_t got =
        HostReadAt(handle, static_cast<std::uint8_t*>(parts[i].destination), parts[i].length,
                   offset + static_cast<std::int64_t>(done), parts[i].length, error);
    if (error != 0) SetIoError(error);
    done += got;
    if (got < parts[i].length) break;
  }
  return done;
}

void HostWriteAt(std::intptr_t handle, const std::uint8_t* source, std::size_t n,
                 std::int64_t offset) {
  if (!Seek(handle, offset)) {
    SetIoError(kBadSeekError);
    return;
  }
  std::size_t done = 0;
  while (done < n) {
    Registers r;
    r.eax = 0x4000;
    r.ebx = static_cast<std::uint32_t>(handle);
    const std::size_t ask = n - done < 0x8000 ? n - done : 0x8000;
    r.ecx = static_cast<std::uint32_t>(ask);
    r.edx = dos::Near(source + done);
    dos::Int21(r);
    if (r.carry) {
      Failed(r);
      return;
    }
    if ((r.eax & 0xFFFF) == 0) {  // a full disk writes nothing
      SetIoError(39);
      return;
    }
    done += r.eax & 0xFFFF;
  }
}

std::int64_t HostSize(std::intptr_t handle) {
  Registers r;
  r.eax = 0x4202;  // to the end, which tells the size
  r.ebx = static_cast<std::uint32_t>(handle);
  dos::Int21(r);
  if (r.carry) {
    Failed(r);
    return 0;
  }
  return static_cast<std::int64_t>(((r.edx & 0xFFFF) << 16) | (r.eax & 0xFFFF));
}

void HostTruncate(std::intptr_t handle, std::int64_t size) {
  // A write of no bytes cuts the file at the position.
  if (!Seek(handle, size)) {
    SetIoError(kBadSeekError);
    return;
  }
  Registers r;
  r.eax = 0x4000;
  r.ebx = static_cast<std::uint32_t>(handle);
  dos::Int21(r);
  if (r.carry) Failed(r);
}

void HostSync(std::intptr_t handle) {
  Registers r;
  r.eax = 0x6800;  // commit the file
  r.ebx = static_cast<std::uint32_t>(handle);
  dos::Int21(r);
}

void HostStartWriteback(std::intptr_t, std::int64_t, std::int64_t) {}

FileStamp HostStamp(std::intptr_t handle) { return {HostSize(handle), HostGetTime(handle)}; }

std::uint32_t HostGetTime(std::intptr_t handle) {
  Registers r;
  r.eax = 0x5700;
  r.ebx = static_cast<std::uint32_t>(handle);
  dos::Int21(r);
  if (r.carry) {
    Failed(r);
    return 0;
  }
  return ((r.edx & 0xFFFF) << 16) | (r.ecx & 0xFFFF);
}

void HostSetTime(std::intptr_t handle, std::uint32_t dosTime) {
  // A value that is no real date sets 1980-01-01 00:00:00, as on every host.
  if (!IsRealDate(dosTime)) dosTime = 0x00210000;
  Registers r;
  r.eax = 0x5701;
  r.ebx = static_cast<std::uint32_t>(handle);
  r.ecx = dosTime & 0xFFFF;
  r.edx = dosTime >> 16;
  dos::Int21(r);
  if (r.carry) Failed(r);
}

bool HostIsMissingError(int code) { return code == 2 || code == 3; }  // no file, no path

bool HostIsExistingError(int code) { return code == 80; }

// One program at a time: DOS runs nothing beside it that could hold the file.
bool HostLock(std::intptr_t, FileLock) { return true; }

// DOS has no links, and a name cannot be given to another file while the program runs.
bool HostIsAt(std::intptr_t, std::string_view) { return true; }

std::string HostLinkTarget(std::string_view name) { return std::string(name); }

std::uint8_t GetAttributes(std::string_view name) {
  CheckBreak();
  std::uint8_t attributes = 0;
  if (const int error = dos::AttributesOf(std::string(name).c_str(), attributes)) {
    SetIoError(error);
    return 0;
  }
  return attributes;
}

void SetAttributes(std::string_view name, std::uint8_t attributes) {
  CheckBreak();
  Registers r;
  r.ebx = 1;                  // set
  r.ecx = attributes & 0x27;  // read-only, hidden, system, archive
  if (const int error = dos::NameCall(0x7143, 0x4301, std::string(name).c_str(), r))
    SetIoError(error);
}

void DeleteFile(File& file) {
  CheckBreak();
  Registers r;
  if (const int error = dos::NameCall(0x7141, 0x4100, file.name.c_str(), r)) SetIoError(error);
}

}  // namespace zelt
