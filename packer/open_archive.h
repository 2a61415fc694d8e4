// Opening the archive named on the command line for the reading commands.
#pragma once

#include "fs/file.h"

namespace zelt {

// Opens settings.archiveName for reading and checks it, positioned after the start magic; ends
// the program with "Nie mogę znaleźć paczki " or "Plik ... nie jest paczką Z" (exit code 1).
void OpenArchiveForReading(File& archive);

[[noreturn]] void CannotFindArchive();
[[noreturn]] void NotAnArchive();

}  // namespace zelt
