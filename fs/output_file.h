// Files restored by an extraction. A new file is created directly under its name; where a file
// (or a symbolic link) of that name exists, the new one is written under a temporary name beside
// it and put in its place only when it is complete, so that an interrupted or failed extraction
// leaves the existing file as it was, and a link is replaced, never written through.
#pragma once
#include <cstdint>
#include <string_view>

#include "fs/file.h"

namespace zelt {

// Creates the file for `outputName` (directly, or the temporary file beside it), with the usual
// mode for new files, bound to `file` and open for writing. False when it cannot be created; the
// file is then unbound, so a registration for removal on a break removes nothing.
bool CreateOutputFile(File& file, std::string_view outputName);
// Gives the open output file its DOS attribute byte: 01 takes the write permissions away,
// anything else leaves the owner's write permission on.
void SetOutputAttributes(File& file, std::uint8_t attributes);
// Closes the file and, for a temporary file, renames it over `outputName`. False when that
// failed (the file is then removed).
bool CommitOutputFile(File& file, std::string_view outputName);
// Closes and removes the file.
void DiscardOutputFile(File& file);

}  // namespace zelt
