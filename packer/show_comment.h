// The handler of the archive's "Comment" entry, shared by the list and extract commands.
#pragma once

#include "archive/entry_reader.h"

namespace zelt {

// Shows the text on the console (then waits about ten seconds or for a key), writes it to
// settings.commentFile, or does nothing with it, according to settings.commentFile. A comment
// whose fields or text run past its body gets the line of a damaged entry.
void ShowComment(EntryReader& reader, const Entry& entry);

}  // namespace zelt
