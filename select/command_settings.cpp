/*
 * Defines the shared settings record, whose method starts empty until ResetSettings fills it.
 */
#include "select/command_settings.h"

#include "archive/layout.h"

namespace zelt {

CommandSettings settings;

void ResetSettings() {
  settings = CommandSettings{};
  settings.method = LzDescriptor(0);
}

}  // namespace zelt
