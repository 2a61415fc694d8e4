// Restoring payloads whose DataBlocks were decoded ahead on the run's threads.
//
// A second reader walks the archive ahead of the extraction and puts the blocks of the entries
// to come into the coder's ring; when the extraction reaches an entry, its blocks are mostly
// decoded already and only need writing. The extraction itself, its lines, its order and its
// up-to-date checks, are not changed: an entry it does not restore just has its blocks dropped.
#pragma once
#include <cstdint>

#include "archive/entry_reader.h"
#include "fs/file.h"

namespace zelt {

// Which entries the extraction will hand to the restore routine (before its own checks).
using EntryWanted = bool (*)(const Entry& entry);

// Opens the second reader on the archive bound to `archive`, starting where `reader` stands (on
// the first entry). With one thread, or when the file cannot be opened again, ReadPayloadAhead
// reads every payload itself.
void StartPayloadsAhead(const File& archive, const EntryReader& reader, EntryWanted wanted);
void StopPayloadsAhead();

// A PayloadReader with the contract of ReadFilePayload.
PayloadResult ReadPayloadAhead(EntryReader& reader, const Entry& entry,
                               const FileEntryFields& fields, ByteSink& output,
                               std::uint8_t* plain, std::uint8_t* packed,
                               PayloadProgress progress);

}  // namespace zelt
