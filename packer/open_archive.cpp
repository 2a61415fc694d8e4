#include "packer/open_archive.h"

#include "archive/record_stream.h"
#include "console/output.h"
#include "fs/codepage.h"
#include "fs/long_names.h"
#include "fs/platform.h"
#include "select/command_settings.h"

namespace zelt {

void CannotFindArchive() {
  WriteText(Msg("Nie mogę znaleźć paczki "));
  WriteName(settings.archiveName);
  WriteLine();
  ExitProgram(kExitError);
}

void NotAnArchive() {
  WriteText(Msg("Plik "));
  WriteName(settings.archiveName);
  WriteLine(Msg(" nie jest paczką Z"));
  ExitProgram(kExitError);
}

void OpenArchiveForReading(File& archive) {
  AssignExisting(archive, settings.archiveName);
  OpenExisting(archive, Access::kRead);
  if (IoResult() != 0) CannotFindArchive();
  if (IsArchive(archive) != kIsArchive) NotAnArchive();
}

}  // namespace zelt
