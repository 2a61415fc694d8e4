// Files restored by an extraction, on DOS. As on every host a new file is created under its own
// name and an existing one is replaced only when the new one is complete. Where DOS has no
// long-name services it cuts a long name to 8.3 (and folds its case), so two entries can name
// one file on disk: a file that this run has already restored is never replaced by a later
// entry; that entry fails instead.
#include "fs/output_file.h"

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "fs/host_path.h"
#include "fs/long_names.h"
#include "fs/path_parts.h"
#include "fs/platform.h"

namespace zelt {
namespace {

constexpr int kFileExists = 80;

// The files restored so far, each as a hash of the name DOS keeps on disk for it, four bytes a
// file in 64 KiB blocks outside the data segment, which has no room for a list that grows with
// the archive.
constexpr std::uint32_t kHashesPerBlock = 0x4000;
std::vector<std::uint16_t> hashBlocks;
std::uint32_t hashCount = 0;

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
  if (hashCount % kHashesPerBlock == 0) {
    const std::uint16_t block = dos::AllocateParagraphs(0x1000);
    if (block == 0) {
      // As for any request that cannot be met: "Za mało pamięci".
      if (const std::new_handler outOfMemory = std::get_new_handler()) outOfMemory();
      return;
    }
    hashBlocks.push_back(block);
  }
  const std::uint32_t h = Hash(onDisk);
  dos::CopyToFar(hashBlocks.back(), static_cast<std::uint16_t>((hashCount % kHashesPerBlock) * 4),
                 &h, 4);
  ++hashCount;
}

// Where a file of the name exists: a temporary file beside it.
bool CreateTemporaryFile(File& file, std::string_view outputName) {
  std::string path = DirPart(outputName);
  if (path.empty()) path = ".\\";
  MakeTempFile(path);
  if (IoResult() != 0) {
    SetIoError(5);
    return false;
  }
  BindFile(file, path);  // bound at once: the exit cleanup may delete it
  OpenExisting(file, Access::kReadWrite);
  return IoResult() == 0;
}

void Remove(const std::string& name) {
  SetAttributes(name, 0);  // a read-only file is removed too: its replacement is complete
  File gone;
  BindFile(gone, name);
  DeleteFile(gone);
  IoResult();
}

}  // namespace

bool CreateOutputFile(File& file, std::string_view outputName) {
  CheckBreak();
  if (CreateNewFile(file, outputName)) return true;
  const int error = IoResult();
  if (error != kFileExists || RestoredInThisRun(std::string(outputName))) {
    SetIoError(error);
    return false;
  }
  return CreateTemporaryFile(file, outputName);
}

void SetOutputAttributes(File& file, std::uint8_t attributes) {
  SetAttributes(file.name, attributes & 0x27);
}

bool CommitOutputFile(File& file, std::string_view outputName) {
  CloseFile(file);
  const bool written = IoResult() == 0;
  CheckBreak();
  const std::string name(outputName);
  if (file.name == outputName) {  // created under its own name
    if (written) NoteRestored(name);
    return written;
  }
  if (written) {
    const std::uint8_t attributes = GetAttributes(file.name);
    SetAttributes(file.name, 0);
    Remove(name);
    RenameLong(file, file.name, name);
    if (IoResult() == 0) {
      SetAttributes(name, attributes);
      IoResult();
      NoteRestored(name);
      return true;
    }
  }
  Remove(file.name);
  return false;
}

void DiscardOutputFile(File& file) {
  CloseFile(file);
  IoResult();
  Remove(file.name);
}

}  // namespace zelt
