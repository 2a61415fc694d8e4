// Restoring one "Archive" entry: what lands on disk, decided and carried out, with the outcome
// given back and told to a reporter. The one routine of the extract commands and the stub; where
// the two programs differ, the difference is a field of RestoreOptions.
#pragma once
#include <cstdint>
#include <string>

#include "archive/entry_reader.h"
#include "restore/restore_disk.h"

namespace zelt {

// Reads a file entry's payload into the output, with the contract of ReadFilePayload; `context`
// is the reader's own object (RestoreOptions::payloadContext).
using PayloadReader = PayloadResult (*)(void* context, EntryReader& reader, const Entry& entry,
                                        const FileEntryFields& fields, ByteSink& output,
                                        std::uint8_t* plain, std::uint8_t* packed,
                                        PayloadProgress progress);
// ReadFilePayload and StreamFilePayload as payload readers; they need no context.
PayloadResult FilePayloadReader(void* context, EntryReader& reader, const Entry& entry,
                                const FileEntryFields& fields, ByteSink& output,
                                std::uint8_t* plain, std::uint8_t* packed,
                                PayloadProgress progress);
PayloadResult StreamPayloadReader(void* context, EntryReader& reader, const Entry& entry,
                                  const FileEntryFields& fields, ByteSink& output,
                                  std::uint8_t* plain, std::uint8_t* packed,
                                  PayloadProgress progress);

enum class RestoreReason : std::uint8_t {
  kRestored,  // the file written, the directory made or shown, or the payload tested: a line
              // with nothing after the name
  kLeftOut,   // no line: a directory that is not shown, or a file entry without data to write
  kKept,      // no line: a file on disk that is not older than the entry stays
  // The failures, each with its line: the name and the reason.
  kUnsafeName,           // the stored name would leave the destination
  kLinkInTheWay,         // a symbolic link stands where a directory of the path should be
  kDamaged,              // the entry's fields or payload are damaged
  kCannotMakeDirectory,  // a directory entry could not be made
  kCannotCreateFile,     // the file could not be made, written whole, or put in place
};

constexpr bool IsFailure(RestoreReason reason) { return reason >= RestoreReason::kUnsafeName; }

// What ends an entry's line after its name: "" or " <- " and the reason ("Niedozwolona
// ścieżka!", "Uszkodzone dane!", "Błąd utworzenia katalogu!", "Błąd utworzenia pliku!"), in
// UTF-8 as written here.
const char* RestoreLineEnd(RestoreReason reason);

// Told of every entry that has a line. `begin` comes first where a payload is written, so that
// the name stands while its bytes are restored; `end` comes once for each line, with `begun`
// saying whether `begin` came for it.
// Each call takes the reporter's own object as `context`.
struct RestoreReporter {
  void (*begin)(void* context, const std::string& storedName);
  void (*end)(void* context, const std::string& storedName, RestoreReason reason, bool begun);
};

struct RestoreOptions {
  std::string destination;  // put in front of every output name (empty, "A:", or ending in '\')
  bool keepPaths = true;    // the stored path below the destination, or only the name ('E')
  // Existing directories are shown and files replaced whatever their date (/a, and always in the
  // stub); otherwise a file on disk that is not older than the entry stays, and a directory that
  // exists is passed over in silence.
  bool processAll = false;
  // The stub never replaces a read-only file: its line ends with " <- Błąd utworzenia pliku!".
  bool keepReadOnlyFiles = false;
  std::uint8_t* plain = nullptr;  // the work buffers of ReadFilePayload
  std::uint8_t* packed = nullptr;
  PayloadProgress progress = nullptr;  // also told of the bytes of an entry left out
  // Always given: FilePayloadReader, StreamPayloadReader (the stub), or the packer's reader that
  // decodes the blocks ahead on its threads.
  PayloadReader readPayload = nullptr;
  void* payloadContext = nullptr;
  // When given, the payload is decoded into this sink in place of a file, and nothing on disk is
  // looked at or changed: an archive is tested. The lines are those of a restore into an empty
  // destination.
  ByteSink* testSink = nullptr;
  // Where files and directories are made, and who is told of each entry's line.
  const RestoreDisk* disk = nullptr;
  void* diskContext = nullptr;
  const RestoreReporter* reporter = nullptr;
  void* reporterContext = nullptr;
};

// Restores the entry below the destination. A failed entry leaves no partial file and keeps an
// existing file as it was; each failure is answered here and leaves nothing pending for the
// next entry.
RestoreReason RestoreEntry(EntryReader& reader, const Entry& entry, const RestoreOptions& options);

}  // namespace zelt
