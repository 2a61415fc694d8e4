// An entry's line on the console: its stored name and what ends it. The reporter that the
// extract commands and the stub give the restore routine, and the line of any other entry that
// fails. The routine itself prints nothing.
#pragma once
#include <string>

#include "restore/restore_entry.h"

namespace zelt {

// The stored name and the ending (UTF-8, e.g. " <- Uszkodzone dane!").
void WriteEntryLine(const std::string& storedName, const char* ending);

RestoreReporter EntryLineReporter();

}  // namespace zelt
