// Command d: deletes a whole archive, or removes the selected entries from it through a new copy
// or, with -n, by compacting the archive file in place.
#include "packer/delete_command.h"

#include <string>

#include "archive/entry_walk.h"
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
#include "packer/open_archive.h"
#include "select/command_settings.h"
#include "select/entry_select.h"

namespace zelt {
namespace {

[[noreturn]] void CannotDeleteArchive() {
  CloseStatusArea();
  WriteText(Msg("Nie mogę skasować paczki "));
  WriteName(settings.archiveName);
  WriteLine();
  ExitProgram(kExitError);
}

void Open(File& archive, Access access, std::int32_t& start) {
  switch (OpenArchive(archive, settings.archiveName, access, start)) {
    case kCannotOpen:
      CannotFindArchive();
    case kNotArchive:
      NotAnArchive();
    case kIsArchive:
      break;
  }
}

// The whole archive goes; a stub in front of it stays as it was.
void DeleteWholeArchive(File& archive, std::int32_t start) {
  WriteText(Msg("Kasuję paczkę "));
  WriteName(settings.archiveName);
  WriteLine();
  if (start != 0) {
    SeekFile(archive, start);
    TruncateFile(archive);
    CloseFile(archive);
  } else {
    CloseFile(archive);
    IoResult();
    DeleteFile(archive);
  }
  if (IoResult() != 0) CannotDeleteArchive();
}

bool Selected(const std::string& name) { return EntrySelected(UpperCopy(name)); }

void CompactInPlace(File& archive, std::int32_t start, std::int64_t entriesStart,
                    std::int64_t entriesSize) {
  // From the first byte moved until the trailer stands and the file is cut, the archive is not
  // whole: a break waits for the end of the compaction and then ends the program.
  HoldBreaks();
  const std::int64_t trailer = FileSize(archive) - static_cast<std::int64_t>(kTrailerSize);
  std::int64_t read = entriesStart, write = entriesStart;
  std::string name;
  for (;;) {
    SeekFile(archive, read);
    name.clear();
    if (read >= trailer) break;
    ReadCountedString(archive, name);
    if (name.empty()) break;
    const std::uint32_t length = ReadU32(archive);
    const std::int64_t header = static_cast<std::int64_t>(name.size()) + 5;
    read += header;
    if (read + std::int64_t{length} > trailer) {
      // A body that runs into the trailer: the entries before it are all that can be kept.
      ReportDamagedEntry(name);
      break;
    }
    if (Selected(name)) {
      WriteName(name);
      WriteLine();
    } else {
      if (write + header == read) {
        write += header;  // still in its place: nothing is rewritten before the first removal
      } else {
        SeekFile(archive, write);
        WriteCountedString(archive, name);
        WriteU32(archive, length);
        write += header;
        MoveRange(archive, read, write, length, settings.plainBuffer.data(), kMaxCodecBlock);
      }
      write += length;
    }
    read += length;
    ShowRemaining(entriesSize - (read - entriesStart));
  }
  SeekFile(archive, write);
  WriteTrailer(archive, start);
  TruncateFile(archive);
  CloseFile(archive);
  if (IoResult() != 0) CannotWriteArchive();
  ReleaseBreaks();
}

void CopyWithoutSelected(File& archive, const std::string& label, std::int32_t start,
                         std::int64_t entriesStart, std::int64_t entriesSize) {
  SetUpNewArchive(label, start);
  EntryWalk walk = BeginEntryWalk(archive);
  EntryHeader entry;
  while (NextEntry(walk, entry)) {
    if (entry.overruns) {
      ReportDamagedEntry(entry.name);
      break;
    }
    if (Selected(entry.name)) {
      WriteName(entry.name);
      WriteLine();
    } else {
      CopyEntryToNewArchive(entry);
    }
    SkipToNextEntry(walk, entry);
    ShowRemaining(entriesSize - (FilePosition(archive) - entriesStart));
  }
  CloseFile(archive);
  IoResult();
  WriteNewTrailer(start);
  FinishNewArchive(start != 0);
}

}  // namespace

void DeleteCommand() {
  ResolveArchiveName(false);
  File& archive = oldArchive;
  std::int32_t start = 0;
  Open(archive, Access::kRead, start);
  const bool wholeArchive = settings.selection.empty();
  if ((wholeArchive && start != 0) || (!wholeArchive && settings.inPlace)) {
    CloseFile(archive);
    Open(archive, Access::kReadWrite, start);
  }

  if (wholeArchive) {
    DeleteWholeArchive(archive, start);
  } else {
    OpenStatusArea();
    WriteText(Msg("Kasuję pliki z paczki "));
    WriteName(settings.archiveName);
    WriteLine();
    WriteLine();
    std::string label;
    ReadCountedString(archive, label);
    progress.dataStart = FilePosition(archive);
    progress.dataSize = FileSize(archive) - progress.dataStart - 8;
    if (settings.inPlace) {
      CompactInPlace(archive, start, progress.dataStart, progress.dataSize);
    } else {
      CopyWithoutSelected(archive, label, start, progress.dataStart, progress.dataSize);
    }
    CloseStatusArea();
  }
  WriteLine();
  WriteLine("OK.");
}

}  // namespace zelt
