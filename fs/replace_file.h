// Putting a finished temporary file in the place of another in one step.
#pragma once
#include <string_view>

namespace zelt {

// Renames `tempPath` over `target` atomically, so that there is never a moment without one of
// them. With `keepMode` the result keeps `target`'s permission bits; otherwise (and when no
// file stood there) it gets the usual mode for new files, with execute bits when `executable`.
// False when the mode cannot be given or the rename failed (the temporary file then stays under
// its own name).
bool ReplaceFile(std::string_view tempPath, std::string_view target, bool keepMode,
                 bool executable);

}  // namespace zelt
