#include "packer/open_archive.h"

#include "archive/record_stream.h"
#include "console/output.h"
#include "fs/codepage.h"
#include "fs/long_names.h"
#include "fs/platform.h"
#include "packer/fail.h"
#include "select/command_settings.h"

namespace zelt {

void CannotFindArchive() { EndWithError("Nie mogę znaleźć paczki ", settings.archiveName); }

void NotAnArchive() { EndWithError("Plik ", settings.archiveName, " nie jest paczką Z"); }

void OpenArchiveForReading(File& archive) {
  AssignExisting(archive, settings.archiveName);
  OpenExisting(archive, Access::kRead);
  if (IoResult() != 0) CannotFindArchive();
  if (IsArchive(archive) != kIsArchive) NotAnArchive();
}

}  // namespace zelt
