// The walk over an archive's entries that every reader performs. It never goes beyond the
// trailer: a body length that runs into the trailer or past the end marks the walk as damaged
// and makes that entry the last one.
#pragma once
#include <cstdint>
#include <string>

#include "fs/file.h"

namespace zelt {

struct EntryWalk {
  File* file = nullptr;
  std::int64_t trailerPosition = 0;  // where the trailer's empty name stands
  bool damaged = false;              // an entry ran past the trailer
  bool ended = false;
};

struct EntryHeader {
  std::string name;
  std::int64_t bodyOffset = 0;
  std::uint32_t bodyLength = 0;
  std::int64_t next = 0;        // where the next record starts (never beyond the trailer)
  bool overruns = false;        // the body runs into the trailer or past the end of the file
};

// Starts a walk with the file positioned on the first entry (right after the label).
EntryWalk BeginEntryWalk(File& file);
// Reads the next entry's name and body length; false at the end of the entries. The file is then
// positioned at the body.
bool NextEntry(EntryWalk& walk, EntryHeader& entry);
// Moves to the record after `entry`, whatever its handler read.
void SkipToNextEntry(EntryWalk& walk, const EntryHeader& entry);
// Reads the body's reserved string and type tag.
std::string ReadEntryType(File& file);
// Reads the next field's tag and value length, leaving the file at the value; false at the
// empty tag that ends the field list.
bool NextField(File& file, std::string& tag, std::uint8_t& length);

}  // namespace zelt
