#include "packer/open_archive.h"

#include "archive/record_stream.h"
#include "fs/long_names.h"
#include "fs/platform.h"
#include "packer/fail.h"
#include "select/command_settings.h"

namespace zelt {
namespace {

// A name whose file is replaced again and again by other writers while this one tries to lock
// it: after so many rounds the archive counts as in use.
constexpr int kMostRounds = 100;

bool claimed = false;  // an empty file claims the name of a new archive, until it is replaced

[[noreturn]] void ArchiveInUse() {
  EndWithError("Paczka ", settings.archiveName, " jest w użyciu");
}

// Takes the lock; the program ends when another writer holds it or it cannot be taken.
void Lock(File& archive, FileLock lock) {
  if (LockFile(archive, lock)) return;
  if (IoResult() != 0) CannotOpenArchive();
  ArchiveInUse();
}

// Makes the empty file that claims the name; false when a file stands there by now.
bool ClaimName(File& archive) {
  if (!CreateNewFile(archive, settings.archiveFile)) {
    if (IsExistingFileError(IoResult())) return false;
    // A name that cannot be made now (its directory is missing, the system refuses it) is left
    // to the end, where putting the new archive in place reports it.
    return true;
  }
  claimed = true;
  Lock(archive, FileLock::kWriter);
  return true;
}

}  // namespace

void CannotFindArchive() { EndWithError("Nie mogę znaleźć paczki ", settings.archiveName); }

void CannotOpenArchive() { EndWithError("Nie mogę otworzyć paczki ", settings.archiveName); }

void NotAnArchive() { EndWithError("Plik ", settings.archiveName, " nie jest paczką Z"); }

void OpenArchiveFileForReading(File& archive) {
  AssignExisting(archive, settings.archiveName);
  OpenExisting(archive, Access::kRead);
  const int error = IoResult();
  if (error != 0) {
    if (IsMissingFileError(error)) CannotFindArchive();
    CannotOpenArchive();
  }
  if (!LockFile(archive, FileLock::kReader) && IoResult() != 0) CannotOpenArchive();
}

void OpenArchiveForReading(File& archive) {
  OpenArchiveFileForReading(archive);
  switch (IsArchive(archive)) {
    case kIsArchive:
      return;
    case kCannotOpen:
      CannotOpenArchive();
    case kNotArchive:
      NotAnArchive();
  }
}

ArchiveClaim OpenArchiveForWriting(File& archive, Access access, bool inPlace, bool mayCreate) {
  for (int round = 0; round < kMostRounds; ++round) {
    AssignExisting(archive, settings.archiveFile);
    OpenExisting(archive, access);
    const int error = IoResult();
    if (error != 0) {
      if (!IsMissingFileError(error)) CannotOpenArchive();
      if (!mayCreate) CannotFindArchive();
      if (ClaimName(archive)) return ArchiveClaim::kNew;
      continue;  // made by another run meanwhile: that file is the one to lock
    }
    Lock(archive, FileLock::kWriter);
    // The writer that held the lock may have put a new file in place meanwhile: the lock must
    // be on the file that the name refers to now.
    if (!IsFileAtName(archive, settings.archiveFile)) {
      CloseFile(archive);
      IoResult();
      continue;
    }
    if (inPlace) Lock(archive, FileLock::kInPlace);
    return ArchiveClaim::kExisting;
  }
  ArchiveInUse();
}

void KeepClaimedArchive() { claimed = false; }

void RemoveUnkeptClaim() {
  if (!claimed) return;
  claimed = false;
  // The empty file made here, which no other writer touched while the lock was held; a writer
  // after this one finds the name free again.
  File file;
  BindFile(file, settings.archiveFile);
  OpenExisting(file, Access::kRead);
  const bool empty = IoResult() == 0 && FileSize(file) == 0;
  CloseFile(file);
  if (empty) DeleteFile(file);
  IoResult();
}

}  // namespace zelt
