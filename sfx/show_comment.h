// The stub's display of the archive comment.
#pragma once
#include <cstdint>

#include "fs/file.h"

namespace zelt::sfx {

// Called with the archive positioned just after the type tag "Comment". Shows the text on the
// console and waits about ten seconds for a key (only on a terminal). A compressed comment, or
// one whose text runs past `bodyEnd`, is not shown.
void ShowComment(File& archive, std::int64_t bodyEnd);

}  // namespace zelt::sfx
