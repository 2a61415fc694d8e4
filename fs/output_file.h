// Files restored by an extraction are written under a temporary name beside their final name
// and put in place only when they are complete, so that an interrupted or failed extraction
// leaves an existing file as it was, and an existing symbolic link is replaced, never written
// through.
#pragma once
#include <string_view>

#include "fs/file.h"

namespace zelt {

// Creates the temporary file beside `outputName`, with the usual mode for new files, bound to
// `file` and open for writing. False when it cannot be created.
bool CreateOutputFile(File& file, std::string_view outputName);
// Closes the file and renames it over `outputName`. False when that failed (the temporary file
// is then removed).
bool CommitOutputFile(File& file, std::string_view outputName);
// Closes and removes the temporary file.
void DiscardOutputFile(File& file);

// Whether a stored name, already brought into stored form, names a place below the destination:
// not empty, no leading '\', no ".." component, no ':' and no '/'.
bool IsSafeOutputName(std::string_view name);

}  // namespace zelt
