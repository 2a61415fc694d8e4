#include "packer/archive_files.h"

#include <algorithm>

#include "archive/entry_writer.h"
#include "archive/layout.h"
#include "archive/record_stream.h"
#include "codecs/limits.h"
#include "console/progress.h"
#include "fs/long_names.h"
#include "fs/path_parts.h"
#include "fs/platform.h"
#include "fs/replace_file.h"
#include "packer/fail.h"
#include "select/command_settings.h"

namespace zelt {

File oldArchive;
File newArchive;

void CannotWriteArchive() { EndWithError("Nie mogę utworzyć paczki ", settings.archiveName); }

void ArchiveIsDamaged() { EndWithError("Paczka ", settings.archiveName, " jest uszkodzona"); }

namespace {

FileSink newArchiveFile(newArchive);
ByteSink* target = &newArchiveFile;

void GuardSize(std::int64_t bytesBeforeTrailer) {
  if (bytesBeforeTrailer + static_cast<std::int64_t>(kTrailerSize) >= kMaxArchiveSize)
    EndWithError("Paczka byłaby za duża");
}

// Bytes of the new archive after which the host is asked to begin putting them on the disk, so
// that the flush before the rename does not wait for all of them at once.
constexpr std::int64_t kWritebackStep = std::int64_t{8} << 20;

// Answers every write of the new archive where it happens; the trailer is the one write that
// needs no room for a trailer behind it.
struct GuardedSink final : ByteSink {
  bool Write(const void* source, std::size_t n) override {
    if (!writingTrailer) GuardSize(target->Position() + static_cast<std::int64_t>(n));
    if (!target->Write(source, n)) CannotWriteArchive();
    const std::int64_t position = target->Position();
    if (target == &newArchiveFile && position - writtenBack >= 2 * kWritebackStep) {
      // The last step may still wait in the file's buffer; the one before it has reached the host.
      StartWriteback(newArchive, writtenBack, position - kWritebackStep);
      writtenBack = position - kWritebackStep;
    }
    return true;
  }
  bool Patch(std::int64_t position, const void* source, std::size_t n) override {
    if (!target->Patch(position, source, n)) CannotWriteArchive();
    return true;
  }
  std::int64_t Position() const override { return target->Position(); }
  bool writingTrailer = false;
  std::int64_t writtenBack = 0;  // the new archive's bytes before this were handed to writeback
};

GuardedSink guardedSink;

// Copies n bytes from the file's position to the new archive.
void CopyToNewArchive(File& source, std::int64_t n) {
  std::uint8_t* buffer = settings.plainBuffer.data();
  while (n > 0) {
    const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(n, kMaxCodecBlock));
    const std::size_t got = ReadBytes(source, buffer, chunk);
    IoResult();
    std::fill(buffer + got, buffer + chunk, std::uint8_t{0});
    guardedSink.Write(buffer, chunk);
    n -= static_cast<std::int64_t>(chunk);
  }
}

}  // namespace

ByteSink& NewArchiveSink() { return guardedSink; }

void SetNewArchiveTarget(ByteSink* sink) { target = sink != nullptr ? sink : &newArchiveFile; }

void CopyEntryToNewArchive(EntryReader& reader, const Entry& entry) {
  if (!CopyEntry(reader, entry, guardedSink, settings.plainBuffer.data())) CannotWriteArchive();
}

void CreateNewArchive() {
  settings.tempPath = DirPart(settings.archivePath);
  MakeTempFile(settings.tempPath);
  if (IoResult() != 0) CannotWriteArchive();
  // Registered before anything else can notice a break, so the temporary file never stays.
  BindFile(newArchive, settings.tempPath);
  pendingOutput = &newArchive;
  CreateFile(newArchive);
  if (IoResult() != 0) CannotWriteArchive();
}

void SetUpNewArchive(const std::string& label, std::int32_t& start) {
  CreateNewArchive();
  if (!settings.stubFile.empty()) {
    File stub;
    AssignExisting(stub, settings.stubFile);
    OpenExisting(stub, Access::kRead);
    if (IoResult() != 0) EndWithError("Nie mogę znaleźć pliku ", settings.stubFile);
    // A stub that itself carries an archive gives only its stub part.
    LocateArchive(stub, start);
    IoResult();
    GuardSize(std::int64_t{start} + 5 + static_cast<std::int64_t>(label.size()));
    SeekFile(stub, 0);
    CopyToNewArchive(stub, start);
    CloseFile(stub);
    IoResult();
  } else if (start != 0) {
    GuardSize(std::int64_t{start} + 5 + static_cast<std::int64_t>(label.size()));
    const std::int64_t resume = FilePosition(oldArchive);
    SeekFile(oldArchive, 0);
    CopyToNewArchive(oldArchive, start);
    SeekFile(oldArchive, resume);
  }
  WriteArchiveStart(guardedSink, label);
  progress.dataStart = guardedSink.Position();
}

void WriteNewTrailer(std::int32_t start) {
  GuardSize(guardedSink.Position());
  guardedSink.writingTrailer = true;
  WriteArchiveEnd(guardedSink, start);
  guardedSink.writingTrailer = false;
}

void NewArchiveExists() { EndWithError("Paczka ", settings.archiveName, " już istnieje"); }

namespace {

void SyncAndCloseNewArchive() {
  SyncFile(newArchive);
  CloseFile(newArchive);
  if (IoResult() != 0) CannotWriteArchive();
}

// The new archive is in place: the command has done what it was asked, and a break from here on
// no longer changes that.
void NewArchiveInPlace() {
  pendingOutput = nullptr;
  HoldBreaks();
}

}  // namespace

void FinishNewArchive(bool executable) {
  SyncAndCloseNewArchive();
  if (!ReplaceFile(settings.tempPath, settings.archiveName, executable)) CannotWriteArchive();
  NewArchiveInPlace();
}

void PlaceNewArchive(bool executable) {
  SyncAndCloseNewArchive();
  switch (PlaceNewFile(settings.tempPath, settings.archiveName, executable)) {
    case PlaceResult::kTargetExists:
      NewArchiveExists();
    case PlaceResult::kFailed:
      CannotWriteArchive();
    case PlaceResult::kPlaced:
      break;
  }
  NewArchiveInPlace();
}

}  // namespace zelt
