/*
 * Prints the damage lines and counts each in settings.fileErrors, which the driver turns into the
 * exit code.
 */
#include "packer/damage_report.h"

#include "restore/entry_lines.h"
#include "select/command_settings.h"

namespace zelt {

void ReportDamagedEntry(const std::string& storedName) {
  WriteEntryLine(storedName, " <- Uszkodzone dane!");
  ++settings.fileErrors;
}

void ReportDamagedWalk() {
  WriteWalkDamageLine();
  ++settings.fileErrors;
}

}  // namespace zelt
