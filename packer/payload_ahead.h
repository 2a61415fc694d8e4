// Restoring payloads whose DataBlocks were decoded ahead on the run's threads.
//
// A second reader walks the archive ahead of the extraction and puts the blocks of the entries
// to come into the coder's ring; when the extraction reaches an entry, its blocks are mostly
// decoded already and only need writing. The extraction itself, its lines, its order and its
// up-to-date checks, are not changed: an entry it does not restore just has its blocks dropped.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>

#include "archive/byte_source.h"
#include "archive/entry_reader.h"
#include "fs/file.h"
#include "packer/block_coder.h"

namespace zelt {

// Which entries the extraction will hand to the restore routine (before its own checks).
using EntryWanted = bool (*)(const Entry& entry);

struct AheadEntry {
  std::int64_t payloadOffset = 0;  // tells the entry apart
  std::size_t blocks = 0;          // its jobs in the ring, oldest first
  bool complete = false;           // every block was read, or the framing broke off
  bool damaged = false;            // the framing broke off after those blocks
};

// The walk ahead of one extraction, on the pool the command started. The command makes it and
// passes it to the calls below.
struct PayloadsAhead {
  explicit PayloadsAhead(BlockCoder& pool) : coder(pool) {}

  BlockCoder& coder;
  bool active = false;
  File file;  // a second handle on the archive: the extraction's own reads stay where they are
  std::unique_ptr<FileSource> source;
  EntryReader reader;
  bool walkEnded = false;
  EntryWanted wanted = nullptr;
  std::deque<AheadEntry> entries;  // in archive order
  DataBlockCursor cursor;          // in entries.back() while it is not complete
  DataBlockFrame frame;
};

// Opens the second reader on the archive bound to `archive`, starting where `reader` stands (on
// the first entry). With one thread, or when the file cannot be opened again, ReadPayloadAhead
// reads every payload itself.
void StartPayloadsAhead(PayloadsAhead& ahead, const File& archive, const EntryReader& reader,
                        EntryWanted wanted);
void StopPayloadsAhead(PayloadsAhead& ahead);

// A PayloadReader with the contract of ReadFilePayload; `context` is the PayloadsAhead.
PayloadResult ReadPayloadAhead(void* context, EntryReader& reader, const Entry& entry,
                               const FileEntryFields& fields, ByteSink& output, std::uint8_t* plain,
                               std::uint8_t* packed, PayloadProgress progress);

}  // namespace zelt
