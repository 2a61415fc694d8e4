#include "packer/damage_report.h"

#include "archive/restore_entry.h"
#include "select/command_settings.h"

namespace zelt {

void ReportDamagedEntry(const std::string& storedName) {
  ReportEntry(storedName, " <- Uszkodzone dane!");
  ++settings.fileErrors;
}

void ReportDamagedWalk() {
  ReportWalkDamage();
  ++settings.fileErrors;
}

}  // namespace zelt
