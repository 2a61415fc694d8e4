// The archives the add and delete commands work on, and how the new one is set up, written and
// put in place of the old one.
#pragma once
#include <cstdint>
#include <string>

#include "archive/byte_sink.h"
#include "archive/entry_reader.h"
#include "fs/file.h"

namespace zelt {

extern File oldArchive;  // read while the new archive is written
extern File newArchive;  // the temporary copy, registered in pendingOutput

// Everything the new archive holds is written here. Each write is answered at once: the first
// that fails ends the command with "Nie mogę utworzyć paczki " + name, and one that would make
// the archive reach 2^31 bytes with "Paczka byłaby za duża"; the old archive stays as it was and
// the exit cleanup removes the temporary copy.
ByteSink& NewArchiveSink();
// Where the new archive's bytes go: newArchive's file, or (for tests) another sink.
void SetNewArchiveTarget(ByteSink* target);

// Ends a command that would rewrite an archive whose entries cannot all be walked:
// "Paczka " + name + " jest uszkodzona". Nothing is written.
[[noreturn]] void ArchiveIsDamaged();
// "Nie mogę utworzyć paczki " + the archive name.
[[noreturn]] void CannotWriteArchive();

// Creates the temporary copy beside the archive and registers it in pendingOutput.
void CreateNewArchive();
// Creates the temporary copy beside the archive, writes the stub (the /s file, or the `start`
// bytes in front of the old archive), the start magic and the label. `start` becomes the length
// of the stub now in front of the new archive.
void SetUpNewArchive(const std::string& label, std::int32_t& start);

// Copies one entry of the old archive, header and body, to the end of the new one.
void CopyEntryToNewArchive(EntryReader& reader, const Entry& entry);

void WriteNewTrailer(std::int32_t start);
// Flushes the new archive to disk and renames it over the archive (executable when a stub stands
// in front of a new one); a failure ends with "Nie mogę utworzyć paczki", the old archive
// untouched and the temporary copy removed.
void FinishNewArchive(bool executable);
// The same for a new archive that must not replace anything: when a file of its name appeared
// meanwhile, "Paczka " + name + " już istnieje", and the temporary copy is removed.
void PlaceNewArchive(bool executable);
[[noreturn]] void NewArchiveExists();

}  // namespace zelt
