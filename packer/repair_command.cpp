#include "packer/repair_command.h"

#include <string>

#include "archive/byte_source.h"
#include "archive/salvage.h"
#include "console/output.h"
#include "console/progress.h"
#include "console/status_area.h"
#include "fs/codepage.h"
#include "fs/host_path.h"
#include "fs/long_names.h"
#include "fs/path_parts.h"
#include "fs/platform.h"
#include "fs/text_format.h"
#include "packer/archive_files.h"
#include "packer/archive_name.h"
#include "packer/block_check.h"
#include "packer/fail.h"
#include "packer/open_archive.h"
#include "select/command_settings.h"
#include "select/selection_list.h"

namespace zelt {
namespace {

// What the repair has found so far.
struct RepairTally {
  std::uint64_t savedFiles = 0;
  bool lostAnything = false;  // bytes passed over, an entry cut short or left out
};

// The first name left on the command line, with ".zel" when it has no extension.
std::string TakeNewArchiveName() {
  std::size_t position = 0;
  std::string name;
  while (position < settings.selection.size()) {
    NextToken(settings.selection, position, name);
    if (!name.empty() && name.back() != kExclusionMark) {
      AddDefaultExt(name, ".zel");
      return name;
    }
  }
  EndWithError("Musisz podać nazwę nowej paczki");
}

void ReportItem(const SalvageItem& item, RepairTally& tally) {
  switch (item.kind) {
    case SalvageKind::kEntry:
      WriteName(item.name);
      WriteLine();
      break;
    case SalvageKind::kShortened:
      WriteName(item.name);
      WriteLine(Msg(" <- Odzyskano ") + std::to_string(item.restored) + " z " +
                std::to_string(item.size) + Msg(" bajtów"));
      break;
    case SalvageKind::kUndecodable:
      WriteName(item.name);
      WriteLine(Msg(" <- Uszkodzone dane!"));
      break;
    case SalvageKind::kSkipped:
      WriteLine(Msg("Pominięto ") + std::to_string(item.end - item.start) + Msg(" bajtów"));
      break;
  }
  const bool saved = item.kind == SalvageKind::kEntry || item.kind == SalvageKind::kShortened;
  if (saved && item.isFile) ++tally.savedFiles;
  if (item.kind != SalvageKind::kEntry) tally.lostAnything = true;
}

}  // namespace

void RepairCommand() {
  // The stub and the comment of the new archive are the old one's.
  settings.stubFile.clear();
  settings.commentFile = kNoCommentFile;
  ResolveArchiveName(false);
  const std::string oldName = settings.archiveName;
  const std::string newName = TakeNewArchiveName();
  if (NameExists(newName)) {
    settings.archiveName = newName;
    NewArchiveExists();
  }

  // Read under the readers' lock, so that no d -n changes it meanwhile.
  File old;
  OpenArchiveFileForReading(old);
  FileSource source(old);
  SalvageScan scan;
  BlockCoder coder;  // started by the first check that needs it
  // With one block buffer the scan checks the blocks itself, each decoded from the archive.
  const bool ok = kOneBlockBuffer
                      ? BeginSalvage(scan, source, settings.plainBuffer.data(), nullptr)
                      : BeginSalvage(scan, source, settings.plainBuffer.data(),
                                     settings.packedBuffer.data(), BlocksCheckOnThreads(coder));
  if (!ok) NotAnArchive();

  OpenStatusArea();
  WriteText(Msg("Naprawiam paczkę "));
  WriteName(oldName);
  WriteText(" -> ");
  WriteName(newName);
  WriteLine();
  if (!scan.label.empty()) WriteLine(scan.label);
  WriteLine();

  // From here on the archive being written is the new one. Its name is claimed by an empty file
  // made only where nothing stands, under the writers' lock, which the finished archive replaces:
  // no other run can take the name meanwhile, and a break leaves nothing.
  settings.archiveName = newName;
  settings.archivePath = ExpandFullPath(newName);
  settings.archiveFile = newName;
  File claim;
  if (OpenArchiveForWriting(claim, Access::kRead, false, true) == ArchiveClaim::kExisting)
    NewArchiveExists();
  NewArchive copy;
  CreateNewArchive(copy);
  ByteSink& sink = copy;
  // The writes are answered by the sink itself; a false here is a read of the old archive.
  const auto unreadable = [&] { EndWithError("Nie mogę otworzyć paczki ", oldName); };
  if (!WriteSalvageStart(scan, sink)) unreadable();
  RepairTally tally;
  SalvageItem item;
  while (NextSalvaged(scan, item)) {
    ReportItem(item, tally);
    if ((item.kind == SalvageKind::kEntry || item.kind == SalvageKind::kShortened) &&
        !WriteSalvaged(scan, item, sink))
      unreadable();
    ShowRemaining(scan.fileSize - item.end);
  }
  // An archive cut right after a whole record: nothing else tells that its end was missing.
  if (!scan.trailerSound && !tally.lostAnything) WriteLine(Msg("Brak zakończenia paczki"));
  CloseFile(old);
  IoResult();
  WriteNewTrailer(copy, scan.start);
  // The claim's file is closed before the archive takes its place (a system may not rename over
  // an open file); the writers' lock lasts to the end of the run.
  CloseFile(claim);
  IoResult();
  FinishNewArchive(copy, scan.start != 0, false);
  CloseStatusArea();

  WriteLine();
  WriteLine(Msg("Odzyskano ") + std::to_string(tally.savedFiles) + " plik" +
            std::string(PolishPlural(tally.savedFiles, "", "i", Msg("ów"))));
  if (!scan.trailerSound || tally.lostAnything) ++settings.fileErrors;
}

}  // namespace zelt
