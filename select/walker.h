// The directory walker of the add command.
#pragma once
#include <string>

namespace zelt {

// Queues what the mask finds; returns true when nothing matched and no subdirectory was found.
// Names that cannot be stored are reported on their own line and counted in
// `settings.fileErrors`.
bool WalkMask(const std::string& mask, bool directoryEntries, bool exclude);

}  // namespace zelt
