#include "packer/damage_report.h"

#include "console/output.h"
#include "fs/codepage.h"
#include "restore/entry_lines.h"
#include "select/command_settings.h"

namespace zelt {

void ReportDamagedEntry(const std::string& storedName) {
  WriteEntryLine(storedName, " <- Uszkodzone dane!");
  ++settings.fileErrors;
}

void ReportDamagedWalk() {
  WriteLine(Msg("Reszta paczki jest uszkodzona"));
  ++settings.fileErrors;
}

}  // namespace zelt
