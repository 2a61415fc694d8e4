// The stub's display of the archive comment.
#pragma once

#include <cstdint>

#include "archive/entry_reader.h"

namespace zelt::sfx {

// Shows the text, read into `buffer` (the work buffer), on the console and waits about ten
// seconds for a key (on POSIX and Windows only at a terminal). A compressed comment is not
// shown; one whose fields or text run past its body gets the line of a damaged entry and gives
// false.
bool ShowComment(EntryReader& reader, const Entry& entry, std::uint8_t* buffer);

}  // namespace zelt::sfx
