// An entry's line on the console: its stored name and what ends it. The reporter that the
// extract commands and the stub give the restore routine, and the line of any other entry that
// fails. The routine itself prints nothing.
#pragma once
#include <string>

#include "restore/restore_entry.h"

namespace zelt {

// The stored name and the ending (UTF-8, e.g. " <- Uszkodzone dane!").
void WriteEntryLine(const std::string& storedName, const char* ending);

// "Reszta paczki jest uszkodzona": the line after the last entry that could be read when the
// walk is damaged.
void WriteWalkDamageLine();

// Prints each entry's line as it goes; needs no context.
extern const RestoreReporter kEntryLines;

}  // namespace zelt
