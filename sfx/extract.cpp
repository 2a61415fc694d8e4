#include "sfx/extract.h"

#include <string>

#include "archive/entry_walk.h"
#include "archive/layout.h"
#include "archive/record_stream.h"
#include "console/output.h"
#include "fs/codepage.h"
#include "fs/file.h"
#include "fs/platform.h"
#include "sfx/show_comment.h"
#include "sfx/unpack_entry.h"
#include "sfx/work_areas.h"

namespace zelt::sfx {

int ExtractOwnArchive() {
  WorkAreas areas;
  areas.plain.resize(kMaxCodecBlock);
  areas.packed.resize(kMaxCodecBlock);

  File archive;
  BindFile(archive, OwnProgramPath());
  OpenExisting(archive, Access::kRead);
  if (IoResult() != 0) {
    WriteLine(Msg("Nie mogę otworzyć paczki"));
    ExitProgram(kExitError);
  }
  if (IsArchive(archive) != kIsArchive) {
    WriteLine(Msg("Zła paczka"));
    ExitProgram(kExitError);
  }

  std::string label;
  ReadCountedString(archive, label);
  if (!label.empty()) WriteLine(label);
  WriteLine();

  bool allRestored = true;
  EntryWalk walk = BeginEntryWalk(archive);
  EntryHeader entry;
  while (NextEntry(walk, entry)) {
    const std::string type = ReadEntryType(archive);
    if (entry.overruns) {
      // A body that runs into the trailer has a wrong length: neither what it holds nor where
      // the entries after it start can be trusted, and the walk ends with it. Only an entry of a
      // known type is named: behind an earlier damaged entry the walk may stand on bytes that
      // are no entry at all.
      if (type == kTypeArchive || type == kTypeComment)
        ReportEntry(entry.name, " <- Uszkodzone dane!");
      allRestored = false;
    } else if (type == kTypeArchive) {
      if (!UnpackEntry(archive, entry.name, entry.next, areas)) allRestored = false;
    } else if (type == kTypeComment) {
      ShowComment(archive, entry.next);
    }
    SkipToNextEntry(walk, entry);
  }
  CloseFile(archive);
  IoResult();
  return allRestored ? kExitOk : kExitError;
}

}  // namespace zelt::sfx
