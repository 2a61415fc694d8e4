// Command d: deletes a whole archive, or removes the selected entries from it through a new copy
// or, with -n, by compacting the archive file in place.
#include "packer/delete_command.h"

#include <string>
#include <vector>

#include "archive/byte_sink.h"
#include "archive/byte_source.h"
#include "archive/entry_reader.h"
#include "archive/entry_writer.h"
#include "archive/layout.h"
#include "archive/record_stream.h"
#include "console/output.h"
#include "console/progress.h"
#include "console/status_area.h"
#include "fs/codepage.h"
#include "fs/platform.h"
#include "fs/text_format.h"
#include "packer/archive_files.h"
#include "packer/archive_name.h"
#include "packer/fail.h"
#include "packer/open_archive.h"
#include "select/command_settings.h"
#include "select/entry_select.h"

namespace zelt {
namespace {

// Opens the archive under the writers' lock (with `inPlace`, also keeping readers out) and
// locates it.
void Open(File& archive, Access access, bool inPlace, std::int32_t& start) {
  OpenArchiveForWriting(archive, access, inPlace, false);
  switch (LocateArchive(archive, start)) {
    case kCannotOpen:
      CannotOpenArchive();
    case kNotArchive:
      NotAnArchive();
    case kIsArchive:
      break;
  }
  IoResult();
}

// The whole archive goes; a stub in front of it stays as it was.
void DeleteWholeArchive(File& archive, std::int32_t start) {
  WriteText(Msg("Kasuję paczkę "));
  WriteName(settings.archiveName);
  WriteLine();
  if (start != 0) {
    // Cut through a handle of its own that may write: the locked one may only read.
    File cut;
    BindFile(cut, settings.archiveFile);
    OpenExisting(cut, Access::kReadWrite);
    LockFile(cut, FileLock::kInPlace);  // each step keeps the first failure pending
    SeekFile(cut, start);
    TruncateFile(cut);
    CloseFile(cut);
  } else {
    CloseFile(archive);
    IoResult();
    BindFile(archive, settings.archiveFile);
    DeleteFile(archive);
  }
  if (IoResult() != 0) EndWithError("Nie mogę skasować paczki ", settings.archiveName);
}

bool Selected(const std::string& name) { return EntrySelected(UpperCopy(name)); }

void ShowRemoved(const Entry& entry) {
  WriteName(entry.name);
  WriteLine();
}

// Kept entries move down over the removed ones, each at most once; nothing before the first
// removed entry is rewritten. Each run of kept entries behind a removed one moves as one range,
// headers and bodies together, in chunks of kMoveChunk (far less where the data segment holds
// one block buffer, which `d` already takes for its copies).
constexpr std::size_t kMoveChunk = kOneBlockBuffer ? std::size_t{4} << 10 : std::size_t{1} << 20;

void CompactInPlace(File& archive, std::int32_t start, std::int64_t labelOffset,
                    std::int64_t entriesStart, std::int64_t entriesSize) {
  // From the first byte moved until the end of the archive stands and the file is cut, the
  // archive is not whole: a break waits for the end of the compaction and then ends the program.
  HoldBreaks();
  FileSource source(archive);
  FileSink sink(archive);
  EntryReader reader;
  std::string label;
  SeekFile(archive, labelOffset);
  BeginEntries(reader, source, label);
  std::vector<std::uint8_t> buffer;
  std::int64_t write = reader.next;       // where the next kept byte goes
  std::int64_t runStart = 0, runEnd = 0;  // kept entries not yet moved: [runStart, runEnd)
  const auto moveRun = [&] {
    if (runEnd == runStart) return;
    if (buffer.empty()) buffer.resize(kMoveChunk);
    MoveRange(archive, runStart, write, runEnd - runStart, buffer.data(), buffer.size());
    if (IoResult() != 0) CannotWriteArchive();
    write += runEnd - runStart;
    runStart = runEnd = 0;
  };
  Entry entry;
  while (NextEntry(reader, entry)) {
    if (Selected(entry.name)) {
      ShowRemoved(entry);
      moveRun();
    } else if (write == entry.start) {
      write = entry.bodyEnd;  // still in its place
    } else {
      if (runEnd != entry.start) runStart = entry.start;
      runEnd = entry.bodyEnd;
    }
    ShowRemaining(entriesSize - (entry.bodyEnd - entriesStart));
  }
  moveRun();
  SeekFile(archive, write);
  if (!WriteArchiveEnd(sink, start)) CannotWriteArchive();
  // The moved bytes and the trailer must stand before the file is cut behind them.
  FlushFile(archive);
  if (IoResult() != 0) CannotWriteArchive();
  TruncateFile(archive);
  CloseFile(archive);
  if (IoResult() != 0) CannotWriteArchive();
  ReleaseBreaks();
}

void CopyWithoutSelected(File& archive, const std::string& label, std::int32_t start,
                         std::int64_t labelOffset, std::int64_t entriesStart,
                         std::int64_t entriesSize) {
  NewArchive copy;
  SetUpNewArchive(copy, archive, label, start);
  FileSource source(archive);
  EntryReader reader;
  std::string skipped;
  SeekFile(archive, labelOffset);
  BeginEntries(reader, source, skipped);
  Entry entry;
  while (NextEntry(reader, entry)) {
    if (Selected(entry.name)) {
      ShowRemoved(entry);
    } else {
      CopyEntryToNewArchive(copy, reader, entry);
    }
    ShowRemaining(entriesSize - (entry.bodyEnd - entriesStart));
  }
  CloseFile(archive);
  IoResult();
  WriteNewTrailer(copy, start);
  FinishNewArchive(copy, start != 0, true);
}

}  // namespace

void DeleteCommand() {
  ResolveArchiveName(false);
  File archive;
  std::int32_t start = 0;
  const bool wholeArchive = settings.selection.empty();
  const bool inPlace = !wholeArchive && settings.inPlace;
  Open(archive, inPlace ? Access::kReadWrite : Access::kRead, inPlace, start);
  std::string label;
  const std::int64_t labelOffset = FilePosition(archive);
  std::int64_t entriesStart = 0;
  if (!wholeArchive) {
    // An archive whose walk is damaged is not rewritten: what stands behind the damage would be
    // lost.
    FileSource source(archive);
    if (!EntryWalkIsWhole(source)) ArchiveIsDamaged();
    EntryReader reader;
    BeginEntries(reader, source, label);
    entriesStart = reader.next;
  }

  if (wholeArchive) {
    DeleteWholeArchive(archive, start);
  } else {
    OpenStatusArea();
    WriteText(Msg("Kasuję pliki z paczki "));
    WriteName(settings.archiveName);
    WriteLine();
    WriteLine();
    progress.dataStart = entriesStart;
    progress.dataSize = FileSize(archive) - progress.dataStart - 8;
    if (settings.inPlace) {
      CompactInPlace(archive, start, labelOffset, progress.dataStart, progress.dataSize);
    } else {
      CopyWithoutSelected(archive, label, start, labelOffset, progress.dataStart,
                          progress.dataSize);
    }
    CloseStatusArea();
  }
  WriteLine();
  WriteLine("OK.");
}

}  // namespace zelt
