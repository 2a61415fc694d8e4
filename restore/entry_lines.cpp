/*
 * Prints entry lines for the restore routine through kEntryLines, and whole lines for other
 * callers.
 */
#include "restore/entry_lines.h"

#include "console/output.h"
#include "fs/codepage.h"

namespace zelt {
namespace {

void Begin(void*, const std::string& storedName) { WriteName(storedName); }

// `begun` tells whether Begin has already written the name; without it the name would be missing
// or doubled.
void End(void*, const std::string& storedName, RestoreReason reason, bool begun) {
  if (!begun) WriteName(storedName);
  WriteLine(Msg(RestoreLineEnd(reason)));
}

}  // namespace

void WriteEntryLine(const std::string& storedName, const char* ending) {
  WriteName(storedName);
  WriteLine(Msg(ending));
}

void WriteWalkDamageLine() { WriteLine(Msg("Reszta paczki jest uszkodzona")); }

const RestoreReporter kEntryLines = {Begin, End};

}  // namespace zelt
