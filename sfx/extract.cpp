#include "sfx/extract.h"

#include <string>
#include <vector>

#include "archive/byte_source.h"
#include "archive/entry_reader.h"
#include "archive/layout.h"
#include "archive/record_stream.h"
#include "codecs/limits.h"
#include "console/output.h"
#include "fs/codepage.h"
#include "fs/file.h"
#include "fs/platform.h"
#include "restore/entry_lines.h"
#include "restore/host_disk.h"
#include "restore/restore_entry.h"
#include "sfx/show_comment.h"

namespace zelt::sfx {

int ExtractOwnArchive() {
  // The one work area, allocated only when extracting: stored data, decoded blocks and the
  // comment. Packed blocks are decoded straight from the archive, which keeps the stub within
  // the memory of the smallest host.
  std::vector<std::uint8_t> plain(kMaxCodecBlock);

  File archive;
  BindFile(archive, OwnProgramPath());
  OpenExisting(archive, Access::kRead);
  const ArchiveCheck check = IoResult() != 0 ? kCannotOpen : IsArchive(archive);
  if (check == kCannotOpen) {
    WriteLine(Msg("Nie mogę otworzyć paczki"));
    ExitProgram(kExitError);
  }
  if (check != kIsArchive) {
    WriteLine(Msg("Zła paczka"));
    ExitProgram(kExitError);
  }

  FileSource source(archive);
  EntryReader reader;
  std::string label;
  BeginEntries(reader, source, label);
  if (!label.empty()) WriteLine(label);
  WriteLine();

  // Every file is written with its stored path below the current directory. The stub always
  // processes every entry: it replaces files whatever their date (but never a read-only one) and
  // makes and shows every directory entry.
  RestoreOptions options;
  options.processAll = true;
  options.keepReadOnlyFiles = true;
  options.plain = plain.data();
  options.readPayload = StreamPayloadReader;
  HostDisk disk;
  options.disk = &kHostDisk;
  options.diskContext = &disk;
  options.reporter = &kEntryLines;

  bool allRestored = true;
  Entry entry;
  while (NextEntry(reader, entry)) {
    if (entry.typeDamaged) {
      WriteEntryLine(entry.name, " <- Uszkodzone dane!");
      allRestored = false;
    } else if (entry.type == kTypeArchive) {
      if (IsFailure(RestoreEntry(reader, entry, options))) allRestored = false;
    } else if (entry.type == kTypeComment) {
      if (!ShowComment(reader, entry, plain.data())) allRestored = false;
    }
  }
  if (reader.walkDamaged) {
    WriteWalkDamageLine();
    allRestored = false;
  }
  CloseFile(archive);
  IoResult();
  return allRestored ? kExitOk : kExitError;
}

}  // namespace zelt::sfx
