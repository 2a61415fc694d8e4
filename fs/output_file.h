// Files restored by an extraction, made in a directory held open (fs/output_directories.h). A new
// file is created directly under its name, never through a link; where a file or a symbolic link
// of that name exists, the new one is written under a temporary name beside it and put in its
// place only when it is complete, so that an interrupted or failed extraction leaves the
// existing file as it was, and a link is replaced, never written through.
#pragma once
#include <cstdint>
#include <string_view>

#include "fs/file.h"
#include "fs/output_directories.h"

namespace zelt {

// When a file that stands at the name stays. A link is replaced whatever the date of what it
// points to: only the name itself is looked at.
struct KeepRule {
  std::uint32_t notOlderThan = 0;  // a DOS date-time; a file at least this new stays (0: none)
  bool readOnly = false;           // a read-only file stays
};

enum class OutputStart {
  kStarted,   // the file is open for writing, bound to `file`
  kCurrent,   // a file that the rule keeps stands there; nothing was made
  kReadOnly,  // a read-only file that the rule keeps stands there; nothing was made
  kFailed,    // it cannot be made (the pending error says why)
};

// Starts the file `name` in `place`, with the usual mode for new files. Register `file` for
// removal on a break before the call: until the file exists the binding names nothing.
OutputStart StartOutputFile(File& file, const OutputPlace& place, std::string_view name,
                            KeepRule keep);
// Gives the open output file its DOS attribute byte: 01 takes the write permissions away,
// anything else leaves the owner's write permission on.
void SetOutputAttributes(File& file, std::uint8_t attributes);
// Closes the file and, for a temporary file, puts it in the place of `name`. False when that
// failed (the file is then removed).
bool CommitOutputFile(File& file, const OutputPlace& place, std::string_view name);
// Closes and removes the file.
void DiscardOutputFile(File& file);

}  // namespace zelt
