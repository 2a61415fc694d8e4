// The handler of the archive's "Comment" entry, shared by the list and extract commands.
#pragma once

#include "fs/file.h"

namespace zelt {

// Called with the archive positioned just after the type tag "Comment". Shows the text on the
// console (then waits about ten seconds or for a key), writes it to settings.commentFile, or
// does nothing with it, according to settings.commentFile.
void ShowComment(File& archive);

}  // namespace zelt
