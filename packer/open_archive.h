// Opening the archive named on the command line, with the lock its command needs. Writers (a, d,
// d -n) hold the writers' lock until the program ends, so that one runs at a time; readers
// (l, x, e, t) wait while d -n changes the archive in place.
#pragma once

#include "fs/file.h"

namespace zelt {

// Opens settings.archiveName for reading, once no d -n changes it, and checks it, positioned
// after the start magic. Ends the program with "Nie mogę znaleźć paczki " (nothing at the name),
// "Nie mogę otworzyć paczki " (it cannot be opened or read, or is no regular file) or "Plik ...
// nie jest paczką Z".
void OpenArchiveForReading(File& archive);

enum class ArchiveClaim { kExisting, kNew };

// For a writer: opens settings.archiveFile (the file the name refers to) with `access` and takes
// the writers' lock on it, and with `inPlace` also the lock that keeps readers out while the file
// changes. Only where nothing stands at the name (and `mayCreate`), the name is claimed for a
// new archive instead: an empty file is made there under the lock, and the finished archive
// replaces it (the exit cleanup removes it when the run ends first). Ends the program with
// "Nie mogę znaleźć paczki " (nothing at the name, and no new archive wanted), "Nie mogę otworzyć
// paczki " or "Paczka ... jest w użyciu" (another writer holds it).
ArchiveClaim OpenArchiveForWriting(File& archive, Access access, bool inPlace, bool mayCreate);

// The claimed name now holds the finished archive: the exit cleanup leaves it.
void KeepClaimedArchive();
// For the exit cleanup: removes the empty file of a claim that was not kept.
void RemoveUnkeptClaim();

[[noreturn]] void CannotFindArchive();
[[noreturn]] void CannotOpenArchive();
[[noreturn]] void NotAnArchive();

}  // namespace zelt
