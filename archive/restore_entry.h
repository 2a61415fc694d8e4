// Restoring one "Archive" entry to disk: the one routine of the extract commands and the stub.
// Where the two programs differ, the difference is a field of RestoreOptions.
#pragma once
#include <cstdint>
#include <string>

#include "archive/entry_reader.h"

namespace zelt {

// Reads a file entry's payload into the output, with the contract of ReadFilePayload; `context`
// is the reader's own object (RestoreOptions::payloadContext).
using PayloadReader = PayloadResult (*)(void* context, EntryReader& reader, const Entry& entry,
                                        const FileEntryFields& fields, ByteSink& output,
                                        std::uint8_t* plain, std::uint8_t* packed,
                                        PayloadProgress progress);

struct RestoreOptions {
  std::string destination;  // put in front of every output name (empty, "A:", or ending in '\')
  bool keepPaths = true;    // the stored path below the destination, or only the name ('E')
  // Existing directories are shown and files replaced whatever their date (/a, and always in the
  // stub); otherwise a file on disk that is not older than the entry stays, and a directory that
  // exists is passed over in silence.
  bool processAll = false;
  // The stub never replaces a read-only file: its line ends with " <- Błąd utworzenia pliku!".
  bool keepReadOnlyFiles = false;
  std::uint8_t* plain = nullptr;   // the work buffers of ReadFilePayload
  std::uint8_t* packed = nullptr;
  PayloadProgress progress = nullptr;  // also told of the bytes of an entry left out
  // Always given: the stub's StreamFilePayload, or the packer's reader that decodes the blocks
  // ahead on its threads.
  PayloadReader readPayload = nullptr;
  void* payloadContext = nullptr;
  // When given, the payload is decoded into this sink in place of a file, and nothing on disk is
  // looked at or changed: an archive is tested. The lines are those of a restore into an empty
  // destination.
  ByteSink* testSink = nullptr;
};

enum class RestoreResult { kDone, kFailed };

// Prints the entry's line, if it has one: the stored name, ended by nothing or by the reason it
// could not be restored ("Niedozwolona ścieżka", "Uszkodzone dane", "Błąd utworzenia pliku").
// A failed entry leaves no partial file and keeps an existing file as it was; each failure is
// answered here and leaves nothing pending for the next entry.
RestoreResult RestoreEntry(EntryReader& reader, const Entry& entry, const RestoreOptions& options);

// The stored name and the message that ends its line.
void ReportEntry(const std::string& storedName, const char* message);
// The line after the last entry that could be read when the walk is damaged:
// "Reszta paczki jest uszkodzona".
void ReportWalkDamage();

}  // namespace zelt
