// The lines for damage met while an archive's entries are read; each counts as an error of the
// run.
#pragma once
#include <string>

namespace zelt {

// The stored name and " <- Uszkodzone dane!".
void ReportDamagedEntry(const std::string& storedName);
// "Reszta paczki jest uszkodzona", after the last entry that could be read.
void ReportDamagedWalk();

}  // namespace zelt
