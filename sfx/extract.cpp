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
  areas.plain.resize(kWorkAreaSize);
  areas.packed.resize(kWorkAreaSize);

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
    if (type == kTypeArchive) {
      // A body that runs into the trailer has a wrong length: what it holds cannot be trusted.
      if (entry.overruns) {
        ReportEntry(entry.name, " <- Uszkodzone dane!");
        allRestored = false;
      } else if (!UnpackEntry(archive, entry.name, entry.next, areas)) {
        allRestored = false;
      }
    } else if (type == kTypeComment) {
      ShowComment(archive, entry.next);
    }
    SkipToNextEntry(walk, entry);
  }
  // Entries behind a damaged one cannot be found.
  if (walk.damaged) allRestored = false;
  CloseFile(archive);
  IoResult();
  return allRestored ? kExitOk : kExitError;
}

}  // namespace zelt::sfx
