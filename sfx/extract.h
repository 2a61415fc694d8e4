// The stub's extraction of the archive appended to its own file.
#pragma once

namespace zelt::sfx {

// Extracts every entry into the current directory; returns the exit code (0 when everything
// was restored). Ends the program with exit code 1 when its own file cannot be opened or
// carries no archive.
int ExtractOwnArchive();

}  // namespace zelt::sfx
