// The archives the add and delete commands work on, and how the new one is set up and put in
// place of the old one.
#pragma once
#include <cstdint>
#include <string>

#include "archive/entry_walk.h"
#include "fs/file.h"

namespace zelt {

extern File oldArchive;  // read while the new archive is written
extern File newArchive;  // the temporary copy, registered in pendingOutput

// Creates the temporary copy beside the archive, writes the stub (the /s file, or the `start`
// bytes in front of the old archive), the start magic and the label. `start` becomes the length
// of the stub now in front of the new archive.
void SetUpNewArchive(const std::string& label, std::int32_t& start);

// Copies one entry of oldArchive, header and body, to the end of newArchive.
void CopyEntryToNewArchive(const EntryHeader& entry);
// The line for an entry whose body runs past the trailer: the rest of the archive cannot be
// trusted. Counts as an error of the run.
void ReportDamagedEntry(const std::string& name);

// Ends the command with "Paczka byłaby za duża" once the new archive would reach 2^31 bytes.
void GuardArchiveSize();

void WriteNewTrailer(std::int32_t start);
// Flushes the new archive to disk and renames it over the archive (executable when a stub stands
// in front of a new one); a failure is reported and ends with exit code 1, the old archive
// untouched and the temporary copy removed.
void FinishNewArchive(bool executable);

// "Nie mogę utworzyć paczki " + the archive name, exit code 1.
[[noreturn]] void CannotWriteArchive();

}  // namespace zelt
