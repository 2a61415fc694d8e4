#include "packer/archive_files.h"

#include <algorithm>

#include "archive/entry_writer.h"
#include "archive/layout.h"
#include "archive/record_stream.h"
#include "codecs/limits.h"
#include "console/progress.h"
#include "fs/host_path.h"
#include "fs/long_names.h"
#include "fs/path_parts.h"
#include "fs/platform.h"
#include "fs/replace_file.h"
#include "packer/fail.h"
#include "packer/open_archive.h"
#include "select/command_settings.h"

namespace zelt {

void CannotWriteArchive() { EndWithError("Nie mogę utworzyć paczki ", settings.archiveName); }

void ArchiveIsDamaged() { EndWithError("Paczka ", settings.archiveName, " jest uszkodzona"); }

namespace {

ByteSink* testTarget = nullptr;

void GuardSize(std::int64_t bytesBeforeTrailer) {
  if (bytesBeforeTrailer + static_cast<std::int64_t>(kTrailerSize) >= kMaxArchiveSize)
    EndWithError("Paczka byłaby za duża");
}

// Bytes of the new archive after which the host is asked to begin putting them on the disk, so
// that the flush before the rename does not wait for all of them at once.
constexpr std::int64_t kWritebackStep = std::int64_t{8} << 20;

// Copies n bytes from the file's position to the new archive.
void CopyToNewArchive(NewArchive& archive, File& source, std::int64_t n) {
  std::uint8_t* buffer = settings.plainBuffer.data();
  while (n > 0) {
    const auto chunk = static_cast<std::size_t>(
        std::min(n, static_cast<std::int64_t>(settings.plainBuffer.size())));
    const std::size_t got = ReadBytes(source, buffer, chunk);
    IoResult();
    std::fill(buffer + got, buffer + chunk, std::uint8_t{0});
    archive.Write(buffer, chunk);
    n -= static_cast<std::int64_t>(chunk);
  }
}

}  // namespace

NewArchive::NewArchive() : target(testTarget != nullptr ? testTarget : &fileSink) {}

// The trailer is the one write that needs no room for a trailer behind it.
bool NewArchive::Write(const void* source, std::size_t n) {
  if (!writingTrailer) GuardSize(target->Position() + static_cast<std::int64_t>(n));
  if (!target->Write(source, n)) CannotWriteArchive();
  const std::int64_t position = target->Position();
  if (target == &fileSink && position - writtenBack >= 2 * kWritebackStep) {
    // The last step may still wait in the file's buffer; the one before it has reached the host.
    StartWriteback(file, writtenBack, position - kWritebackStep);
    writtenBack = position - kWritebackStep;
  }
  return true;
}

bool NewArchive::Patch(std::int64_t position, const void* source, std::size_t n) {
  if (!target->Patch(position, source, n)) CannotWriteArchive();
  return true;
}

std::int64_t NewArchive::Position() const { return target->Position(); }

void SetNewArchiveTarget(ByteSink* sink) { testTarget = sink; }

void CopyEntryToNewArchive(NewArchive& archive, EntryReader& reader, const Entry& entry) {
  if (!CopyEntry(reader, entry, archive, settings.plainBuffer.data(), settings.plainBuffer.size()))
    CannotWriteArchive();
}

void CreateNewArchive(NewArchive& archive) {
  // Beside the file that the name refers to, which the finished archive replaces.
  settings.tempPath = DirPart(ExpandFullPath(settings.archiveFile));
  MakeTempFile(settings.tempPath);
  if (IoResult() != 0) CannotWriteArchive();
  // Registered before anything else can notice a break, so the temporary file never stays.
  BindFile(archive.file, settings.tempPath);
  pendingOutput = &archive.file;
  CreateFile(archive.file);
  if (IoResult() != 0) CannotWriteArchive();
}

void SetUpNewArchive(NewArchive& archive, File& old, const std::string& label,
                     std::int32_t& start) {
  CreateNewArchive(archive);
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
    CopyToNewArchive(archive, stub, start);
    CloseFile(stub);
    IoResult();
  } else if (start != 0) {
    GuardSize(std::int64_t{start} + 5 + static_cast<std::int64_t>(label.size()));
    const std::int64_t resume = FilePosition(old);
    SeekFile(old, 0);
    CopyToNewArchive(archive, old, start);
    SeekFile(old, resume);
  }
  WriteArchiveStart(archive, label);
  progress.dataStart = archive.Position();
}

void WriteNewTrailer(NewArchive& archive, std::int32_t start) {
  GuardSize(archive.Position());
  archive.writingTrailer = true;
  WriteArchiveEnd(archive, start);
  archive.writingTrailer = false;
}

void NewArchiveExists() { EndWithError("Paczka ", settings.archiveName, " już istnieje"); }

namespace {

void SyncAndCloseNewArchive(NewArchive& archive) {
  SyncFile(archive.file);
  CloseFile(archive.file);
  if (IoResult() != 0) CannotWriteArchive();
}

// The new archive is in place: the command has done what it was asked, and a break from here on
// no longer changes that.
void NewArchiveInPlace() {
  pendingOutput = nullptr;
  KeepClaimedArchive();
  HoldBreaks();
}

}  // namespace

void FinishNewArchive(NewArchive& archive, bool executable, bool replacesFile) {
  SyncAndCloseNewArchive(archive);
  if (!ReplaceFile(settings.tempPath, settings.archiveFile, replacesFile, executable))
    CannotWriteArchive();
  NewArchiveInPlace();
}

}  // namespace zelt
