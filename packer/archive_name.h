// Takes the archive name off the front of the selection and expands it.
#pragma once

namespace zelt {

// Sets settings.archiveName and settings.archivePath, or ends the program with
// "Musisz podać nazwę paczki" when a name is required and none was given.
void ResolveArchiveName(bool allowOwnFile);

}  // namespace zelt
