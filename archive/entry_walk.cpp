/*
 * Steps through an archive's entries directly on an open File, whose own position is part of the
 * walk's state. BeginEntryWalk expects the file on the first entry, and SkipToNextEntry must
 * follow each entry before NextEntry is called again.
 */
#include "archive/entry_walk.h"

#include "archive/layout.h"
#include "archive/record_stream.h"

namespace zelt {

EntryWalk BeginEntryWalk(File& file) {
  EntryWalk walk;
  walk.file = &file;
  walk.trailerPosition = FileSize(file) - static_cast<std::int64_t>(kTrailerSize);
  return walk;
}

bool NextEntry(EntryWalk& walk, EntryHeader& entry) {
  File& file = *walk.file;
  if (walk.ended || FilePosition(file) >= walk.trailerPosition) {
    walk.ended = true;
    return false;
  }
  entry.name.clear();
  ReadCountedString(file, entry.name);
  if (entry.name.empty()) {
    walk.ended = true;
    return false;
  }
  entry.bodyLength = ReadU32(file);
  entry.bodyOffset = FilePosition(file);
  const std::int64_t end = entry.bodyOffset + std::int64_t{entry.bodyLength};
  // The sum is made in 64 bits, so a length near 4 GiB cannot wrap back into range. An overrunning
  // entry is still returned, with next held at the trailer, and SkipToNextEntry then ends the
  // walk.
  entry.overruns = entry.bodyOffset > walk.trailerPosition || end > walk.trailerPosition ||
                   entry.bodyLength >= static_cast<std::uint32_t>(kMaxArchiveSize);
  entry.next = entry.overruns ? walk.trailerPosition : end;
  if (entry.overruns) walk.damaged = true;
  return true;
}

void SkipToNextEntry(EntryWalk& walk, const EntryHeader& entry) {
  if (entry.overruns) walk.ended = true;
  SeekFile(*walk.file, entry.next);
}

std::string ReadEntryType(File& file) {
  SkipCountedString(file);
  std::string type;
  ReadCountedString(file, type);
  return type;
}

bool NextField(File& file, std::string& tag, std::uint8_t& length) {
  tag.clear();
  ReadCountedString(file, tag);
  if (tag.empty()) return false;
  length = 0;
  ReadBytes(file, &length, 1);
  return true;
}

}  // namespace zelt
