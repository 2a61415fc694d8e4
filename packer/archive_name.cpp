#include "packer/archive_name.h"

#include <string>

#include "console/output.h"
#include "fs/codepage.h"
#include "fs/file.h"
#include "fs/host_path.h"
#include "fs/path_parts.h"
#include "fs/platform.h"
#include "packer/fail.h"
#include "select/command_settings.h"
#include "select/selection_list.h"

namespace zelt {

// Names are kept whole (the host's own limit applies) and the expansion keeps the letter case
// of a case-sensitive disk.
void ResolveArchiveName(bool allowOwnFile) {
  std::string name;
  bool named = false;
  std::size_t position = 0;
  // Masks given with /x before the name are passed over. They stay in effect, moved behind the
  // other words, so that "-xkeep d arch" removes nothing rather than the whole archive. An empty
  // word names no file either: taking it would leave the archive nowhere to be renamed to.
  std::string exclusionsBefore;
  while (!named && position < settings.selection.size()) {
    const std::size_t start = position;
    NextToken(settings.selection, position, name);
    named = !name.empty() && name.back() != kExclusionMark;
    // Moved as it stands in the list, so that a blank inside the mask stays inside it.
    if (!named && !name.empty()) {
      exclusionsBefore += settings.selection.substr(start, position - start);
      if (exclusionsBefore.back() != ' ') exclusionsBefore += ' ';
    }
  }
  settings.selection.erase(0, position);
  settings.selection += exclusionsBefore;

  if (!named) {
    if (!allowOwnFile) EndWithError("Musisz podać nazwę paczki");
    settings.archiveName = OwnProgramPath();  // no default extension for the program's own file
  } else if (name == ".") {
    settings.archiveName = OwnProgramPath();
  } else {
    AddDefaultExt(name, settings.stubFile.empty() ? ".zel" : ".exe");
    settings.archiveName = std::move(name);
  }
  settings.archivePath = ExpandFullPath(settings.archiveName);
  settings.archiveFile = LinkTarget(settings.archiveName);
}

}  // namespace zelt
