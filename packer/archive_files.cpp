#include "packer/archive_files.h"

#include "archive/layout.h"
#include "archive/record_stream.h"
#include "console/output.h"
#include "console/progress.h"
#include "console/status_area.h"
#include "fs/codepage.h"
#include "fs/long_names.h"
#include "fs/path_parts.h"
#include "fs/platform.h"
#include "fs/replace_file.h"
#include "select/command_settings.h"

namespace zelt {

File oldArchive;
File newArchive;

void CannotWriteArchive() {
  CloseStatusArea();
  WriteText(Msg("Nie mogę utworzyć paczki "));
  WriteName(settings.archiveName);
  WriteLine();
  ExitProgram(kExitError);
}

namespace {

void GuardSize(std::int64_t bytesBeforeTrailer) {
  if (bytesBeforeTrailer + static_cast<std::int64_t>(kTrailerSize) < kMaxArchiveSize) return;
  CloseStatusArea();
  WriteLine();  // a file's line may be open
  WriteLine(Msg("Paczka byłaby za duża"));
  ExitProgram(kExitError);
}

}  // namespace

void GuardArchiveSize() { GuardSize(FilePosition(newArchive)); }

void CopyEntryToNewArchive(const EntryHeader& entry) {
  WriteCountedString(newArchive, entry.name);
  WriteU32(newArchive, entry.bodyLength);
  SeekFile(oldArchive, entry.bodyOffset);
  CopyBytes(oldArchive, newArchive, entry.bodyLength, settings.plainBuffer.data(),
            kMaxCodecBlock);
  GuardArchiveSize();
}

void ReportDamagedEntry(const std::string& name) {
  WriteName(name);
  WriteLine(Msg(" <- Uszkodzone dane!"));
  ++settings.fileErrors;
}

void SetUpNewArchive(const std::string& label, std::int32_t& start) {
  settings.tempPath = DirPart(settings.archivePath);
  MakeTempFile(settings.tempPath);
  if (IoResult() != 0) CannotWriteArchive();
  // Registered before anything else can notice a break, so the temporary file never stays.
  BindFile(newArchive, settings.tempPath);
  pendingOutput = &newArchive;
  CreateFile(newArchive);
  if (IoResult() != 0) CannotWriteArchive();

  std::uint8_t* buffer = settings.plainBuffer.data();
  if (!settings.stubFile.empty()) {
    File stub;
    AssignExisting(stub, settings.stubFile);
    OpenExisting(stub, Access::kRead);
    if (IoResult() != 0) {
      CloseStatusArea();
      WriteText(Msg("Nie mogę znaleźć pliku "));
      WriteName(settings.stubFile);
      WriteLine();
      ExitProgram(kExitError);
    }
    // A stub that itself carries an archive gives only its stub part.
    LocateArchive(stub, start);
    GuardSize(std::int64_t{start} + 5 + static_cast<std::int64_t>(label.size()));
    SeekFile(stub, 0);
    CopyBytes(stub, newArchive, start, buffer, kMaxCodecBlock);
    CloseFile(stub);
    IoResult();
  } else if (start != 0) {
    GuardSize(std::int64_t{start} + 5 + static_cast<std::int64_t>(label.size()));
    const std::int64_t resume = FilePosition(oldArchive);
    SeekFile(oldArchive, 0);
    CopyBytes(oldArchive, newArchive, start, buffer, kMaxCodecBlock);
    SeekFile(oldArchive, resume);
  }
  GuardArchiveSize();
  WriteBytes(newArchive, kMagic.data(), kMagic.size());
  WriteCountedString(newArchive, label);
  progress.dataStart = FilePosition(newArchive);
}

void WriteNewTrailer(std::int32_t start) {
  GuardArchiveSize();
  WriteTrailer(newArchive, start);
}

void FinishNewArchive(bool executable) {
  SyncFile(newArchive);
  CloseFile(newArchive);
  if (IoResult() != 0) CannotWriteArchive();
  if (!ReplaceFile(settings.tempPath, settings.archiveName, executable)) CannotWriteArchive();
  pendingOutput = nullptr;
  // The new archive is in place: the command has done what it was asked, and a break from here
  // on no longer changes that.
  HoldBreaks();
}

}  // namespace zelt
