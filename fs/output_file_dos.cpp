// Output files on DOS, by path (DOS has no links and no directory handles). Where DOS has no
// long-name services it cuts a long name to 8.3 (and folds its case), so two entries can name
// one file on disk: a file that this run has already restored is never replaced by a later
// entry; that entry fails instead.
#include <cstdint>
#include <new>
#include <string>

#include "dos/dos.h"
#include "fs/file.h"
#include "fs/file_host.h"
#include "fs/host_path.h"
#include "fs/long_names.h"
#include "fs/output_file_host.h"
#include "fs/path_parts.h"
#include "fs/platform.h"

namespace zelt {
namespace {

constexpr int kFileExists = 80;
constexpr int kAccessDenied = 5;

// The files restored so far, each as a hash of the name DOS keeps on disk for it, four bytes a
// file in 64 KiB blocks outside the data segment, which has no room for a list that grows with
// the archive.
constexpr std::uint32_t kHashesPerBlock = 0x4000;
constexpr std::uint32_t kBlocks = 32;  // half a million files
std::uint16_t hashBlocks[kBlocks];
std::uint32_t hashCount = 0;

// The output file open now (one at a time) and its name: DOS sets attributes by name.
std::intptr_t outputHandle = kNoHandle;
std::string outputName;

std::uint32_t Hash(std::string_view text) {
  std::uint32_t h = 2166136261u;
  for (char c : text) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
  return h;
}

// The name under which DOS holds the file that `name` reaches: its directory expanded and the
// name of its directory entry, as a search finds it. Empty when nothing stands there.
std::string NameOnDisk(const std::string& name) {
  std::uint8_t area[43] = {};
  dos::Registers r;
  r.eax = 0x1A00;  // the search's data area
  r.edx = dos::Near(area);
  dos::Int21(r);
  r = dos::Registers();
  r.eax = 0x4E00;
  r.ecx = 0x27;  // files of every kind but directories and labels
  r.edx = dos::Near(name.c_str());
  dos::Int21(r);
  if (r.carry) return {};
  return DiskNameKey(ExpandFullPath(DirPart(name).empty() ? std::string(".") : DirPart(name)) +
                     '\\' + reinterpret_cast<const char*>(area + 0x1E));
}

bool RestoredInThisRun(const std::string& name) {
  const std::string onDisk = NameOnDisk(name);
  if (onDisk.empty()) return false;
  const std::uint32_t h = Hash(onDisk);
  std::uint32_t chunk[64];
  for (std::uint32_t at = 0; at < hashCount; at += 64) {
    const std::uint32_t n = hashCount - at < 64 ? hashCount - at : 64;
    dos::CopyFromFar(hashBlocks[at / kHashesPerBlock],
                     static_cast<std::uint16_t>((at % kHashesPerBlock) * 4), chunk, n * 4);
    for (std::uint32_t i = 0; i < n; ++i)
      if (chunk[i] == h) return true;
  }
  return false;
}

void NoteRestored(const std::string& name) {
  const std::string onDisk = NameOnDisk(name);
  if (onDisk.empty()) return;
  const std::uint32_t block = hashCount / kHashesPerBlock;
  if (hashCount % kHashesPerBlock == 0) {
    hashBlocks[block] = block < kBlocks ? dos::AllocateParagraphs(0x1000) : 0;
    if (hashBlocks[block] == 0) {
      // As for any request that cannot be met: "Za mało pamięci".
      if (const std::new_handler outOfMemory = std::get_new_handler()) outOfMemory();
      return;
    }
  }
  const std::uint32_t h = Hash(onDisk);
  dos::CopyToFar(hashBlocks[block], static_cast<std::uint16_t>((hashCount % kHashesPerBlock) * 4),
                 &h, 4);
  ++hashCount;
}

std::intptr_t Opened(std::intptr_t handle, std::string_view name) {
  outputHandle = handle;
  outputName = std::string(name);
  return handle;
}

}  // namespace

std::intptr_t HostCreateIn(const HostDirectory&, std::string_view name) {
  const std::intptr_t handle = HostCreateNew(name);
  if (handle != kNoHandle) {
    NoteRestored(std::string(name));
    return Opened(handle, name);
  }
  const int error = IoResult();
  // A file that this run made stands where DOS puts this name: it stays, this entry fails.
  SetIoError(error == kFileExists && RestoredInThisRun(std::string(name)) ? kAccessDenied : error);
  return kNoHandle;
}

StandingFile HostLookIn(const HostDirectory&, std::string_view name) {
  const std::string path(name);
  std::uint8_t attributes = 0;
  if (dos::AttributesOf(path.c_str(), attributes) != 0) return {};
  if ((attributes & kAttrDirectory) != 0) return {Standing::kDirectory};
  StandingFile standing{Standing::kFile, 0, (attributes & kAttrReadOnly) != 0};
  FileStamp stamp;
  const std::intptr_t handle = HostOpen(path, OpenMode::kRead, stamp);
  if (handle != kNoHandle) {
    standing.dosTime = HostGetTime(handle);
    HostClose(handle);
  }
  IoResult();
  return standing;
}

std::intptr_t HostCreateTemporaryIn(const HostDirectory&, std::string& name) {
  // DOS chooses the name and appends it to the path in the same buffer.
  char buffer[128] = {};
  const std::string directory = name.empty() ? std::string(".\\") : name;
  if (directory.size() + 14 > sizeof buffer) {
    SetIoError(3);
    return kNoHandle;
  }
  directory.copy(buffer, directory.size());
  dos::Registers r;
  r.eax = 0x5A00;
  r.edx = dos::Near(buffer);
  dos::Int21(r);
  if (r.carry) {
    SetIoError(static_cast<int>(r.eax & 0xFFFF));
    return kNoHandle;
  }
  name = buffer;
  return Opened(static_cast<std::intptr_t>(r.eax & 0xFFFF), name);
}

bool HostReplaceIn(const HostDirectory& directory, std::string_view from, std::string_view to) {
  // DOS renames only onto a free name: the old file goes first, read-only or not.
  const std::string target(to);
  HostRemoveIn(directory, target);
  File moved;
  BindFile(moved, from);
  RenameLong(moved, from, target);
  if (IoResult() != 0) return false;
  NoteRestored(target);
  return true;
}

void HostRemoveIn(const HostDirectory&, std::string_view name) {
  SetAttributes(name, 0);
  File gone;
  BindFile(gone, name);
  DeleteFile(gone);
  IoResult();
}

void HostSetOutputAttributes(std::intptr_t handle, std::uint8_t attributes) {
  if (handle == outputHandle) SetAttributes(outputName, attributes & 0x27);
}

}  // namespace zelt
