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

enum class PlaceResult { kPlaced, kTargetExists, kFailed };

// Renames `tempPath` to `target` only if nothing has that name: a file that appeared there
// meanwhile is never replaced (kTargetExists, the temporary file staying under its own name). The
// new file gets the usual mode for new files, with execute bits when `executable`.
PlaceResult PlaceNewFile(std::string_view tempPath, std::string_view target, bool executable);

}  // namespace zelt
