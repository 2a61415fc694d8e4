// A file tree in memory that behaves as a disk does for restoring (restore/restore_disk.h):
// files with their bytes, times and read-only bit, directories, symbolic links, and names that
// cannot be made. It reads every name as a careless host would: ".." climbs, a leading '\' or a
// drive letter starts at the root, '/' separates too, and a link inside a path is followed; so a
// name that the restore routine should have refused, or a link it should not have gone through,
// shows as a change outside the destination.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "archive/byte_sink.h"
#include "restore/restore_disk.h"

namespace zelt::fuzz {

struct MemoryNode {
  enum class Kind { kFile, kDirectory, kLink };
  Kind kind = Kind::kFile;
  std::vector<std::uint8_t> bytes;
  std::uint32_t dosTime = 0;
  bool readOnly = false;
  std::string target;  // of a link: where it points, read from the link's directory
  bool operator==(const MemoryNode&) const = default;
};

struct MemoryTree {
  // By full name: components joined by '\', no '\' at either end. The root, "", is a directory
  // that is not listed.
  std::map<std::string, MemoryNode> nodes;
  std::set<std::string> failing;  // full names whose making fails
  int writeFailsAt = 0;           // when not 0, the file's write of this number and later fail
  bool replaceFails = false;      // a file written under a temporary name cannot be put in place

  // The file being written: its full name (empty when none), and whether that is a temporary
  // name beside the one it is for.
  std::string writing;
  bool temporary = false;
  MemorySink sink;
  int temporariesMade = 0;
  // Temporary names made and not yet put in place or dropped: an entry may itself be named like
  // one, so they are known by record, not by their look.
  std::set<std::string> temporaries;
};

extern const RestoreDisk kMemoryDisk;

// `path` (system form) as the careless host reads it, from the root; a link in the last
// component is followed only when `followLast`.
std::string Resolve(const MemoryTree& tree, std::string_view path, bool followLast);
// Adds a directory, a file or a link (with its parents as directories).
void AddDirectory(MemoryTree& tree, const std::string& name);
void AddFile(MemoryTree& tree, const std::string& name, std::string_view bytes,
             std::uint32_t dosTime = 0, bool readOnly = false);
void AddLink(MemoryTree& tree, const std::string& name, const std::string& target);
// Whether a file that kMemoryDisk wrote under a temporary name still stands.
bool TemporaryLeft(const MemoryTree& tree);

}  // namespace zelt::fuzz
